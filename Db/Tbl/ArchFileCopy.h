#pragma once

// The copies of archive files: one row per archive file and storage-policy copy that holds it,
// with that copy's sizes, stream and encryption settings (encKey is never logged).

#include "Db/RowModel/RowDeclare.h"

#define ArchFileCopy_COLUMNS(C)     \
    C(archFileId, i, 0)             \
    C(tarrovinId, i, 0)             \
    C(archCopyId, i, 0)             \
    C(flags, i, 0)                  \
    C(isValid, i, 0)                \
    C(streamNum, i, 0)              \
    C(lastChunkNumber, i, 0)        \
    C(physicalSize, b, 0)           \
    C(logicalSize, b, 0)            \
    C(drivePoolId, i, 0)            \
    C(encRSA, i, 0)                 \
    C(encKeyType, i, 0)             \
    C(encKey, s, 1025)              \
    C(modifiedTime, x, 0)           \
    C(mediaType, i, 0)              \
    C(agedBy, b, 0)                 \
    C(encKeyId, i, 0)               \
    C(unCompSize, b, 0)
#define ArchFileCopy_KEYS(K) K(archFileId) K(tarrovinId) K(archCopyId)
#define ArchFileCopy_FOREIGN_KEYS(F)        \
    F(archFile, archFileId, id)             \
    F(archFile, tarrovinId, tarrovinId)     \
    F(archGroupCopy, archCopyId, id)
#define ArchFileCopy_INDEXES(I)

MMDB_TABLE(ArchFileCopy, "archFileCopy", 0, "", "1.40.50.10.6.1",
           "i|i|i|i|i|i|i|b|b|i|i|i|s1025|x|i|b|i|b|");
