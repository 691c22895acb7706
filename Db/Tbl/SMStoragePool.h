/*
 * Declares the SMStoragePool row as X-macro lists: columns with type letters and sizes, a key on
 * Id, one foreign key and no secondary index. The MMDB_TABLE line repeats the column types in
 * order as a type string.
 */
#pragma once

// The storage pools of the disk arrays: one row per pool, with its client, space figures,
// volume count, type, name, state columns and times.

#include "Db/RowModel/RowDeclare.h"

#define SMStoragePool_COLUMNS(C) \
    C(Id, i, 0)                  \
    C(ClientId, i, 0)            \
    C(SoftState, i, 0)           \
    C(IsEnabled, i, 0)           \
    C(IsActive, i, 0)            \
    C(BrokenCode, i, 0)          \
    C(ReasonCode, i, 0)          \
    C(Flags, i, 0)               \
    C(TotalSpaceMB, b, 0)        \
    C(UsedSpaceMB, b, 0)         \
    C(FreeSpaceMB, b, 0)         \
    C(VolumeCount, b, 0)         \
    C(Type, i, 0)                \
    C(Name, u, 4097)             \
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
#define SMStoragePool_KEYS(K) K(Id)
// ClientId refers to APP_Client's id column. No index is declared below, so a lookup by ClientId
// has no index of its own.
#define SMStoragePool_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define SMStoragePool_INDEXES(I)

MMDB_TABLE(SMStoragePool, "SMStoragePool", 0, "Id", "1.5.202.2",
           "i|i|i|i|i|i|i|i|b|b|b|b|i|u4097|u1021|t|t|t|s|i|s65|i|i|i|i|u1021|");
