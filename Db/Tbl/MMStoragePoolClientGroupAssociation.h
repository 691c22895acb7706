#pragma once

// Associates storage pools with client groups: one row per pair.

#include "Db/RowModel/RowDeclare.h"

#define MMStoragePoolClientGroupAssociation_COLUMNS(C) C(storagePoolId, i, 0) C(clientGroupId, i, 0)
#define MMStoragePoolClientGroupAssociation_KEYS(K) K(storagePoolId) K(clientGroupId)
#define MMStoragePoolClientGroupAssociation_FOREIGN_KEYS(F) \
    F(archGroup, storagePoolId, id) F(APP_ClientGroup, clientGroupId, id)

MMDB_TABLE(MMStoragePoolClientGroupAssociation, "MMStoragePoolClientGroupAssociation", 0, "", "1.1.2.3", "i|i|");
