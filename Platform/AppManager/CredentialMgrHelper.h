#pragma once

// The credential manager: credentials (a user name and a password) kept in the credential store
// (table APP_Credentials) and linked to the entities that use them by credential associations
// (table APP_CredentialAssoc: association id, credentialId, entityId, entityType).
//
//   CredentialMgrHelper helper;
//   int credentialId = 0, recordType = 0;
//   std::string user, password, name;
//   if (helper.getCredentialsFromAssocIdForEntity(assocId, 0, credentialId, user, password, name, recordType,
//                                                 tran) == 0) use(user, password);
//   CredentialMgrHelper::wipe(password);
//
// Both operations run through the table layer on the caller's DBtran (passed as void*, null for
// none), so they see and join the caller's open transaction. Secrets are never logged and never
// put into the error string. One object belongs to one thread at a time.

#include <string>

#include "Platform/AppManager/AdaptersBase.h"

class CredentialMgrHelper : public AdaptersBase {
public:
    CredentialMgrHelper() = default;
    ~CredentialMgrHelper() override = default;

    // The credential of an association: 0 with userName and password (and, for callers that want
    // them, the credential's id, name and record type); non-zero when none can be read: 100 when
    // the association or its credential does not exist, else the table layer's code. The
    // outputs are written only on success. The second argument is not used (callers pass 0).
    int getCredentialsFromAssocIdForEntity(int assocId, int reserved, int& credentialId, std::string& userName,
                                           std::string& password, std::string& credentialName, int& recordType,
                                           void* tran);

    // Deletes the association of the entity: 0 when it was deleted; 100 when no association with
    // that id belongs to that entity and type; else the table layer's code.
    int deleteAssocIdForEntity(int assocId, int entityId, int entityType, void* tran);

    // Overwrites a text that held a secret and empties it.
    static void wipe(std::string& text);
};
