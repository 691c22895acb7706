#pragma once

// Procedure that tells the clients using a mount path that the path changed (it is called when
// a mount path is removed). It answers no rows; callers take 0 and 100 alike.

#include "Db/RowModel/RowDeclare.h"

#define AppNotifyMountPathChangesToClient_COLUMNS(C)  // no result columns
#define AppNotifyMountPathChangesToClient_INPUTS(A) A(mountPathId, i) A(flag, i)

MMDB_PROCEDURE(AppNotifyMountPathChangesToClient, "AppNotifyMountPathChangesToClient", "00d:0000000000000000", "");
