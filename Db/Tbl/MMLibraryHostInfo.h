#pragma once

// Network details of a library controller that reaches its library through an NDMP host: the
// host, its network name, the library's device name there, the server version and host client.

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryHostInfo_COLUMNS(C) \
    C(LibraryControllerId, i, 0)     \
    C(NDMPHostId, i, 0)              \
    C(NetHostName, s, 1025)          \
    C(DeviceName, s, 65)             \
    C(ServerVersion, s, 33)          \
    C(HostClientId, i, 0)
#define MMLibraryHostInfo_KEYS(K)
#define MMLibraryHostInfo_FOREIGN_KEYS(F) \
    F(MMNDMPHostInfo, NDMPHostId, NDMPHostId) F(MMLibraryController, LibraryControllerId, LibraryControllerId)
#define MMLibraryHostInfo_INDEXES(I) I(LibraryControllerId) I(NDMPHostId) I(HostClientId) I(NetHostName)

MMDB_TABLE(MMLibraryHostInfo, "MMLibraryHostInfo", 0, "", "1.7.210.3", "i|i|s1025|s65|s33|i|");
