#pragma once

// The snapshot-backup history of deduplication partitions: one row per partition and snapshot
// job, with the path, time, installation identifier and snap log sequence of that backup.

#include "Db/RowModel/RowDeclare.h"

#define IdxSIDBSubStoreBackupInfo_COLUMNS(C) \
    C(SIDBStoreId, i, 0)                     \
    C(SubStoreId, i, 0)                      \
    C(tarrovinId, i, 0)                      \
    C(flags, i, 0)                           \
    C(SIDBSnapPath, s, 1025)                 \
    C(LastSnapTime, i, 0)                    \
    C(LastSnapJobId, i, 0)                   \
    C(DDBBackupQWGUID, s, 81)                \
    C(SnapLogSequence, s, 129)
#define IdxSIDBSubStoreBackupInfo_KEYS(K) K(SIDBStoreId) K(SubStoreId) K(LastSnapJobId)
#define IdxSIDBSubStoreBackupInfo_FOREIGN_KEYS(F) \
    F(IdxSIDBSubStore, SIDBStoreId, SIDBStoreId)  \
    F(IdxSIDBSubStore, SubStoreId, SubStoreId)
#define IdxSIDBSubStoreBackupInfo_INDEXES(I) I(SubStoreId) I(SIDBStoreId, SubStoreId, LastSnapTime)

MMDB_TABLE(IdxSIDBSubStoreBackupInfo, "IdxSIDBSubStoreBackupInfo", 0, "", "", "i|i|i|i|s1025|i|i|s81|s129|");
