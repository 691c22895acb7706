#pragma once

// Provisioning hosts: one row per client allowed to provision storage for a user or a group,
// with enabled value, flags and a description of any length.

#include "Db/RowModel/RowDeclare.h"

#define SProvHost_COLUMNS(C)    \
    C(SProvHostId, i, 0)        \
    C(ClientId, i, 0)           \
    C(UserId, i, 0)             \
    C(GroupId, i, 0)            \
    C(Enabled, i, 0)            \
    C(Flags, i, 0)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021) \
    C(Description, u, 0)
#define SProvHost_KEYS(K) K(SProvHostId)
#define SProvHost_FOREIGN_KEYS(F) \
    F(APP_Client, ClientId, id)   \
    F(UMUsers, UserId, id)        \
    F(UMGroups, GroupId, id)
#define SProvHost_INDEXES(I) I(UserId) I(ClientId) I(GroupId)

MMDB_TABLE(SProvHost, "SProvHost", 0, "SProvHostId", "1.2.44.2",
           "i|i|i|i|i|i|i|i|u1021|u|");
