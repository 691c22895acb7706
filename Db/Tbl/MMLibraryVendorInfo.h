#pragma once

// The catalogue of library models: one row per vendor and model, with the configuration text
// for libraries of that model (owned by the record, absent when null).

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryVendorInfo_COLUMNS(C) C(Vendor, s, 17) C(Model, s, 33) C(ConfigString, s, 0)
#define MMLibraryVendorInfo_KEYS(K) K(Vendor) K(Model)
#define MMLibraryVendorInfo_FOREIGN_KEYS(F)
// No secondary index: a catalogue of library models, whatever the site's size.
#define MMLibraryVendorInfo_INDEXES(I)

MMDB_TABLE(MMLibraryVendorInfo, "MMLibraryVendorInfo", 0, "", "1.45.304.3", "s17|s33|s|");
