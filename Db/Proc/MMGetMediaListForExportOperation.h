/*
 * A result row pairs a media's barcode with its source and destination slot names and element
 * addresses. The declaration follows the same COLUMNS, INPUTS and MMDB_PROCEDURE pattern as the
 * other procedures.
 */
#pragma once

// Procedure that lists the export rows of a library controller, export request and phase.

#include "Db/RowModel/RowDeclare.h"

#define MMGetMediaListForExportOperation_COLUMNS(C) \
    C(o_MediaId, i, 0)                              \
    C(o_BarCode, s, 256)                            \
    C(o_SourceSlotName, s, 256)                     \
    C(o_SourceElementAddress, i, 0)                 \
    C(o_DestinationSlotName, s, 256)                \
    C(o_DestinationElementAddress, i, 0)            \
    C(o_ExportPhase, i, 0)                          \
    C(o_ExportError, i, 0)                          \
    C(o_ClientId, i, 0)                             \
    C(o_RequestTime, i, 0)                          \
    C(o_ExportLocation, u, 1021)                    \
    C(o_KQActionId, i, 0)                           \
    C(o_Flags, i, 0)
#define MMGetMediaListForExportOperation_INPUTS(A) A(libraryControllerId, i) A(requestId, i) A(exportPhase, i)

// Thirteen signature entries match the thirteen columns: the three s256 entries are the barcode
// and the two slot names, and u1021 is o_ExportLocation, the only u column.
MMDB_PROCEDURE(MMGetMediaListForExportOperation, "MMGetMediaListForExportOperation", "00010020001200020000",
               "i|s256|s256|i|s256|i|i|i|i|i|u1021|i|i|");
