#pragma once

// The table of export locations: the named places exported media are sent to, one row per name.

#include "Db/RowModel/RowDeclare.h"

#define MMExportLocation_COLUMNS(C) \
    C(ExportLocationId, i, 0)       \
    C(ExportLocation, u, 257)       \
    C(Type, i, 0)                   \
    C(Descript, u, 1025)            \
    C(origTRId, i, 0)               \
    C(GUID, s, 65)                  \
    C(ModifiedTime, i, 0)
#define MMExportLocation_KEYS(K) K(ExportLocationId)
#define MMExportLocation_FOREIGN_KEYS(F)
// No secondary index: one row per configured export location, whatever the site's size.
#define MMExportLocation_INDEXES(I)

MMDB_TABLE(MMExportLocation, "MMExportLocation", 0, "ExportLocationId", "1.17.2.2",
           "i|u257|i|u1025|i|s65|i|");
