#pragma once

// The disk-array catalogue: for a disk array's vendor, model and VDS provider name, the default
// volume size, RAID type, cluster size, a type number and a configuration text of any length.
// Nothing makes a row unique, so the table has neither key nor serial column.

#include "Db/RowModel/RowDeclare.h"

#define MMDiskArrayVendorInfo_COLUMNS(C) \
    C(Vendor, s, 17)                     \
    C(Model, s, 33)                      \
    C(VDSProviderName, s, 257)           \
    C(DefaultVolumeSizeGB, i, 0)         \
    C(RaidType, i, 0)                    \
    C(ClustersizeKB, i, 0)               \
    C(Type, i, 0)                        \
    C(ConfigString, s, 0)
#define MMDiskArrayVendorInfo_KEYS(K)
#define MMDiskArrayVendorInfo_FOREIGN_KEYS(F)
// No secondary index: a catalogue of disk-array models, whatever the site's size.
#define MMDiskArrayVendorInfo_INDEXES(I)

MMDB_TABLE(MMDiskArrayVendorInfo, "MMDiskArrayVendorInfo", 0, "", "", "s17|s33|s257|i|i|i|i|s|");
