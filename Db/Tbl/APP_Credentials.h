#pragma once

// The credential store: one row per stored credential (name, kind, user, password,
// description, creation time, state, flags, GUID and a free-form info text owned by the
// record). This library only reads it.

#include "Db/RowModel/RowDeclare.h"

#define APP_Credentials_COLUMNS(C) \
    C(credentialId, i, 0)          \
    C(credentialName, u, 1021)     \
    C(recordType, i, 0)            \
    C(userName, u, 1021)           \
    C(password, s, 801)            \
    C(description, s, 2049)        \
    C(created, x, 0)               \
    C(enabled, i, 0)               \
    C(flags, i, 0)                 \
    C(credentialGUID, s, 65)       \
    C(credentialInfo, s, 0)
#define APP_Credentials_KEYS(K) K(credentialId)
#define APP_Credentials_FOREIGN_KEYS(F)
#define APP_Credentials_INDEXES(I)

MMDB_TABLE(APP_Credentials, "APP_Credentials", 0, "credentialId", "1.1.2.5", "i|u1021|i|u1021|s801|s2049|x|i|i|s65|s|");
