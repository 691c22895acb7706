#pragma once

// The table of data paths: for each storage-policy copy, the drive pools and hosts its data
// can move through, with default/enabled/silo flags, priority and the path's hardware settings.

#include "Db/RowModel/RowDeclare.h"

#define MMDataPath_COLUMNS(C)       \
    C(CopyId, i, 0)                 \
    C(DrivePoolId, i, 0)            \
    C(HostClientId, i, 0)           \
    C(Flag, i, 0)                   \
    C(SpareGroupId, i, 0)           \
    C(DataPathId, i, 0)             \
    C(ReadinessFlag, i, 0)          \
    C(Priority, i, 0)               \
    C(IsHardwareCompressed, i, 0)   \
    C(ChunkSizeMB, i, 0)            \
    C(FlushBlockSizeKB, i, 0)       \
    C(UseHardwareEncryption, i, 0)
#define MMDataPath_KEYS(K) K(DataPathId)
#define MMDataPath_FOREIGN_KEYS(F)              \
    F(archGroupCopy, CopyId, id)                \
    F(MMDrivePool, DrivePoolId, DrivePoolId)    \
    F(APP_Client, HostClientId, id)             \
    F(MMSpareGroup, SpareGroupId, SpareGroupId)
#define MMDataPath_INDEXES(I) I(CopyId) I(HostClientId) I(SpareGroupId) I(DrivePoolId)

MMDB_TABLE(MMDataPath, "MMDataPath", 0, "DataPathId", "1.7.210.2", "i|i|i|i|i|i|i|i|i|i|i|i|");
