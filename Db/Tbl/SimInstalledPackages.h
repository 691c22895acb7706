#pragma once

// The software packages installed on each client, with their service-pack and patch texts and
// the cluster node each installation belongs to (IsActive marks the active node's rows).

#include "Db/RowModel/RowDeclare.h"

#define SimInstalledPackages_COLUMNS(C) \
    C(id, i, 0)                         \
    C(ClientId, i, 0)                   \
    C(simPackageID, i, 0)               \
    C(OpTime, t, 0)                     \
    C(OpType, s, 26)                    \
    C(UserID, i, 0)                     \
    C(HighestSP, i, 0)                  \
    C(AdditionalPatches, s, 0)          \
    C(MissingPatches, s, 0)             \
    C(Node, s, 511)                     \
    C(IsActive, i, 0)                   \
    C(SpMinorVersion, i, 0)             \
    C(Baseline, i, 0)                   \
    C(BaselineDeltaSP, s, 0)            \
    C(BaselineDeltaUpdate, s, 0)        \
    C(SPVersionId, i, 0)                \
    C(UPNumber, i, 0)
#define SimInstalledPackages_KEYS(K) K(ClientId) K(simPackageID)
#define SimInstalledPackages_FOREIGN_KEYS(F) \
    F(APP_client, ClientId, id)              \
    F(simPackage, simPackageID, id)
#define SimInstalledPackages_INDEXES(I)

MMDB_TABLE(SimInstalledPackages, "simInstalledPackages", 0, "id", "1.15.276.7",
           "i|i|i|t|s26|i|i|s|s|s511|i|i|i|s|s|i|i|");
