#pragma once

// Named properties of entities (deduplication stores, storage devices, ...): one row per entity
// type, property name, entity and installation domain, the value held in the integer, 64-bit or
// text column that propDataType names.

#include "Db/RowModel/RowDeclare.h"

#define MMEntityProp_COLUMNS(C) \
    C(EntityId, i, 0)           \
    C(EntityType, i, 0)         \
    C(propertyName, u, 1025)    \
    C(propDataType, i, 0)       \
    C(intVal, i, 0)             \
    C(longlongVal, b, 0)        \
    C(stringVal, u, 0)          \
    C(created, x, 0)            \
    C(modified, x, 0)           \
    C(TarrovinId, i, 0)
#define MMEntityProp_KEYS(K) K(EntityType) K(propertyName) K(EntityId) K(TarrovinId)
#define MMEntityProp_FOREIGN_KEYS(F)
#define MMEntityProp_INDEXES(I)

MMDB_TABLE(MMEntityProp, "MMEntityProp", 0, "", "1.2.208.3", "i|i|u1025|i|i|b|u|x|x|i|");
