#pragma once

// The streams of storage-policy copies: one row per numbered stream of a copy, with the media
// group it writes to, whether it is active, when it was last used, its size and flags.

#include "Db/RowModel/RowDeclare.h"

#define ArchStream_COLUMNS(C)     \
    C(archGroupId, i, 0)          \
    C(archGroupCopyId, i, 0)      \
    C(stream, i, 0)               \
    C(mediaGroupId, i, 0)         \
    C(isActive, i, 0)             \
    C(lastUsedTime, i, 0)         \
    C(physicalDataSizeInGB, i, 0) \
    C(flags, i, 0)
#define ArchStream_KEYS(K) K(archGroupCopyId) K(stream)
#define ArchStream_FOREIGN_KEYS(F)        \
    F(archGroupCopy, archGroupCopyId, id) \
    F(MMMediaGroup, mediaGroupId, MediaGroupId)
#define ArchStream_INDEXES(I) I(mediaGroupId)

MMDB_TABLE(ArchStream, "archStream", 0, "", "1.28.276.2", "i|i|i|i|i|i|i|i|");
