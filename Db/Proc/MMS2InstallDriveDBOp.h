#pragma once

// Procedure that checks, before a drive is installed, whether its master pool may take one
// more drive of its type (o_TooManyDriveTypes 1 or more refuses it).

#include "Db/RowModel/RowDeclare.h"

#define MMS2InstallDriveDBOp_COLUMNS(C) C(o_TooManyDriveTypes, i, 0) C(o_NoMatchFound, i, 0)
#define MMS2InstallDriveDBOp_INPUTS(A) A(masterPoolId, i) A(driveTypeId, i)

MMDB_PROCEDURE(MMS2InstallDriveDBOp, "MMS2InstallDriveDBOp", "00010001030400010000", "i|i|");
