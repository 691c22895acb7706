#pragma once

// Snapshot reservations: one row per job that holds a snapshot, snapshot volume or mounted
// volume, with the kind of reservation in its flags and an expiry interval.

#include "Db/RowModel/RowDeclare.h"

#define SMSnapResource_COLUMNS(C) \
    C(SMResourceId, i, 0)         \
    C(JobId, i, 0)                \
    C(SnapShotId, i, 0)           \
    C(Flags, i, 0)                \
    C(SMVolumeId, i, 0)           \
    C(ReserveField1, i, 0)        \
    C(ReserveField2, i, 0)        \
    C(ReserveFieldStr, u, 1021)   \
    C(ExpiryInterval, i, 0)
#define SMSnapResource_KEYS(K) K(SMResourceId)
#define SMSnapResource_FOREIGN_KEYS(F) F(SMVolume, SMVolumeId, SMVolumeId)
#define SMSnapResource_INDEXES(I) I(JobId) I(SnapShotId) I(SMVolumeId)

MMDB_TABLE(SMSnapResource, "SMSnapResource", 0, "SMResourceId", "1.6.278.3",
           "i|i|i|i|i|i|i|u1021|i|");
