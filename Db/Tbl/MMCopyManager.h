#pragma once

// The copy managers: name, manufacturer, model, firmware, serial number and world-wide name of
// each, its type, and how many concurrent uses it admits and has now.

#include "Db/RowModel/RowDeclare.h"

#define MMCopyManager_COLUMNS(C) \
    C(CopyManagerId, i, 0)       \
    C(CopyMgrName, s, 257)       \
    C(Manufacturer, s, 17)       \
    C(Model, s, 33)              \
    C(FirmwareRevision, s, 33)   \
    C(SerialNumber, s, 33)       \
    C(WWNNumber, s, 65)          \
    C(CopyManagerType, i, 0)     \
    C(ConcurrencyLimit, i, 0)    \
    C(CurrentConcurrency, i, 0)
#define MMCopyManager_KEYS(K) K(CopyManagerId)
#define MMCopyManager_FOREIGN_KEYS(F)
// No secondary index: one row per configured copy manager, whatever the site's size.
#define MMCopyManager_INDEXES(I)

MMDB_TABLE(MMCopyManager, "MMCopyManager", 0, "CopyManagerId", "", "i|s257|s17|s33|s33|s33|s65|i|i|i|");
