#pragma once

// The SAN switches reached over the network: per switch its number, alias, address and the
// login and password used to reach it.

#include "Db/RowModel/RowDeclare.h"

#define MMSanSwitchProxy_COLUMNS(C) \
    C(SwitchId, i, 0)               \
    C(SwitchAlias, s, 257)          \
    C(SwitchIP, s, 257)             \
    C(SwitchLogin, s, 1025)         \
    C(SwitchPassword, s, 2049)
#define MMSanSwitchProxy_KEYS(K) K(SwitchId)
#define MMSanSwitchProxy_FOREIGN_KEYS(F)
// No secondary index: one row per configured SAN switch, whatever the site's size.
#define MMSanSwitchProxy_INDEXES(I)

MMDB_TABLE(MMSanSwitchProxy, "MMSanSwitchProxy", 0, "SwitchId", "1.5.304.3", "i|s257|s257|s1025|s2049|");
