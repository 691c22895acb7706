#pragma once

// Links of sub-clients to the data paths their jobs may use: one row per sub-client, data type,
// data path and backup type, ranked by precedence within a sub-client and data type.

#include "Db/RowModel/RowDeclare.h"

#define APP_AppToDataPath_COLUMNS(C) \
    C(componentNameId, i, 0)         \
    C(dataType, i, 0)                \
    C(dataPathId, i, 0)              \
    C(precedence, i, 0)              \
    C(flags, i, 0)                   \
    C(backupType, i, 0)
#define APP_AppToDataPath_KEYS(K) K(componentNameId) K(dataType) K(dataPathId) K(backupType)
#define APP_AppToDataPath_FOREIGN_KEYS(F)    \
    F(MMDataPath, dataPathId, DataPathId)    \
    F(APP_Application, componentNameId, id)
#define APP_AppToDataPath_INDEXES(I) I(dataPathId)

MMDB_TABLE(APP_AppToDataPath, "APP_AppToDataPath", 0, "", "1.12.178.2", "i|i|i|i|i|i|");
