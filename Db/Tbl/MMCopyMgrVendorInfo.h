#pragma once

// The copy-manager catalogue: for a copy manager's vendor and model, its type as a text.

#include "Db/RowModel/RowDeclare.h"

#define MMCopyMgrVendorInfo_COLUMNS(C) \
    C(Vendor, s, 17)                   \
    C(Model, s, 33)                    \
    C(Type, s, 257)
#define MMCopyMgrVendorInfo_KEYS(K) K(Vendor) K(Model)
#define MMCopyMgrVendorInfo_FOREIGN_KEYS(F)
// No secondary index: a catalogue of copy-manager models, whatever the site's size.
#define MMCopyMgrVendorInfo_INDEXES(I)

MMDB_TABLE(MMCopyMgrVendorInfo, "MMCopyMgrVendorInfo", 0, "", "", "s17|s33|s257|");
