#pragma once

// The sub-clients: one row per sub-client, with its owning client, application type, instance,
// backup set, the storage policies for its data and its logs, and its name.

#include "Db/RowModel/RowDeclare.h"

#define APP_Application_COLUMNS(C) \
    C(id, i, 0)                    \
    C(clientId, i, 0)              \
    C(appTypeId, i, 0)             \
    C(instance, i, 0)              \
    C(backupSet, i, 0)             \
    C(appNumber, i, 0)             \
    C(dataArchGrpID, i, 0)         \
    C(logArchGrpID, i, 0)          \
    C(refTime, x, 0)               \
    C(modified, x, 0)              \
    C(subclientName, s, 257)       \
    C(subclientStatus, i, 0)       \
    C(ccpId, i, 0)                 \
    C(ccpTime, x, 0)               \
    C(origTRId, i, 0)              \
    C(GUID, s, 65)
#define APP_Application_KEYS(K) K(id)
// Two keys into archGroup (the data and the log storage policy); the later one is what the
// schema's map keeps for archGroup. The first names its column as written, dataArchGrpId.
#define APP_Application_FOREIGN_KEYS(F)  \
    F(APP_client, clientId, id)          \
    F(APP_VNTType, appTypeId, type)      \
    F(APP_InstanceName, instance, id)    \
    F(APP_BackupSetName, backupSet, id)  \
    F(archGroup, dataArchGrpId, id)      \
    F(archGroup, logArchGrpID, id)
#define APP_Application_INDEXES(I)

MMDB_TABLE(APP_Application, "APP_Application", 0, "id", "1.38.2.9", "i|i|i|i|i|i|i|i|x|x|s257|i|i|x|i|s65|");
