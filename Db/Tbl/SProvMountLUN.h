#pragma once

// Mounts of provisioned LUNs on client hosts: one row per mount, through a provisioning end point
// (end point and user) and a protocol, with its path and state. No serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvMountLUN_COLUMNS(C) \
    C(LUNId, i, 0)               \
    C(EndPointId, i, 0)          \
    C(MountHostId, i, 0)         \
    C(MountPath, u, 4097)        \
    C(ProtocolId, i, 0)          \
    C(UserId, i, 0)              \
    C(Enabled, i, 0)             \
    C(Flags, i, 0)               \
    C(ReserveField1, i, 0)       \
    C(ReserveField2, i, 0)       \
    C(ReserveFieldStr, u, 1021)  \
    C(MountLunId, i, 0)
#define SProvMountLUN_KEYS(K) K(MountLunId)
// The provisioning end point is named by both columns of its key, end point and user.
#define SProvMountLUN_FOREIGN_KEYS(F)        \
    F(SProvLUN, LUNId, LUNId)                \
    F(SProvEndPoint, EndPointId, EndPointId) \
    F(SProvEndPoint, UserId, UserId)         \
    F(App_Client, MountHostId, id)           \
    F(SProvProtocol, ProtocolId, ProtocolId) \
    F(UMUsers, UserId, id)
#define SProvMountLUN_INDEXES(I) I(LUNId)

MMDB_TABLE(SProvMountLUN, "SProvMountLUN", 0, "", "1.1.64.3",
           "i|i|i|u4097|i|i|i|i|i|i|u1021|i|");
