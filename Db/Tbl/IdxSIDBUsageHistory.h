#pragma once

// Usage samples of the deduplication databases of store partitions: entry counts, sizes, an
// average time with its sample count, data to prune and chunks to delete, keyed by store,
// partition, installation domain, history type and time (one row per partition and hour).

#include "Db/RowModel/RowDeclare.h"

#define IdxSIDBUsageHistory_COLUMNS(C)   \
    C(SIDBStoreId, i, 0)                 \
    C(SubStoreId, i, 0)                  \
    C(TarrovinId, i, 0)                  \
    C(HistoryType, i, 0)                 \
    C(ModifiedTime, i, 0)                \
    C(PrimaryEntries, b, 0)              \
    C(SecondaryEntries, b, 0)            \
    C(AvgQITime, b, 0)                   \
    C(AvgQITimeSampleCount, i, 0)        \
    C(NumOfConnections, i, 0)            \
    C(ZeroRefCount, b, 0)                \
    C(ReserveField1, i, 0)               \
    C(PrimaryDataSize, b, 0)             \
    C(ReserveField3, b, 0)               \
    C(ReserveFieldStr, u, 1021)          \
    C(DataSizeToPrune, b, 0)             \
    C(SizeOccupied, b, 0)                \
    C(DDBManagedSize, b, 0)              \
    C(DeleteChunkCount, b, 0)
#define IdxSIDBUsageHistory_KEYS(K) K(SIDBStoreId) K(SubStoreId) K(TarrovinId) K(HistoryType) K(ModifiedTime)
#define IdxSIDBUsageHistory_FOREIGN_KEYS(F) F(IdxSIDBStore, SIDBStoreId, SIDBStoreId)
#define IdxSIDBUsageHistory_INDEXES(I) I(ModifiedTime) I(SIDBStoreId, SubStoreId, TarrovinId, ModifiedTime)

MMDB_TABLE(IdxSIDBUsageHistory, "IdxSIDBUsageHistory", 0, "", "1.8.2.3",
           "i|i|i|i|i|b|b|b|i|i|b|i|b|b|u1021|b|b|b|b|");
