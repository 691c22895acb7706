#pragma once

// Tape-to-tape copy records: one row per copy job, with the source and target media and their
// libraries and data movers, the file-mark range, the copy status and its progress.
// TapeCopyId is assigned by the database.

#include "Db/RowModel/RowDeclare.h"

#define MMTapetoTapeCopyInfo_COLUMNS(C) \
    C(TapeCopyId, i, 0)                 \
    C(JobId, b, 0)                      \
    C(SourceMediaId, i, 0)              \
    C(TargetMediaId, i, 0)              \
    C(StartFM, i, 0)                    \
    C(EndFM, i, 0)                      \
    C(CopyJobStatus, i, 0)              \
    C(ReadDriveAccessPath, s, 65)       \
    C(WriteDriveAccessPath, s, 65)      \
    C(SourceLibraryId, i, 0)            \
    C(SourceRevevEzuzeId, i, 0)         \
    C(TargetLibraryId, i, 0)            \
    C(TargetRevevEzuzeId, i, 0)         \
    C(DataToCopyMB, f, 0)               \
    C(DataCopiedMB, f, 0)               \
    C(CurrentTransferSpeed, f, 0)       \
    C(LastUpdateTime, i, 0)             \
    C(Flags, i, 0)
#define MMTapetoTapeCopyInfo_KEYS(K) K(TapeCopyId)
#define MMTapetoTapeCopyInfo_FOREIGN_KEYS(F)
#define MMTapetoTapeCopyInfo_INDEXES(I) I(JobId)

MMDB_TABLE(MMTapetoTapeCopyInfo, "MMTapetoTapeCopyInfo", 0, "TapeCopyId", "1.1.2.2",
           "i|b|i|i|i|i|i|s65|s65|i|i|i|i|f|f|f|i|i|");
