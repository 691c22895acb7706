#pragma once

// NDMP servers registered as clients: how to reach each one's NDMP service (login, password,
// listen port) and what it reported about itself (firmware, OS type, authentication scheme,
// protocol type and revision, capability flags).

#include "Db/RowModel/RowDeclare.h"

#define MMNDMPHostInfo_COLUMNS(C) \
    C(NDMPHostId, i, 0)           \
    C(Login, s, 1025)             \
    C(Password, s, 2049)          \
    C(ListenPort, i, 0)           \
    C(FirmwareRevision, s, 33)    \
    C(OSType, i, 0)               \
    C(AuthenticationScheme, i, 0) \
    C(ProtocolType, i, 0)         \
    C(ProtocolRevision, s, 33)    \
    C(CapabilityFlags, i, 0)      \
    C(ClientId, i, 0)
#define MMNDMPHostInfo_KEYS(K) K(NDMPHostId)
#define MMNDMPHostInfo_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define MMNDMPHostInfo_INDEXES(I) I(ClientId)

MMDB_TABLE(MMNDMPHostInfo, "MMNDMPHostInfo", 0, "NDMPHostId", "1.18.304.2", "i|s1025|s2049|i|s33|i|i|i|s33|i|i|");
