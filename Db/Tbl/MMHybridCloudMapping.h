#pragma once

// Maps each hybrid cloud library to the disk library that serves it.

#include "Db/RowModel/RowDeclare.h"

#define MMHybridCloudMapping_COLUMNS(C) C(cloudLibId, i, 0) C(diskLibId, i, 0)
#define MMHybridCloudMapping_KEYS(K)
// Both libraries are held under MMLibrary in the schema's foreign-key map.
#define MMHybridCloudMapping_FOREIGN_KEYS(F) \
    F(MMLibrary, cloudLibId, LibraryId)      \
    F(MMLibrary, diskLibId, LibraryId, with_previous)
// No secondary index: one row per hybrid cloud library, whatever the site's size.
#define MMHybridCloudMapping_INDEXES(I)

MMDB_TABLE(MMHybridCloudMapping, "MMHybridCloudMapping", 0, "", "1.1.2.3", "i|i|");
