#pragma once

// What one data-transfer stream moves: at most one row per stream, with the kind of files and
// the source and target paths.

#include "Db/RowModel/RowDeclare.h"

#define MMDataTransferStreamToFiles_COLUMNS(C)  \
    C(TransferStreamId, i, 0)                   \
    C(FileName, s, 1025)                        \
    C(FileType, i, 0)                           \
    C(ReserveField1, i, 0)                      \
    C(ReserveField2, i, 0)                      \
    C(ReserveFieldStr, s, 2049)                 \
    C(DDBSourcePath, s, 1025)                   \
    C(DDBTargetPath, s, 1025)
#define MMDataTransferStreamToFiles_KEYS(K) K(TransferStreamId)
#define MMDataTransferStreamToFiles_FOREIGN_KEYS(F) F(MMDataTransferStreams, TransferStreamId, TransferStreamId)
#define MMDataTransferStreamToFiles_INDEXES(I)

MMDB_TABLE(MMDataTransferStreamToFiles, "MMDataTransferStreamToFiles", 0, "", "1.2.74.2",
           "i|s1025|i|i|i|s2049|s1025|s1025|");
