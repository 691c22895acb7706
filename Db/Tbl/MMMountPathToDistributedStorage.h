/*
 * Declares the link table as X-macros, keyed on the pair of ids, each of which refers to its own
 * table.
 */
#pragma once

// Links of disk mount paths to the distributed storage each serves.

#include "Db/RowModel/RowDeclare.h"

#define MMMountPathToDistributedStorage_COLUMNS(C) C(MountPathId, i, 0) C(DistributedStorageId, i, 0)
#define MMMountPathToDistributedStorage_KEYS(K) K(MountPathId) K(DistributedStorageId)
#define MMMountPathToDistributedStorage_FOREIGN_KEYS(F)     \
    F(MMMountPath, MountPathId, MountPathId)                \
    F(APP_DistributedStorage, DistributedStorageId, id)
// DistributedStorageId gets its own index because it is only the second column of the key.
#define MMMountPathToDistributedStorage_INDEXES(I) I(DistributedStorageId)

MMDB_TABLE(MMMountPathToDistributedStorage, "MMMountPathToDistributedStorage", 0, "", "1.1.2.1", "i|i|");
