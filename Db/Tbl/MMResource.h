#pragma once

// The reservation table: one row per reservation of a copy's stream, volume, media, drive and
// pools for a job, with its interrupt, release and priority state. A 64-bit job id is kept as
// two 32-bit halves (_h high, _l low).

#include "Db/RowModel/RowDeclare.h"

#define MMResource_COLUMNS(C)  \
    C(ReservationId, i, 0)     \
    C(CopyId, i, 0)            \
    C(StreamId, i, 0)          \
    C(VolumeId, i, 0)          \
    C(MediaId, i, 0)           \
    C(DriveId, i, 0)           \
    C(ClientId, i, 0)          \
    C(DrivePoolId, i, 0)       \
    C(MasterPoolId, i, 0)      \
    C(MediaGroupId, i, 0)      \
    C(IntrJobId_h, i, 0)       \
    C(IntrJobId_l, i, 0)       \
    C(HasJobInterrupted, i, 0) \
    C(ReservationType, i, 0)   \
    C(ReservationTime, i, 0)   \
    C(Priority, i, 0)          \
    C(PreEmptable, i, 0)       \
    C(IsResDummy, i, 0)        \
    C(Released, i, 0)          \
    C(ResourceFlag, i, 0)      \
    C(PrimaryResId, i, 0)      \
    C(IntrResId, i, 0)         \
    C(LogicalRelease, i, 0)    \
    C(DoNotInterrupt, i, 0)    \
    C(LibraryId, i, 0)         \
    C(LibraryTypeId, i, 0)     \
    C(SpareGroupId, i, 0)      \
    C(MountPathId, i, 0)       \
    C(DriveInUseByDM, i, 0)    \
    C(ScheduleRunId, b, 0)     \
    C(NoOtherSchedule, i, 0)   \
    C(ReleaseTime, i, 0)       \
    C(Flag, i, 0)
#define MMResource_KEYS(K) K(ReservationId)
#define MMResource_FOREIGN_KEYS(F)              \
    F(MMVolume, VolumeId, VolumeId)             \
    F(MMMedia, MediaId, MediaId)                \
    F(MMDrive, DriveId, DriveId)                \
    F(MMDrivePool, DrivePoolId, DrivePoolId)    \
    F(MMMasterPool, MasterPoolId, MasterPoolId) \
    F(MMMediaGroup, MediaGroupId, MediaGroupId)
#define MMResource_INDEXES(I) I(CopyId) I(DriveId) I(MediaId) I(MasterPoolId) I(IntrJobId_l) I(DrivePoolId) \
    I(MediaGroupId) I(ClientId) I(VolumeId) I(StreamId) I(LibraryId) I(ReservationType) I(LogicalRelease)   \
    I(HasJobInterrupted)

MMDB_TABLE(MMResource, "MMResource", 0, "ReservationId", "1.18.304.1",
           "i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|b|i|i|i|");
