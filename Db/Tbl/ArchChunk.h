#pragma once

// The chunks of backup data: one row per chunk, with its volume and file-marker number, sizes,
// flags and, for chunks written with hardware encryption, the key (hwEncKey, never logged).
// The library only reads it.

#include "Db/RowModel/RowDeclare.h"

#define ArchChunk_COLUMNS(C)    \
    C(id, b, 0)                 \
    C(tarrovinId, i, 0)         \
    C(volumeId, i, 0)           \
    C(fileMarkerNo, i, 0)       \
    C(createTime, i, 0)         \
    C(version, i, 0)            \
    C(cclip, s, 256)            \
    C(physicalSize, b, 0)       \
    C(logicalSize, b, 0)        \
    C(writeTime, i, 0)          \
    C(flags, i, 0)              \
    C(modifiedTime, x, 0)       \
    C(hwEncKey, s, 115)         \
    C(agedBy, b, 0)             \
    C(origTRId, i, 0)
#define ArchChunk_KEYS(K) K(id) K(tarrovinId)
#define ArchChunk_FOREIGN_KEYS(F) F(MMVolume, volumeId, VolumeId)
#define ArchChunk_INDEXES(I) I(volumeId) I(physicalSize)

MMDB_TABLE(ArchChunk, "archChunk", 0, "", "1.37.186.7", "b|i|i|i|i|i|s256|b|b|i|i|x|s115|b|i|");
