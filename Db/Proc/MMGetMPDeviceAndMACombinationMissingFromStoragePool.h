#pragma once

// Procedure that lists the mount-path, device and data-mover combinations a storage pool lacks:
// one row per combination, with the mount path's and the pool's names.

#include "Db/RowModel/RowDeclare.h"

#define MMGetMPDeviceAndMACombinationMissingFromStoragePool_COLUMNS(C) \
    C(o_MountPathId, i, 0)                                             \
    C(o_DeviceId, i, 0)                                                \
    C(o_MAId, i, 0)                                                    \
    C(o_MountPathName, s, 2049)                                        \
    C(o_StoragePoolName, s, 4097)
// The one input is passed through as the caller gives it.
#define MMGetMPDeviceAndMACombinationMissingFromStoragePool_INPUTS(A) A(input, i)

MMDB_PROCEDURE(MMGetMPDeviceAndMACombinationMissingFromStoragePool,
               "MMGetMPDeviceAndMACombinationMissingFromStoragePool", "00010001000200070000", "i|i|i|s2049|s4097|");
