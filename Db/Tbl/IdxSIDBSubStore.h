#pragma once

// The partitions of deduplication stores: one row per partition, with its store, host, index
// cache and access path, state, flags, sizes and what the last backup of its database recorded.
// SubStoreId is assigned by the database and is the second key column.

#include "Db/RowModel/RowDeclare.h"

#define IdxSIDBSubStore_COLUMNS(C)     \
    C(SIDBStoreId, i, 0)               \
    C(SubStoreId, i, 0)                \
    C(tarrovinId, i, 0)                \
    C(GroupNumber, i, 0)               \
    C(IdxCacheId, i, 0)                \
    C(IdxAccessPathId, i, 0)           \
    C(ClientId, i, 0)                  \
    C(FirstBackupTime, x, 0)           \
    C(flags, i, 0)                     \
    C(TotalDataSizeBytes, b, 0)        \
    C(InstancedDataSizeBytes, b, 0)    \
    C(Status, i, 0)                    \
    C(LastAccessTime, i, 0)            \
    C(CreatedTime, i, 0)               \
    C(SealedTime, i, 0)                \
    C(Version, i, 0)                   \
    C(SIDBSnapPath, s, 1025)           \
    C(LastSnapTime, i, 0)              \
    C(origSubStoreId, i, 0)            \
    C(ReconLevel, i, 0)                \
    C(LastSnapJobId, i, 0)             \
    C(DDBBackupQWGUID, s, 81)          \
    C(PrimaryId, b, 0)                 \
    C(MemDbTimeStamp, i, 0)            \
    C(CorruptionTime, i, 0)            \
    C(ZeroRefBatchSeq, b, 0)           \
    C(StartLogSequence, s, 129)        \
    C(EndLogSequence, s, 129)          \
    C(SnapLogSequence, s, 129)         \
    C(MaxNumOfAFsInSecFile, i, 0)      \
    C(ExtendedFlags, b, 0)             \
    C(DDBSubClientId, i, 0)            \
    C(PageSize, i, 0)
#define IdxSIDBSubStore_KEYS(K) K(SIDBStoreId) K(SubStoreId)
#define IdxSIDBSubStore_FOREIGN_KEYS(F) F(IdxSIDBStore, SIDBStoreId, SIDBStoreId)
#define IdxSIDBSubStore_INDEXES(I) I(ClientId) I(LastSnapJobId) I(tarrovinId) I(PrimaryId) I(IdxCacheId) \
    I(IdxAccessPathId) I(Status) I(ZeroRefBatchSeq) I(StartLogSequence) I(EndLogSequence) I(DDBSubClientId)

MMDB_TABLE(IdxSIDBSubStore, "IdxSIDBSubStore", 0, "SubStoreId", "1.17.2.9",
           "i|i|i|i|i|i|i|x|i|b|b|i|i|i|i|i|s1025|i|i|i|i|s81|b|i|i|b|s129|s129|s129|i|b|i|i|");
