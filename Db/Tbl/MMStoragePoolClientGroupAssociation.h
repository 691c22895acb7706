#pragma once

// Associates storage pools with client groups: one row per pair.

#include "Db/RowModel/RowDeclare.h"

#define MMStoragePoolClientGroupAssociation_COLUMNS(C) C(storagePoolId, i, 0) C(clientGroupId, i, 0)
#define MMStoragePoolClientGroupAssociation_KEYS(K) K(storagePoolId) K(clientGroupId)
#define MMStoragePoolClientGroupAssociation_FOREIGN_KEYS(F) \
    F(archGroup, storagePoolId, id) F(APP_ClientGroup, clientGroupId, id)
// No secondary index: one row per storage pool and client group, whatever the site's size.
#define MMStoragePoolClientGroupAssociation_INDEXES(I)

MMDB_TABLE(MMStoragePoolClientGroupAssociation, "MMStoragePoolClientGroupAssociation", 0, "", "1.1.2.3", "i|i|");
