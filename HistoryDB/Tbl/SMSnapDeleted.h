#pragma once

// History of deleted snaps, in the history database: when the snap was deleted, then the
// columns of the live snap table. No key, serial column or order of its own.

#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/SMSnap.h"

#define SMSnapDeleted_COLUMNS(C) C(DeleteTime, t, 0) SMSnap_COLUMNS(C)
#define SMSnapDeleted_KEYS(K)
#define SMSnapDeleted_FOREIGN_KEYS(F)
#define SMSnapDeleted_INDEXES(I)

MMDB_TABLE(SMSnapDeleted, "SMSnapDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|i|b|i|i|x|x|b|i|i|u4097|u4097|u161|u4097|u4097|u4097|i|s65|i|i|u1021|i|i|b|i|i|u4097|u4097|");
