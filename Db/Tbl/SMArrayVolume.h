#pragma once

// The volumes that disk arrays expose from their storage pools: one row per volume, with its
// pool, space figures, name, path, state columns and times. Storage provisioning deletes rows
// through this binding.

#include "Db/RowModel/RowDeclare.h"

#define SMArrayVolume_COLUMNS(C) \
    C(Id, i, 0)                  \
    C(ClientId, i, 0)            \
    C(StoragePoolId, i, 0)       \
    C(SoftState, i, 0)           \
    C(IsEnabled, i, 0)           \
    C(IsActive, i, 0)            \
    C(BrokenCode, i, 0)          \
    C(ReasonCode, i, 0)          \
    C(Flags, i, 0)               \
    C(TotalSpaceMB, b, 0)        \
    C(UsedSpaceMB, b, 0)         \
    C(FreeSpaceMB, b, 0)         \
    C(Name, u, 4097)             \
    C(Path, u, 1021)             \
    C(UniqueID, u, 1021)         \
    C(CreationTime, t, 0)        \
    C(UpdateTime, t, 0)          \
    C(DeleteTime, t, 0)          \
    C(Properties, s, 0)          \
    C(OrigTRId, i, 0)            \
    C(GUID, s, 65)               \
    C(ReserveField1, i, 0)       \
    C(ReserveField2, i, 0)       \
    C(ReserveField3, i, 0)       \
    C(ReserveField4, i, 0)       \
    C(ReserveFieldStr, u, 1021)
#define SMArrayVolume_KEYS(K) K(Id)
#define SMArrayVolume_FOREIGN_KEYS(F)   \
    F(APP_Client, ClientId, id)         \
    F(SMStoragePool, StoragePoolId, Id)
#define SMArrayVolume_INDEXES(I)

MMDB_TABLE(SMArrayVolume, "SMArrayVolume", 0, "Id", "1.6.32.2",
           "i|i|i|i|i|i|i|i|i|b|b|b|u4097|u1021|u1021|t|t|t|s|i|s65|i|i|i|i|u1021|");
