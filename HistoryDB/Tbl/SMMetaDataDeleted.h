#pragma once

// History of deleted snapshot metadata, in the history database: when the row was deleted, then
// the columns of the live metadata table. No key, serial column or order of its own.

#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/SMMetaData.h"

#define SMMetaDataDeleted_COLUMNS(C) C(DeleteTime, t, 0) SMMetaData_COLUMNS(C)
#define SMMetaDataDeleted_KEYS(K)
#define SMMetaDataDeleted_FOREIGN_KEYS(F)
#define SMMetaDataDeleted_INDEXES(I)

MMDB_TABLE(SMMetaDataDeleted, "SMMetaDataDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|s|i|s65|i|i|u1021|b|");
