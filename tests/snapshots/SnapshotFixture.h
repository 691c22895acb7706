#pragma once

// A fresh database and a logger for the snapshot-record classes, with helpers that put rows in
// place the way the services would.

#include <string>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class SnapshotFixture : public TestDatabase {
protected:
    static void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }
    static std::string n(long long value) { return std::to_string(value); }

    // A credential and an association of it; answers the association's id.
    static int addCredential(const std::string& user, const std::string& password) {
        sql("INSERT INTO APP_Credentials (credentialName, userName, password) VALUES ('c-" + user + "', '" + user +
            "', '" + password + "')");
        sql("INSERT INTO APP_CredentialAssoc (credentialId, entityId, entityType) VALUES ((SELECT MAX(credentialId) "
            "FROM APP_Credentials), 0, 0)");
        return static_cast<int>(db::asInt(queryRows("SELECT MAX(id) FROM APP_CredentialAssoc")[0][0]));
    }

    MMDebug logger;
};

}  // namespace mmdb::test
