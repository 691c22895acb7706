/*
 * Declares the archFileSIDBKeys schema class with eight columns, a four-column key, no foreign
 * keys and an index on SIDBStoreId.
 */
#pragma once

// The encryption key entries of archive files per copy and deduplication store.

#include "Db/RowModel/RowDeclare.h"

#define ArchFileSIDBKeys_COLUMNS(C) \
    C(archFileId, i, 0)             \
    C(tarrovinId, i, 0)             \
    C(archCopyId, i, 0)             \
    C(encKeyType, i, 0)             \
    C(encKey, s, 1025)              \
    C(SIDBStoreId, i, 0)            \
    C(encRSA, i, 0)                 \
    C(encKeyId, i, 0)
// getPrimaryWhere answers "archFileId = ?AND tarrovinId = ?AND archCopyId = ?AND SIDBStoreId = ?".
#define ArchFileSIDBKeys_KEYS(K) K(archFileId) K(tarrovinId) K(archCopyId) K(SIDBStoreId)
#define ArchFileSIDBKeys_FOREIGN_KEYS(F)
#define ArchFileSIDBKeys_INDEXES(I) I(SIDBStoreId)

MMDB_TABLE(ArchFileSIDBKeys, "archFileSIDBKeys", 0, "", "", "i|i|i|i|s1025|i|i|i|");
