#pragma once

// The data-mover hosts: one row per client that moves data, with its type, on-line and enabled
// state, off-line reason and time, index-cache account and path, attribute bits, description,
// reservation limit, resource-manager status and role bits.

#include "Db/RowModel/RowDeclare.h"

#define MMHost_COLUMNS(C)          \
    C(ClientId, i, 0)              \
    C(MmHostType, i, 0)            \
    C(MmHostSoftState, i, 0)       \
    C(MmHostEnabled, i, 0)         \
    C(OfflineReason, i, 0)         \
    C(OfflineTimeStamp, x, 0)      \
    C(PatchLevel, i, 0)            \
    C(IndexCacheUser, s, 1025)     \
    C(IndexCachePassword, s, 2049) \
    C(IndexCachePathName, s, 1025) \
    C(IsIndexShared, i, 0)         \
    C(Attribute, i, 0)             \
    C(ScanIntervalInSec, i, 0)     \
    C(Descript, u, 0)              \
    C(MaxReservations, i, 0)       \
    C(RMStatus, i, 0)              \
    C(RMStatusUpdateTime, i, 0)    \
    C(RolesBitMask, i, 0)
#define MMHost_KEYS(K) K(ClientId)
#define MMHost_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define MMHost_INDEXES(I)

MMDB_TABLE(MMHost, "MMHost", 0, "", "1.28.294.3", "i|i|i|i|i|x|i|s1025|s2049|s1025|i|i|i|u|i|i|i|i|");
