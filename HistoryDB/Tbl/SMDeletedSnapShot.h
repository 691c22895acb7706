#pragma once

// History of deleted legacy snapshot records, in the history database: the columns of the live
// snapshot table, with no key, serial column or order of its own. A row keeps the snapshot id it
// had in the live table.

#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/SMSnapShot.h"

#define SMDeletedSnapShot_COLUMNS(C) SMSnapShot_COLUMNS(C)
#define SMDeletedSnapShot_KEYS(K)
#define SMDeletedSnapShot_FOREIGN_KEYS(F)
#define SMDeletedSnapShot_INDEXES(I) I(CopyId) I(SourceClientId) I(SnapShotId) I(SnapShotEngineId) \
    I(ArchFileId) I(MountStatus)

MMDB_TABLE(SMDeletedSnapShot, "SMDeletedSnapShot", 5, "", "1.1.2.2",
           "i|u4097|i|i|u4097|u4097|i|x|u4097|u4097|i|u4097|i|i|i|i|i|i|u4097|i|i|x|u161|i|x|u4097|i|i|i|u|u4097|i|u1021|");
