#pragma once

// Provisioning actions of users: one row per action on a provisioned LUN for a host and user,
// with its operation type, status, criteria, expiration date, water marks and flags.

#include "Db/RowModel/RowDeclare.h"

#define SProvAction_COLUMNS(C)  \
    C(ActionId, i, 0)           \
    C(OpType, i, 0)             \
    C(Status, i, 0)             \
    C(LUNId, i, 0)              \
    C(HostId, i, 0)             \
    C(UserId, i, 0)             \
    C(Criteria, i, 0)           \
    C(ExpirationDate, t, 0)     \
    C(HighWaterMark, i, 0)      \
    C(WarningWaterMark, i, 0)   \
    C(Enabled, i, 0)            \
    C(Flags, i, 0)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021)
#define SProvAction_KEYS(K) K(ActionId)
#define SProvAction_FOREIGN_KEYS(F) \
    F(SProvLUN, LUNId, LUNId)       \
    F(APP_Client, HostId, id)       \
    F(UMUsers, UserId, id)
#define SProvAction_INDEXES(I) I(LUNId) I(UserId) I(HostId) I(Status)

MMDB_TABLE(SProvAction, "SProvAction", 0, "ActionId", "1.1.64.2",
           "i|i|i|i|i|i|i|t|i|i|i|i|i|i|u1021|");
