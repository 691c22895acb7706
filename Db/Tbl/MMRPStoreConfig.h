#pragma once

// The table of RP stores: one row per named store a library keeps on one of its mount paths,
// with its copy, installation domain, space bounds in gigabytes, flags and creation time.

#include "Db/RowModel/RowDeclare.h"

#define MMRPStoreConfig_COLUMNS(C)    \
    C(RPStoreId, i, 0)                \
    C(RPStoreName, u, 1025)           \
    C(LibraryId, i, 0)                \
    C(copyId, i, 0)                   \
    C(currMountPathId, i, 0)          \
    C(tarrovinId, i, 0)               \
    C(origRPStoreId, i, 0)            \
    C(MinSpacePerRPStoreGB, i, 0)     \
    C(MaxSpacePerRPStoreGB, i, 0)     \
    C(Flags, i, 0)                    \
    C(Reserve, i, 0)                  \
    C(createdTime, i, 0)
#define MMRPStoreConfig_KEYS(K) K(RPStoreId)
#define MMRPStoreConfig_FOREIGN_KEYS(F) F(MMLibrary, LibraryId, LibraryId)
#define MMRPStoreConfig_INDEXES(I) I(currMountPathId) I(LibraryId)

MMDB_TABLE(MMRPStoreConfig, "MMRPStoreConfig", 0, "RPStoreId", "1.1.4.4", "i|u1025|i|i|i|i|i|i|i|i|i|i|");
