#pragma once

// Performance history of measured entities: per entity, entity type and installation domain,
// the volume path measured, its IOPS figure and capacity, stamped with the time of writing.

#include "Db/RowModel/RowDeclare.h"

#define MMDiskPerfHistory_COLUMNS(C) \
    C(EntityId, i, 0)                \
    C(EntityType, i, 0)              \
    C(TarrovinId, i, 0)              \
    C(ModifiedTime, i, 0)            \
    C(VolumePath, s, 2049)           \
    C(IOPS, i, 0)                    \
    C(Capacity, b, 0)
#define MMDiskPerfHistory_KEYS(K) K(EntityId) K(EntityType) K(TarrovinId) K(ModifiedTime)
#define MMDiskPerfHistory_FOREIGN_KEYS(F)
#define MMDiskPerfHistory_INDEXES(I) I(EntityType)

MMDB_TABLE(MMDiskPerfHistory, "MMDiskPerfHistory", 0, "", "1.1.202.1", "i|i|i|i|s2049|i|b|");
