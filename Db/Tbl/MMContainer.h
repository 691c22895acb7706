#pragma once

// The table of containers: named boxes that hold exported media, with capacity, flag bits, media
// type, description, tracking id and empty state.

#include "Db/RowModel/RowDeclare.h"

#define MMContainer_COLUMNS(C)  \
    C(ContainerId, i, 0)        \
    C(ContainerName, u, 1025)   \
    C(Flag, i, 0)               \
    C(Capacity, i, 0)           \
    C(MediaType, i, 0)          \
    C(Descript, u, 12289)       \
    C(CreationTime, x, 0)       \
    C(IsEmpty, i, 0)            \
    C(ContainerEmptyTime, x, 0) \
    C(TrackingId, u, 1025)      \
    C(SIDBStoreId, i, 0)
#define MMContainer_KEYS(K) K(ContainerId)
#define MMContainer_FOREIGN_KEYS(F)
#define MMContainer_INDEXES(I) I(ContainerName)

MMDB_TABLE(MMContainer, "MMContainer", 0, "ContainerId", "1.12.88.3", "i|u1025|i|i|i|u12289|x|i|x|u1025|i|");
