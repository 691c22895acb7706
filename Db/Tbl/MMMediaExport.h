#pragma once

// Working rows of media export requests: per request one row per media leaving a library, with
// source and destination slots, the controller and host that move it, the export location, the
// phase reached and an error code.

#include "Db/RowModel/RowDeclare.h"

#define MMMediaExport_COLUMNS(C)       \
    C(MmRequestId, i, 0)               \
    C(MediaId, i, 0)                   \
    C(BarCode, s, 257)                 \
    C(SourceSlotName, s, 33)           \
    C(SourceElementAddress, i, 0)      \
    C(DestinationSlotName, s, 33)      \
    C(DestinationElementAddress, i, 0) \
    C(ExportPhase, i, 0)               \
    C(ExportError, i, 0)               \
    C(LibraryControllerId, i, 0)       \
    C(ClientId, i, 0)                  \
    C(RequestTime, i, 0)               \
    C(ExportLocation, u, 257)          \
    C(KQActionId, i, 0)                \
    C(Flags, i, 0)                     \
    C(LastUpdateTime, i, 0)
#define MMMediaExport_KEYS(K) K(MmRequestId) K(MediaId) K(RequestTime)
#define MMMediaExport_FOREIGN_KEYS(F)
#define MMMediaExport_INDEXES(I) I(LibraryControllerId) I(MediaId) I(ClientId)

MMDB_TABLE(MMMediaExport, "MMMediaExport", 0, "", "1.12.294.2", "i|i|s257|s33|i|s33|i|i|i|i|i|i|u257|i|i|i|");
