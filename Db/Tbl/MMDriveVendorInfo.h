#pragma once

// The catalogue of drive models: one row per vendor and model, naming the drive type of drives
// of that model.

#include "Db/RowModel/RowDeclare.h"

#define MMDriveVendorInfo_COLUMNS(C) C(Vendor, s, 17) C(Model, s, 33) C(DriveTypeId, i, 0)
#define MMDriveVendorInfo_KEYS(K) K(Vendor) K(Model)
#define MMDriveVendorInfo_FOREIGN_KEYS(F) F(MMDriveType, DriveTypeId, DriveTypeId)
// No secondary index: a catalogue of drive models, whatever the site's size.
#define MMDriveVendorInfo_INDEXES(I)

MMDB_TABLE(MMDriveVendorInfo, "MMDriveVendorInfo", 0, "", "1.61.304.2", "s17|s33|i|");
