#pragma once

// The service's integer settings: one row per setting name with its value, plus the range,
// type and display facts that the system carries without interpreting them.

#include "Db/RowModel/RowDeclare.h"

#define MMConfigs_COLUMNS(C)     \
    C(name, s, 513)              \
    C(value, i, 0)               \
    C(bExposeInGUI, i, 0)        \
    C(nType, i, 0)               \
    C(nMin, i, 0)                \
    C(nMax, i, 0)                \
    C(nConfigSubSystemId, i, 0)  \
    C(fallBackValueName, s, 1025)
#define MMConfigs_KEYS(K) K(name)
#define MMConfigs_FOREIGN_KEYS(F)
// No secondary index: one row per setting of the service, whatever the site's size.
#define MMConfigs_INDEXES(I)

MMDB_TABLE(MMConfigs, "MMConfigs", 0, "", "1.49.276.3", "s513|i|i|i|i|i|i|s1025|");
