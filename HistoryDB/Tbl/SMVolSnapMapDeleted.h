#pragma once

// History of deleted volume-snap maps, in the history database: when the map was deleted, then
// the columns of the live map table. The map id is not a key here.

#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/SMVolSnapMap.h"

#define SMVolSnapMapDeleted_COLUMNS(C) C(DeleteTime, t, 0) SMVolSnapMap_COLUMNS(C)
#define SMVolSnapMapDeleted_KEYS(K)
#define SMVolSnapMapDeleted_FOREIGN_KEYS(F)
#define SMVolSnapMapDeleted_INDEXES(I)

MMDB_TABLE(SMVolSnapMapDeleted, "SMVolSnapMapDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|i|i|s65|i|i|u1021|b|b|");
