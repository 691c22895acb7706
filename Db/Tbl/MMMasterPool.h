#pragma once

// The table of master pools: the drives of one library grouped for allocation, with the pool's
// states, drive counts, switching limit, drive type and description (owned by the record).

#include "Db/RowModel/RowDeclare.h"

#define MMMasterPool_COLUMNS(C)      \
    C(MasterPoolId, i, 0)            \
    C(MasterPoolName, u, 257)        \
    C(MasterPoolSoftState, i, 0)     \
    C(MasterPoolEnabled, i, 0)       \
    C(LibraryId, i, 0)               \
    C(TotalDrives, i, 0)             \
    C(ReservedDrives, i, 0)          \
    C(MaxSwitchForHost, i, 0)        \
    C(Descript, u, 0)                \
    C(DriveTypeId, i, 0)             \
    C(RMStatus, i, 0)                \
    C(RMStatusUpdateTime, i, 0)      \
    C(origTRId, i, 0)                \
    C(origMasterPoolId, i, 0)
#define MMMasterPool_KEYS(K) K(MasterPoolId)
#define MMMasterPool_FOREIGN_KEYS(F) F(MMLibrary, LibraryId, LibraryId)
// No secondary index: one row per drive type of a library, whatever the site's size.
#define MMMasterPool_INDEXES(I)

MMDB_TABLE(MMMasterPool, "MMMasterPool", 0, "MasterPoolId", "1.12.276.3", "i|u257|i|i|i|i|i|i|u|i|i|i|i|i|");
