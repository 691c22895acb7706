#pragma once

// The erasure-coding figures of scale-out storage pools behind mount paths: dispersal and
// redundancy factors with the total and off-line disk counts.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetScaleOutStatusForHost_COLUMNS(C) \
    C(o_deviceId, i, 0)                         \
    C(o_mountPathId, i, 0)                      \
    C(o_storagePool, s, 1025)                   \
    C(o_dispFactor, i, 0)                       \
    C(o_redFactor, i, 0)                        \
    C(o_TotalDisks, i, 0)                       \
    C(o_OfflineDisks, i, 0)
#define MMS2GetScaleOutStatusForHost_INPUTS(A) A(hostId, i) A(mountPathId, i)

MMDB_PROCEDURE(MMS2GetScaleOutStatusForHost, "MMS2GetScaleOutStatusForHost", "00010001000400050000",
               "i|i|s1025|i|i|i|i|");
