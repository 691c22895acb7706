#pragma once

// The table of distributed-storage pools backing disk libraries: one row per pool (named after
// its volume), with its library, global deduplication policy, dispersal settings, state,
// flags, and network information and metadata texts owned by the record.

#include "Db/RowModel/RowDeclare.h"

#define MMSDSStoragePool_COLUMNS(C) \
    C(StoragePoolId, i, 0)          \
    C(StoragePoolName, s, 1025)     \
    C(LibraryId, i, 0)              \
    C(GlobalDedupPolicyId, i, 0)    \
    C(DisperseFactor, i, 0)         \
    C(RedundancyFactor, i, 0)       \
    C(NodesPerBlock, i, 0)          \
    C(StoragePoolEnabled, i, 0)     \
    C(NetworkInformation, s, 0)     \
    C(Metadata, s, 0)               \
    C(StoragePoolStatus, i, 0)      \
    C(Flags, b, 0)
#define MMSDSStoragePool_KEYS(K) K(StoragePoolId)
#define MMSDSStoragePool_FOREIGN_KEYS(F) F(MMLibrary, LibraryId, LibraryId)
// No secondary index: one row per configured distributed-storage pool, whatever the site's size.
#define MMSDSStoragePool_INDEXES(I)

MMDB_TABLE(MMSDSStoragePool, "MMSDSStoragePool", 0, "StoragePoolId", "1.1.2.6", "i|s1025|i|i|i|i|i|i|s|s|i|b|");
