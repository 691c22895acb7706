#pragma once

// Alerts the alert system has detected: one row per detected alert, with its rule's criteria
// and type, processing state and times, and the entity it is about ("Copy|<id>" for copies).

#include "Db/RowModel/RowDeclare.h"

#define NTDetectedAlerts_COLUMNS(C) \
    C(eventId, i, 0)                \
    C(criteria, i, 0)               \
    C(alertType, i, 0)              \
    C(category, i, 0)               \
    C(status, i, 0)                 \
    C(processStat, i, 0)            \
    C(occurTime, t, 0)              \
    C(processTime, t, 0)            \
    C(ntNotificationId, i, 0)       \
    C(entityId, s, 0)               \
    C(nextTriggerTime, t, 0)
#define NTDetectedAlerts_KEYS(K) K(eventId)
#define NTDetectedAlerts_FOREIGN_KEYS(F)
#define NTDetectedAlerts_INDEXES(I) I(entityId) I(criteria)

MMDB_TABLE(NTDetectedAlerts, "NTDetectedAlerts", 0, "eventId", "1.7.32.3", "i|i|i|i|i|i|t|t|i|s|t|");
