#pragma once

// Procedure that stores a library's XML configuration text.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetLibraryXMLConfig_COLUMNS(C) \
    C(RetCode, i, 0)
#define MMS2SetLibraryXMLConfig_INPUTS(A) A(libraryId, i) A(configXml, u)

MMDB_PROCEDURE(MMS2SetLibraryXMLConfig, "MMS2SetLibraryXMLConfig", "00010004020400020000", "i|");
