#pragma once

// The DRUs that storage devices belong to: host name, account and password, port number and
// attribute word of each.

#include "Db/RowModel/RowDeclare.h"

#define MMDRUInfo_COLUMNS(C) \
    C(DRUId, i, 0)           \
    C(DRUHostName, s, 1025)  \
    C(DRUUserName, s, 1025)  \
    C(DRUPassword, s, 2049)  \
    C(DRUPortNumber, i, 0)   \
    C(DRUAttributes, i, 0)
#define MMDRUInfo_KEYS(K) K(DRUId)
#define MMDRUInfo_FOREIGN_KEYS(F)
// No secondary index: one row per configured DRU, whatever the site's size.
#define MMDRUInfo_INDEXES(I)

MMDB_TABLE(MMDRUInfo, "MMDRUInfo", 0, "DRUId", "", "i|s1025|s1025|s2049|i|i|");
