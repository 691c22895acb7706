#pragma once

// The LUNs carved from array volumes: one row per LUN, with its volume, space figures, name,
// host type, path, description, state columns and times. Storage provisioning deletes rows
// through this binding.

#include "Db/RowModel/RowDeclare.h"

#define SMLUN_COLUMNS(C)        \
    C(Id, i, 0)                 \
    C(ArrayVolumeId, i, 0)      \
    C(SoftState, i, 0)          \
    C(IsEnabled, i, 0)          \
    C(IsActive, i, 0)           \
    C(BrokenCode, i, 0)         \
    C(ReasonCode, i, 0)         \
    C(Flags, i, 0)              \
    C(TotalSpaceBytes, b, 0)    \
    C(UsedSpaceBytes, b, 0)     \
    C(FreeSpaceBytes, b, 0)     \
    C(Name, u, 4097)            \
    C(HostType, i, 0)           \
    C(Path, u, 1021)            \
    C(Description, u, 1021)     \
    C(UniqueID, u, 1021)        \
    C(CreationTime, t, 0)       \
    C(UpdateTime, t, 0)         \
    C(DeleteTime, t, 0)         \
    C(Properties, s, 0)         \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveField3, i, 0)      \
    C(ReserveField4, i, 0)      \
    C(ReserveFieldStr, u, 1021)
#define SMLUN_KEYS(K) K(Id)
#define SMLUN_FOREIGN_KEYS(F) F(SMArrayVolume, ArrayVolumeId, Id)
#define SMLUN_INDEXES(I)

MMDB_TABLE(SMLUN, "SMLUN", 0, "Id", "1.6.12.2",
           "i|i|i|i|i|i|i|i|b|b|b|u4097|i|u1021|u1021|u1021|t|t|t|s|i|s65|i|i|i|i|u1021|");
