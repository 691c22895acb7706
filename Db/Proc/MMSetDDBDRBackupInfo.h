#pragma once

// Procedure that records the disaster-recovery backup information of one partition's
// deduplication database; its one result row is not read, only the fetch result counts.

#include "Db/RowModel/RowDeclare.h"

#define MMSetDDBDRBackupInfo_COLUMNS(C) C(o_ErrorCode, i, 0)
// The second input is 0 in every call.
#define MMSetDDBDRBackupInfo_INPUTS(A) A(subStoreId, i) A(reserved, i)

MMDB_PROCEDURE(MMSetDDBDRBackupInfo, "MMSetDDBDRBackupInfo", "00010003005000020000", "i|");
