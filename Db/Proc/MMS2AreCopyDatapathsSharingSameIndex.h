#pragma once

// Procedure that counts the distinct index caches the data paths of a copy use.

#include "Db/RowModel/RowDeclare.h"

#define MMS2AreCopyDatapathsSharingSameIndex_COLUMNS(C) C(UniqueIndexCacheIDs, i, 0)
#define MMS2AreCopyDatapathsSharingSameIndex_INPUTS(A) A(copyId, i)

MMDB_PROCEDURE(MMS2AreCopyDatapathsSharingSameIndex, "MMS2AreCopyDatapathsSharingSameIndex", "00010002000000000000",
               "i|");
