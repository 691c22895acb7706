#pragma once

// History of deleted snapshot volumes, in the history database: when the row was deleted, then
// the columns of the live volume table. No key, serial column or order of its own.

#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/SMVolume.h"

#define SMVolumeDeleted_COLUMNS(C) C(DeleteTime, t, 0) SMVolume_COLUMNS(C)
#define SMVolumeDeleted_KEYS(K)
#define SMVolumeDeleted_FOREIGN_KEYS(F)
#define SMVolumeDeleted_INDEXES(I)

MMDB_TABLE(SMVolumeDeleted, "SMVolumeDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|i|i|i|i|i|b|i|x|i|x|x|x|i|i|i|i|i|i|i|i|i|b|i|u4097|u4097|u4097|u4097|u4097|u4097|u4097|u161|u161|u4097|u4097|u4097|s65|i|i|u1021|i|i|i|b|b|i|i|i|b|");
