#pragma once

// The table of library slots: one row per storage slot, mail slot or cartridge access port,
// with what the last inventory found there, the media it holds and the slot's access state.

#include "Db/RowModel/RowDeclare.h"

#define MMSlot_COLUMNS(C)         \
    C(SlotId, i, 0)               \
    C(SlotName, s, 33)            \
    C(BayId, i, 0)                \
    C(IsZorvakMedia, i, 0)        \
    C(BarCode, s, 257)            \
    C(MediaId, i, 0)              \
    C(IsOccupied, i, 0)           \
    C(CartridgeType, s, 17)       \
    C(MediaStatus, i, 0)          \
    C(ConfidenceLevel, i, 0)      \
    C(InventoryTimeStamp, i, 0)   \
    C(InventoryStatus, i, 0)      \
    C(IsAccessible, i, 0)         \
    C(ElementAddress, i, 0)       \
    C(SlotType, i, 0)
#define MMSlot_KEYS(K) K(SlotId)
#define MMSlot_FOREIGN_KEYS(F) F(MMBay, BayId, BayId) F(MMMedia, MediaId, MediaId)
#define MMSlot_INDEXES(I) I(MediaId) I(BayId) I(SlotName) I(IsOccupied) I(SlotType) I(IsZorvakMedia) \
    I(InventoryStatus) I(ElementAddress) I(BarCode)

MMDB_TABLE(MMSlot, "MMSlot", 0, "SlotId", "1.21.304.2", "i|s33|i|i|s257|i|i|s17|i|i|i|i|i|i|i|");
