#pragma once

// Procedure that answers the total capacity of a disk library and the free space on its
// mount paths, as one row.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetCapacityAndFreeSpaceOfMagLibrary_COLUMNS(C) C(TotalCapacity, b, 0) C(SumOfFreeSpaceOnMountPaths, b, 0)
#define MMS2GetCapacityAndFreeSpaceOfMagLibrary_INPUTS(A) A(libraryId, i)

MMDB_PROCEDURE(MMS2GetCapacityAndFreeSpaceOfMagLibrary, "MMS2GetCapacityAndFreeSpaceOfMagLibrary",
               "00010005018800010000", "b|b|");
