#pragma once

// Procedure that lists the content-indexed archive files of a storage policy to prune, one row per
// file.

#include "Db/RowModel/RowDeclare.h"

#define MMGetContentIndexedAFilesToPrune_COLUMNS(C) \
    C(o_AFileId, i, 0)                              \
    C(o_TarrovinNumber, i, 0)                       \
    C(o_CloudId, i, 0)                              \
    C(o_AppId, i, 0)                                \
    C(o_PruneType, i, 0)                            \
    C(o_reserveParam1, i, 0)                        \
    C(o_reserveParam2, i, 0)
#define MMGetContentIndexedAFilesToPrune_INPUTS(A) A(storagePolicyId, i) A(fastOnly, i)

MMDB_PROCEDURE(MMGetContentIndexedAFilesToPrune, "MMGetContentIndexedAFilesToPrune", "00010022000200110000",
               "i|i|i|i|i|i|i|");
