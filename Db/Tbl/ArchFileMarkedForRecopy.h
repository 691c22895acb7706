#pragma once

// Archive files marked to be copied again onto one copy of their storage policy: one row per
// archive file and copy, with the time of the mark. reserveStr is a heap text the record owns.

#include "Db/RowModel/RowDeclare.h"

#define ArchFileMarkedForRecopy_COLUMNS(C)  \
    C(archFileId, i, 0)                     \
    C(tarrovinId, i, 0)                     \
    C(archCopyId, i, 0)                     \
    C(flags, i, 0)                          \
    C(volumeId, i, 0)                       \
    C(physicalSize, b, 0)                   \
    C(logicalSize, b, 0)                    \
    C(mediaType, i, 0)                      \
    C(markTime, i, 0)                       \
    C(reserveInt, i, 0)                     \
    C(reserveBigInt, b, 0)                  \
    C(reserveStr, s, 0)
#define ArchFileMarkedForRecopy_KEYS(K) K(archFileId) K(tarrovinId) K(archCopyId)
#define ArchFileMarkedForRecopy_FOREIGN_KEYS(F)
#define ArchFileMarkedForRecopy_INDEXES(I) I(archCopyId)

MMDB_TABLE(ArchFileMarkedForRecopy, "archFileMarkedForRecopy", 0, "", "1.2.200.1", "i|i|i|i|i|b|b|i|i|i|b|s|");
