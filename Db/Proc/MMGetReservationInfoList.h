#pragma once

// Lists reservation rows selected by a job (its low 32 bits) and seven further numbers, among
// them the volume; each result row has the reservation table's columns in its order.

#include "Db/RowModel/RowDeclare.h"

#define MMGetReservationInfoList_COLUMNS(C) \
    C(o_ReservationId, i, 0)                \
    C(o_CopyId, i, 0)                       \
    C(o_StreamId, i, 0)                     \
    C(o_VolumeId, i, 0)                     \
    C(o_MediaId, i, 0)                      \
    C(o_DriveId, i, 0)                      \
    C(o_ClientId, i, 0)                     \
    C(o_DrivePoolId, i, 0)                  \
    C(o_MasterPoolId, i, 0)                 \
    C(o_MediaGroupId, i, 0)                 \
    C(o_IntrJobId_h, i, 0)                  \
    C(o_IntrJobId_l, i, 0)                  \
    C(o_HasJobInterrupted, i, 0)            \
    C(o_ReservationType, i, 0)              \
    C(o_ReservationTime, i, 0)              \
    C(o_Priority, i, 0)                     \
    C(o_PreEmptable, i, 0)                  \
    C(o_IsResDummy, i, 0)                   \
    C(o_Released, i, 0)                     \
    C(o_ResourceFlag, i, 0)                 \
    C(o_PrimaryResId, i, 0)                 \
    C(o_IntrResId, i, 0)                    \
    C(o_LogicalRelease, i, 0)               \
    C(o_DoNotInterrupt, i, 0)               \
    C(o_LibraryId, i, 0)                    \
    C(o_LibraryTypeId, i, 0)                \
    C(o_SpareGroupId, i, 0)                 \
    C(o_MountPathId, i, 0)                  \
    C(o_DriveInUseByDM, i, 0)               \
    C(o_ScheduleRunId, b, 0)                \
    C(o_NoOtherSchedule, i, 0)              \
    C(o_ReleaseTime, i, 0)                  \
    C(o_Flag, i, 0)
// The job id argument is the low 32 bits of the job; the volume is the third argument.
#define MMGetReservationInfoList_INPUTS(A) \
    A(jobId, i)                            \
    A(arg2, i)                             \
    A(volumeId, i)                         \
    A(arg4, i)                             \
    A(arg5, i)                             \
    A(arg6, i)                             \
    A(arg7, i)                             \
    A(arg8, i)

MMDB_PROCEDURE(MMGetReservationInfoList, "MMGetReservationInfoList", "00010001000200030000",
               "i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|b|i|i|i|");
