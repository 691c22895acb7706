#pragma once

// When an operation on an entity becomes enabled: one row per entity, entity type and
// operation, with the enable time, its time zone and a second time value.

#include "Db/RowModel/RowDeclare.h"

#define MMEntityAction_COLUMNS(C) \
    C(EntityId, i, 0)             \
    C(EntityType, i, 0)           \
    C(OperationType, i, 0)        \
    C(EnableTimeZone, i, 0)       \
    C(EnableTime, i, 0)           \
    C(UNCEnableTime, i, 0)
#define MMEntityAction_KEYS(K) K(EntityId) K(EntityType) K(OperationType)
#define MMEntityAction_FOREIGN_KEYS(F) F(SchedTimeZone, EnableTimeZone, TimeZoneID)
#define MMEntityAction_INDEXES(I)

MMDB_TABLE(MMEntityAction, "MMEntityAction", 0, "", "1.1.2.3", "i|i|i|i|i|i|");
