#pragma once

// The disk arrays of the array inventory: one row per array, with its client, login, identity
// and product texts, space figures, state columns and times. A row with a delete time is a
// deleted array. The login password is stored as its writer gave it.

#include "Db/RowModel/RowDeclare.h"

#define SMArray_COLUMNS(C)             \
    C(Id, i, 0)                        \
    C(ClientId, i, 0)                  \
    C(ArrayName, u, 4097)              \
    C(SoftState, i, 0)                 \
    C(IsEnabled, i, 0)                 \
    C(IsActive, i, 0)                  \
    C(BrokenCode, i, 0)                \
    C(ReasonCode, i, 0)                \
    C(Flags, i, 0)                     \
    C(TotalSpaceMB, b, 0)              \
    C(FreeSpaceMB, b, 0)               \
    C(LoginName, u, 4097)              \
    C(LoginPassword, u, 8193)          \
    C(UniqueID, u, 1021)               \
    C(SerialNumber, u, 1021)           \
    C(ProductOSVersion, u, 1021)       \
    C(ProductFirmwareVersion, u, 1021) \
    C(ProductModel, u, 1021)           \
    C(CreationTime, t, 0)              \
    C(UpdateTime, t, 0)                \
    C(DeleteTime, t, 0)                \
    C(AdminConsole, u, 4097)           \
    C(Properties, s, 0)                \
    C(OrigTRId, i, 0)                  \
    C(GUID, s, 65)                     \
    C(ReserveField1, i, 0)             \
    C(ReserveField2, i, 0)             \
    C(ReserveField3, i, 0)             \
    C(ReserveField4, i, 0)             \
    C(ReserveFieldStr, u, 1021)
#define SMArray_KEYS(K) K(Id)
#define SMArray_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define SMArray_INDEXES(I)

MMDB_TABLE(SMArray, "SMArray", 0, "Id", "1.5.202.3",
           "i|i|u4097|i|i|i|i|i|i|b|b|u4097|u8193|u1021|u1021|u1021|u1021|u1021|t|t|t|u4097|s|i|s65|i|i|i|i|u1021|");
