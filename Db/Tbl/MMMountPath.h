#pragma once

// The table of mount paths: one row per directory, share, shared storage device or cloud
// location a disk library stores data under, with its media side, library and master pool,
// name and access account, writer count and limits, space settings, state and kind.

#include "Db/RowModel/RowDeclare.h"

#define MMMountPath_COLUMNS(C)              \
    C(MountPathId, i, 0)                    \
    C(MountPathName, u, 4097)               \
    C(MediaSideId, i, 0)                    \
    C(UserName, s, 1025)                    \
    C(UserPassword, s, 2049)                \
    C(IsEnabled, i, 0)                      \
    C(NumberOfWriters, i, 0)                \
    C(MaxConcurrentWriters, i, 0)           \
    C(CurrentFileMarker, i, 0)              \
    C(IsOffline, i, 0)                      \
    C(OfflineReason, i, 0)                  \
    C(MountPathTypeId, i, 0)                \
    C(OffLineTimeStamp, x, 0)               \
    C(origTRtarrovinID, i, 0)               \
    C(origTRmediaSideID, i, 0)              \
    C(MaxDataToWriteMB, i, 0)               \
    C(MagneticSpaceRsrvInMB, i, 0)          \
    C(Attribute, i, 0)                      \
    C(MasterPoolId, i, 0)                   \
    C(LibraryId, i, 0)                      \
    C(RMStatus, i, 0)                       \
    C(RMStatusUpdateTime, i, 0)             \
    C(OrigTRMountPathId, i, 0)              \
    C(MagneticChunkFileIncrSizeMB, i, 0)    \
    C(MountPathOfflineReasonEventId, i, 0)  \
    C(StagingMountPathId, i, 0)
#define MMMountPath_KEYS(K) K(MountPathId)
#define MMMountPath_FOREIGN_KEYS(F)             \
    F(MMMediaSide, MediaSideId, MediaSideId)    \
    F(MMMasterPool, MasterPoolId, MasterPoolId) \
    F(MMLibrary, LibraryId, LibraryId)
#define MMMountPath_INDEXES(I) I(MountPathTypeId) I(MasterPoolId) I(LibraryId) I(MediaSideId) I(IsOffline) \
    I(MountPathName) I(OrigTRMountPathId)

MMDB_TABLE(MMMountPath, "MMMountPath", 0, "", "1.40.2.2",
           "i|u4097|i|s1025|s2049|i|i|i|i|i|i|i|x|i|i|i|i|i|i|i|i|i|i|i|i|i|");
