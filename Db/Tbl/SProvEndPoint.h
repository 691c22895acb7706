#pragma once

// Provisioning end points: one row per end point of a client and user allowed to provision
// storage, keyed by end point and user, with enabled value and flags. No serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvEndPoint_COLUMNS(C) \
    C(EndPointId, i, 0)          \
    C(ClientId, i, 0)            \
    C(Enabled, i, 0)             \
    C(Flags, i, 0)               \
    C(ReserveField1, i, 0)       \
    C(ReserveField2, i, 0)       \
    C(ReserveFieldStr, u, 1021)  \
    C(UserId, i, 0)
#define SProvEndPoint_KEYS(K) K(EndPointId) K(UserId)
#define SProvEndPoint_FOREIGN_KEYS(F) \
    F(SMEndPoint, EndPointId, Id)     \
    F(APP_Client, ClientId, id)       \
    F(UMUsers, UserId, id)
#define SProvEndPoint_INDEXES(I) I(ClientId)

MMDB_TABLE(SProvEndPoint, "SProvEndPoint", 0, "", "1.1.64.3",
           "i|i|i|i|i|i|u1021|i|");
