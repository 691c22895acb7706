#pragma once

// Procedure that updates the shared-drive reservation requests and lists them: one row per
// request with its job, priority, library, drive count, times and preferred drives.

#include "Db/RowModel/RowDeclare.h"

#define MMS2UpdateAndGetSharedDriveReservationReqList_COLUMNS(C) \
    C(o_RequestId, i, 0)                                         \
    C(o_JobId, i, 0)                                             \
    C(o_Priority, i, 0)                                          \
    C(o_LibraryId, i, 0)                                         \
    C(o_DrivesRequested, i, 0)                                   \
    C(o_JobStartTime, i, 0)                                      \
    C(o_LastReadyTime, i, 0)                                     \
    C(o_PreferredDriveList, s, 257)                              \
    C(o_ReserveInt, i, 0)                                        \
    C(o_ReserveStr, s, 1025)
#define MMS2UpdateAndGetSharedDriveReservationReqList_INPUTS(A) A(param1, i) A(param2, i) A(param3, i) A(text, s)

MMDB_PROCEDURE(MMS2UpdateAndGetSharedDriveReservationReqList, "MMS2UpdateAndGetSharedDriveReservationReqList",
               "00010012008600020000", "i|i|i|i|i|i|i|s257|i|s1025|");
