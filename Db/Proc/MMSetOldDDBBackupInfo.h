#pragma once

// Procedure that saves a partition's previous deduplication-database backup information before
// a new one is recorded; its one result row is not read.

#include "Db/RowModel/RowDeclare.h"

#define MMSetOldDDBBackupInfo_COLUMNS(C) C(o_ErrorCode, i, 0)
#define MMSetOldDDBBackupInfo_INPUTS(A) A(SIDBStoreId, i) A(subStoreId, i)

MMDB_PROCEDURE(MMSetOldDDBBackupInfo, "MMSetOldDDBBackupInfo", "00010001000200070000", "i|");
