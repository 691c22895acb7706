#pragma once

// The table of client groups: one row per group, with its name, description (owned by the
// record), flags, state, owner, times, firewall ports, origin installation domain and GUID.

#include "Db/RowModel/RowDeclare.h"

#define APP_ClientGroup_COLUMNS(C) \
    C(id, i, 0)                    \
    C(name, s, 1025)               \
    C(description, s, 0)           \
    C(flag, i, 0)                  \
    C(status, i, 0)                \
    C(userId, i, 0)                \
    C(refTime, x, 0)               \
    C(modified, x, 0)              \
    C(fwPorts, s, 511)             \
    C(origTRId, i, 0)              \
    C(GUID, s, 65)
#define APP_ClientGroup_KEYS(K)
#define APP_ClientGroup_FOREIGN_KEYS(F)
// No secondary index: one row per client group an administrator made, whatever the site's size.
#define APP_ClientGroup_INDEXES(I)

MMDB_TABLE(APP_ClientGroup, "APP_ClientGroup", 0, "id", "1.12.2.4", "i|s1025|s|i|i|i|x|x|s511|i|s65|");
