#pragma once

// The array control hosts: one row per management end point through which a snapshot engine
// reaches a disk array, with its engine, vendor, array id, address, login, flags, status, client,
// state columns, properties, unique identifier, times and credential association. The login
// password is stored as its writer gave it.

#include "Db/RowModel/RowDeclare.h"

#define SMControlHost_COLUMNS(C)   \
    C(ControlHostId, i, 0)         \
    C(SnapShotEngineId, i, 0)      \
    C(SnapVendorName, u, 513)      \
    C(SMArrayId, u, 4097)          \
    C(SMHostIP, u, 4097)           \
    C(SMHostName, u, 4097)         \
    C(SMHostPortNumber, i, 0)      \
    C(SMHostUserName, u, 4097)     \
    C(SMHostPassword, u, 8193)     \
    C(SMHostFlags, i, 0)           \
    C(SMHostStatus, i, 0)          \
    C(SMHostDescription, u, 4097)  \
    C(SnapShotEngineName, u, 4097) \
    C(DeviceGroupName, u, 4097)    \
    C(SMHostOption, i, 0)          \
    C(SourceId, i, 0)              \
    C(OrigTRId, i, 0)              \
    C(GUID, s, 65)                 \
    C(ReserveField1, i, 0)         \
    C(ReserveField2, i, 0)         \
    C(ReserveFieldStr, u, 1021)    \
    C(ClientId, i, 0)              \
    C(SoftState, i, 0)             \
    C(IsEnabled, i, 0)             \
    C(IsActive, i, 0)              \
    C(BrokenCode, i, 0)            \
    C(ReasonCode, i, 0)            \
    C(Flags, b, 0)                 \
    C(AdminConsole, u, 4097)       \
    C(Properties, s, 0)            \
    C(ReserveField3, i, 0)         \
    C(ReserveField4, i, 0)         \
    C(GroupingId, b, 0)            \
    C(UniqueIdentifier, u, 4097)   \
    C(CreatedTime, t, 0)           \
    C(ModifiedTime, t, 0)          \
    C(CredentialId, i, 0)
#define SMControlHost_KEYS(K) K(ControlHostId)
#define SMControlHost_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define SMControlHost_INDEXES(I) I(ClientId) I(SMArrayId) I(SnapShotEngineId) I(SMHostName) I(UniqueIdentifier)

MMDB_TABLE(SMControlHost, "SMControlHost", 0, "ControlHostId", "1.17.2.5",
           "i|i|u513|u4097|u4097|u4097|i|u4097|u8193|i|i|u4097|u4097|u4097|i|i|i|s65|i|i|u1021|i|i|i|i|i|i|b|u4097|s|i|i|b|u4097|t|t|i|");
