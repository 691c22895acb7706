#pragma once

// The installation domains: one row per domain the central server knows (row 2 is the own
// domain), with the client that stands for it, its parent, alias, mail, time zone, addresses,
// GUID and type.

#include "Db/RowModel/RowDeclare.h"

#define APP_Tarrovin_COLUMNS(C) \
    C(id, i, 0)                 \
    C(number, i, 0)             \
    C(clientId, i, 0)           \
    C(parentId, i, 0)           \
    C(aliasName, s, 513)        \
    C(flags, i, 0)              \
    C(refTime, x, 0)            \
    C(userName, s, 513)         \
    C(userPassword, s, 2049)    \
    C(smtpServer, s, 513)       \
    C(timeZone, s, 2049)        \
    C(ipAddress, s, 51)         \
    C(modified, x, 0)           \
    C(trOpMode, i, 0)           \
    C(drIpAddress, s, 51)       \
    C(encNumber, s, 513)        \
    C(qwGUID, s, 81)            \
    C(type, i, 0)
#define APP_Tarrovin_KEYS(K) K(id)
#define APP_Tarrovin_FOREIGN_KEYS(F) F(APP_Tarrovin, parentId, id)
// No secondary index: one row per installation domain the central server knows, whatever the site's size.
#define APP_Tarrovin_INDEXES(I)

MMDB_TABLE(APP_Tarrovin, "APP_Tarrovin", 0, "id", "1.20.278.3",
           "i|i|i|i|s513|i|x|s513|s2049|s513|s2049|s51|x|i|s51|s513|s81|i|");
