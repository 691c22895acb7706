#pragma once

// The users that each notification rule notifies, with an escalation level and a recipient
// type.

#include "Db/RowModel/RowDeclare.h"

#define NTnotificationUsers_COLUMNS(C) \
    C(NTnotificationID, i, 0)          \
    C(userId, i, 0)                    \
    C(escalationLevel, i, 0)           \
    C(recipientType, i, 0)
#define NTnotificationUsers_KEYS(K) K(NTnotificationID) K(userId) K(escalationLevel) K(recipientType)
#define NTnotificationUsers_FOREIGN_KEYS(F)       \
    F(NTnotificationRule, NTnotificationID, id)   \
    F(UMUsers, userId, id)
#define NTnotificationUsers_INDEXES(I)

MMDB_TABLE(NTnotificationUsers, "NTnotificationUsers", 0, "", "1.4.304.3", "i|i|i|i|");
