#pragma once

// Typed properties of product components (for example the power-management setting of a client
// group), by component type and id: an integer, 64-bit or text value per row.

#include "Db/RowModel/RowDeclare.h"

#define APP_ComponentProp_COLUMNS(C) \
    C(id, i, 0)                      \
    C(componentType, i, 0)           \
    C(componentId, i, 0)             \
    C(propertyTypeId, i, 0)          \
    C(dataType, i, 0)                \
    C(longVal, i, 0)                 \
    C(longlongVal, b, 0)             \
    C(stringVal, s, 0)               \
    C(created, x, 0)                 \
    C(modified, x, 0)
#define APP_ComponentProp_KEYS(K) K(id)
#define APP_ComponentProp_FOREIGN_KEYS(F)
#define APP_ComponentProp_INDEXES(I)

MMDB_TABLE(APP_ComponentProp, "APP_ComponentProp", 0, "id", "1.10.2.4", "i|i|i|i|i|i|b|s|x|x|");
