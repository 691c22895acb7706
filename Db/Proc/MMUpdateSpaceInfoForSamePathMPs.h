#pragma once

// Procedure that refreshes the space figures of mount paths sharing one directory, given an
// XML list of mount-path ids; it answers the libraries whose mount paths it updated.

#include "Db/RowModel/RowDeclare.h"

#define MMUpdateSpaceInfoForSamePathMPs_COLUMNS(C) C(o_ListOfLibs, s, 257)
#define MMUpdateSpaceInfoForSamePathMPs_INPUTS(A) A(mountPathIdsXml, s) A(reserved, i)

MMDB_PROCEDURE(MMUpdateSpaceInfoForSamePathMPs, "MMUpdateSpaceInfoForSamePathMPs", "00010001000200030000", "s257|");
