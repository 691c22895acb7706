/*
 * Declares the column, key, foreign-key and index lists of the deduplication store table. It
 * registers them through MMDB_TABLE, with a 39-token type signature that follows the column list
 * in order.
 */
#pragma once

// The table of deduplication stores: one row per store, with its names, installation domain,
// index cache, access path, serving host, times, sizes, states and flags.

#include "Db/RowModel/RowDeclare.h"

// MinObjSizeKB, the byte totals, the three verification times and ExtendedFlags use the b letter.
// Three times use x and most other times use i. The signature repeats each letter in the same
// position.
#define IdxSIDBStore_COLUMNS(C)              \
    C(SIDBStoreId, i, 0)                     \
    C(SIDBStoreName, u, 1025)                \
    C(SIDBStoreAliasName, u, 1025)           \
    C(TarrovinId, i, 0)                      \
    C(IdxCacheId, i, 0)                      \
    C(IdxAccessPathId, i, 0)                 \
    C(ClientId, i, 0)                        \
    C(FirstBackupTime, x, 0)                 \
    C(MinObjSizeKB, b, 0)                    \
    C(oldestEligibleObjArchiveTime, x, 0)    \
    C(SignatureType, i, 0)                   \
    C(flags, i, 0)                           \
    C(TotalDataSizeBytes, b, 0)              \
    C(InstancedDataSizeBytes, b, 0)          \
    C(Status, i, 0)                          \
    C(LastAccessTime, i, 0)                  \
    C(CreatedTime, i, 0)                     \
    C(SealedTime, i, 0)                      \
    C(origTRSIDBStoreId, i, 0)               \
    C(Version, i, 0)                         \
    C(SIDBSnapPath, s, 1025)                 \
    C(LastSnapTime, i, 0)                    \
    C(LastRecoveryTime, i, 0)                \
    C(SealedReason, i, 0)                    \
    C(SIDBSiloedTime, i, 0)                  \
    C(SIDBSiloStatus, i, 0)                  \
    C(SIDBSiloJobId, i, 0)                   \
    C(SubStoreCount, i, 0)                   \
    C(MaxAllowedConnections, i, 0)           \
    C(MaxNumOfAFsInSecFile, i, 0)            \
    C(LastDDBVerificationTime, b, 0)         \
    C(LastDataVerificationTime, b, 0)        \
    C(DedupFactor, i, 0)                     \
    C(AppTypeGroupId, i, 0)                  \
    C(ExtendedFlags, b, 0)                   \
    C(FullReason, i, 0)                      \
    C(FullTime, x, 0)                        \
    C(SIDBGroupId, i, 0)                     \
    C(LastQuickDDBVerificationTime, b, 0)
#define IdxSIDBStore_KEYS(K) K(SIDBStoreId)
// This table declares no links out, though IdxSIDBSubStore and IdxSIDBUsageHistory each declare a
// link into it on SIDBStoreId.
#define IdxSIDBStore_FOREIGN_KEYS(F)
// Five single-column indexes, besides the SIDBStoreId key.
#define IdxSIDBStore_INDEXES(I) I(TarrovinId) I(ClientId) I(IdxCacheId) I(IdxAccessPathId) I(Status)

MMDB_TABLE(IdxSIDBStore, "IdxSIDBStore", 0, "SIDBStoreId", "1.44.2.10",
           "i|u1025|u1025|i|i|i|i|x|b|x|i|i|b|b|i|i|i|i|i|i|s1025|i|i|i|i|i|i|i|i|i|b|b|i|i|b|i|x|i|b|");
