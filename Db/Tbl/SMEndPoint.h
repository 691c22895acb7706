#pragma once

// End points: one row per address at which a client can be reached, with the address type,
// state columns, times and a free-form properties text.

#include "Db/RowModel/RowDeclare.h"

#define SMEndPoint_COLUMNS(C)   \
    C(Id, i, 0)                 \
    C(ClientId, i, 0)           \
    C(SoftState, i, 0)          \
    C(IsEnabled, i, 0)          \
    C(IsActive, i, 0)           \
    C(BrokenCode, i, 0)         \
    C(ReasonCode, i, 0)         \
    C(Flags, i, 0)              \
    C(AddressType, i, 0)        \
    C(Address, u, 4097)         \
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
#define SMEndPoint_KEYS(K) K(Id)
#define SMEndPoint_FOREIGN_KEYS(F)
#define SMEndPoint_INDEXES(I) I(Address)

MMDB_TABLE(SMEndPoint, "SMEndPoint", 0, "Id", "1.5.208.2",
           "i|i|i|i|i|i|i|i|i|u4097|t|t|t|s|i|s65|i|i|i|i|u1021|");
