#pragma once

// The storage devices behind disk mount paths: one row per device, with its name, enabled and
// broken state and off-line reason, lifetime counters, partition, DRU membership and DRU flags,
// and the installation domain it came from.

#include "Db/RowModel/RowDeclare.h"

#define MMDevice_COLUMNS(C)      \
    C(DeviceId, i, 0)            \
    C(AliasName, u, 513)         \
    C(DeviceEnabled, i, 0)       \
    C(DeviceBroken, i, 0)        \
    C(DeviceTypeId, i, 0)        \
    C(NumRestoresLifeTime, i, 0) \
    C(NumBackupsLifeTime, i, 0)  \
    C(NumMountsLifeTime, i, 0)   \
    C(NumErrsLifeTime, i, 0)     \
    C(MinutesUsedLifeTime, i, 0) \
    C(OfflineReason, i, 0)       \
    C(SNRPartitionId, i, 0)      \
    C(DeviceStatus, i, 0)        \
    C(DRUId, i, 0)               \
    C(DeviceAttributes, i, 0)    \
    C(DRUDeviceId, s, 257)       \
    C(RMStatus, i, 0)            \
    C(RMStatusUpdateTime, i, 0)  \
    C(origTRId, i, 0)            \
    C(origDeviceId, i, 0)        \
    C(DisplayDeviceTypeId, i, 0)
#define MMDevice_KEYS(K) K(DeviceId)
#define MMDevice_FOREIGN_KEYS(F)            \
    F(VYPhysicalVolume, SNRPartitionId, id) \
    F(MMDRUInfo, DRUId, DRUId)
#define MMDevice_INDEXES(I) I(DRUId) I(AliasName) I(SNRPartitionId)

MMDB_TABLE(MMDevice, "MMDevice", 0, "DeviceId", "", "i|u513|i|i|i|i|i|i|i|i|i|i|i|i|i|s257|i|i|i|i|i|");
