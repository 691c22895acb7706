#pragma once

// Links each disk mount path to what holds it: a storage device or a Centera cluster (the
// other id is 0).

#include "Db/RowModel/RowDeclare.h"

#define MMMountPathToStorageDevice_COLUMNS(C) C(MountPathId, i, 0) C(CenteraId, i, 0) C(DeviceId, i, 0)
#define MMMountPathToStorageDevice_KEYS(K) K(MountPathId)
#define MMMountPathToStorageDevice_FOREIGN_KEYS(F) \
    F(MMMountPath, MountPathId, MountPathId) F(MMCenteraInfo, CenteraId, CenteraId) F(MMDevice, DeviceId, DeviceId)
#define MMMountPathToStorageDevice_INDEXES(I) I(DeviceId) I(CenteraId)

MMDB_TABLE(MMMountPathToStorageDevice, "MMMountPathToStorageDevice", 0, "", "1.6.304.1", "i|i|i|");
