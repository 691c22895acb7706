#pragma once

// The table of recording formats a volume can be written in, with their block size and space
// figures.

#include "Db/RowModel/RowDeclare.h"

#define MMRecordingFormats_COLUMNS(C) \
    C(RecordingFormatId, i, 0)        \
    C(RecordingFormatName, s, 33)     \
    C(FlushBlockSizeKB, i, 0)         \
    C(MinSpaceRequiredMB, i, 0)       \
    C(MaxUncompressCapacityMB, i, 0)
#define MMRecordingFormats_KEYS(K) K(RecordingFormatId)
#define MMRecordingFormats_FOREIGN_KEYS(F)
// No secondary index: a catalogue of recording formats, whatever the site's size.
#define MMRecordingFormats_INDEXES(I)

MMDB_TABLE(MMRecordingFormats, "MMRecordingFormats", 0, "RecordingFormatId", "1.58.304.2", "i|s33|i|i|i|");
