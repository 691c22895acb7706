/*
 * Each row comes from one call with a job number and a holder number, and the list is the widest
 * here at fifty columns. Its reservation part repeats MMGetReservationInfoList's columns, except
 * that the interrupting job is one o_IntrJobId column rather than high and low halves.
 */
#pragma once

// One holder row of a job and holder number joined with its reservation row, plus the client,
// host and media names: columns 2-16 are the holder's, 17-47 the reservation's.

#include "Db/RowModel/RowDeclare.h"

// Column 1 is the reservation number, the holder fields end at o_AppClientId, and three s256 names
// close the row. Reservation columns whose names a holder column already uses take the Res prefix
// (ReservationType, Priority, PreEmptable, ReleaseTime, Flag), while the holder's
// o_LogicalReleased and the reservation's o_LogicalRelease differ by one letter.
#define MMGetReservationJobInfoByRCId_COLUMNS(C) \
    C(o_ReservationId, i, 0)                     \
    C(o_JobId, i, 0)                             \
    C(o_Priority, i, 0)                          \
    C(o_PreEmptable, i, 0)                       \
    C(o_InUse, i, 0)                             \
    C(o_ReserveBitMask, i, 0)                    \
    C(o_ReleaseTime, i, 0)                       \
    C(o_ReservationType, i, 0)                   \
    C(o_RCID, i, 0)                              \
    C(o_PrimaryRCID, i, 0)                       \
    C(o_ClientTokenId, i, 0)                     \
    C(o_DestMediaGroupId, i, 0)                  \
    C(o_LogicalReleased, i, 0)                   \
    C(o_Flag, i, 0)                              \
    C(o_CIEngineCoreId, i, 0)                    \
    C(o_AppClientId, i, 0)                       \
    C(o_CopyId, i, 0)                            \
    C(o_StreamId, i, 0)                          \
    C(o_VolumeId, i, 0)                          \
    C(o_MediaId, i, 0)                           \
    C(o_DriveId, i, 0)                           \
    C(o_ClientId, i, 0)                          \
    C(o_DrivePoolId, i, 0)                       \
    C(o_MasterPoolId, i, 0)                      \
    C(o_MediaGroupId, i, 0)                      \
    C(o_IntrJobId, i, 0)                         \
    C(o_HasJobInterrupted, i, 0)                 \
    C(o_ResReservationType, i, 0)                \
    C(o_ReservationTime, i, 0)                   \
    C(o_ResPriority, i, 0)                       \
    C(o_ResPreEmptable, i, 0)                    \
    C(o_IsResDummy, i, 0)                        \
    C(o_Released, i, 0)                          \
    C(o_ResourceFlag, i, 0)                      \
    C(o_PrimaryResId, i, 0)                      \
    C(o_IntrResId, i, 0)                         \
    C(o_LogicalRelease, i, 0)                    \
    C(o_DoNotInterrupt, i, 0)                    \
    C(o_LibraryId, i, 0)                         \
    C(o_LibraryTypeId, i, 0)                     \
    C(o_SpareGroupId, i, 0)                      \
    C(o_MountPathId, i, 0)                       \
    C(o_DriveInUseByDM, i, 0)                    \
    C(o_ScheduleRunId, b, 0)                     \
    C(o_NoOtherSchedule, i, 0)                   \
    C(o_ResReleaseTime, i, 0)                    \
    C(o_ResFlag, i, 0)                           \
    C(o_clientName, s, 256)                      \
    C(o_netHostName, s, 256)                     \
    C(o_MediaBarCode, s, 256)
// jobId is a single i argument, so only 32 bits of the job number reach the procedure, as with
// MMGetReservationInfoList.
#define MMGetReservationJobInfoByRCId_INPUTS(A) A(jobId, i) A(rcId, i)

// There are fifty signature entries, one per column. The lone b lines up with o_ScheduleRunId, the
// only b column, and the final three s256 entries are the client, host and barcode names.
MMDB_PROCEDURE(
    MMGetReservationJobInfoByRCId, "MMGetReservationJobInfoByRCId", "00010001000200030000",
    "i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|b|i|i|i|s256|s256|s256|");
