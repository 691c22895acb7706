#pragma once

// Links an entity (for example a device controller, entity type 186) to a credential
// association; answers the association now linked, or -1 when the link failed.

#include "Db/RowModel/RowDeclare.h"

#define AppUpdateCredentialAssocForEntity_COLUMNS(C) C(o_credentialAssocId, i, 0)
#define AppUpdateCredentialAssocForEntity_INPUTS(A) A(entityId, i) A(entityType, i) A(credentialAssocId, i)

MMDB_PROCEDURE(AppUpdateCredentialAssocForEntity, "AppUpdateCredentialAssocForEntity", "00010001000200040000", "i|");
