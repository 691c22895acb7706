#pragma once

// Advanced settings of entities: one named setting of one entity per row, filed under a
// relative path, with its value as text of any length and whether it is in force.

#include "Db/RowModel/RowDeclare.h"

#define APP_AdvanceSettings_COLUMNS(C) \
    C(id, i, 0)                        \
    C(entityId, i, 0)                  \
    C(keyName, s, 513)                 \
    C(type, s, 81)                     \
    C(relativePath, s, 4097)           \
    C(value, s, 0)                     \
    C(enabled, i, 0)                   \
    C(deleted, i, 0)                   \
    C(entityType, i, 0)                \
    C(sourceId, i, 0)                  \
    C(sourceEntityType, i, 0)
#define APP_AdvanceSettings_KEYS(K) K(id)
#define APP_AdvanceSettings_FOREIGN_KEYS(F)
#define APP_AdvanceSettings_INDEXES(I) I(keyName)

MMDB_TABLE(APP_AdvanceSettings, "APP_AdvanceSettings", 0, "id", "", "i|i|s513|s81|s4097|s|i|i|i|i|i|");
