#pragma once

// The table of physical disks that hosts lend to scale-out storage pools: one row per disk,
// with where it sits (host, device, path), its geometry, space, health, brick and mount
// settings, and a properties text owned by the record.

#include "Db/RowModel/RowDeclare.h"

#define MMDiskHWInfo_COLUMNS(C)     \
    C(diskId, i, 0)                 \
    C(deviceId, i, 0)               \
    C(diskSerialNum, s, 101)        \
    C(hostId, i, 0)                 \
    C(blockSize, i, 0)              \
    C(version, i, 0)                \
    C(numBlocks, b, 0)              \
    C(flags, b, 0)                  \
    C(deviceLocation, s, 1025)      \
    C(deviceOSPath, s, 1025)        \
    C(backingDevice, s, 1025)       \
    C(blockDeviceUUID, s, 1025)     \
    C(freeSpaceMB, b, 0)            \
    C(diskCapacityMB, b, 0)         \
    C(ErrorCode, i, 0)              \
    C(Properties, s, 0)             \
    C(blockNumber, i, 0)            \
    C(SubVolume, s, 65)             \
    C(Vendor, s, 17)                \
    C(FileSystem, s, 33)            \
    C(Product, s, 33)               \
    C(MountOptions, s, 1025)        \
    C(BrickFullPath, s, 1025)       \
    C(BrickHealth, i, 0)            \
    C(BlockDeviceHealth, i, 0)      \
    C(mountPathUsageType, i, 0)     \
    C(GUID, s, 65)
#define MMDiskHWInfo_KEYS(K) K(diskId)
#define MMDiskHWInfo_FOREIGN_KEYS(F)
#define MMDiskHWInfo_INDEXES(I) I(hostId) I(deviceId)

MMDB_TABLE(MMDiskHWInfo, "MMDiskHWInfo", 0, "diskId", "1.1.2.6",
           "i|i|s101|i|i|i|b|b|s1025|s1025|s1025|s1025|b|b|i|s|i|s65|s17|s33|s33|s1025|s1025|i|i|i|s65|");
