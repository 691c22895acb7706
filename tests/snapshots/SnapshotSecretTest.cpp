// Control-host passwords, stored or resolved, never reach a log line or an error text, also
// while failure lines are on and every kind of statement fails once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "MediaManager/DBInterface/SMControlHostDB.h"
#include "tests/snapshots/SnapshotFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Checks that control-host passwords never show up in captured log lines or in the wrapper's last
// error text. The fixture writes the debug marker file before each test and removes it after, and
// leaked scans both the log and the error text for the two test passwords. One password is stored
// on the host and another is linked through a credential association; then every kind of statement
// is made to fail once before a final clean read.
class Secrets : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        // With the marker file in place failure lines are written, so the test checks real log
        // lines and not just an empty log.
        std::ofstream(kMMDBDebugMarkerFile).put('\n');
    }
    void TearDown() override {
        std::remove(kMMDBDebugMarkerFile);
        SnapshotFixture::TearDown();
    }
    bool leaked(const CaptureLog& log, const SMControlHostDB& hosts) {
        for (const char* secret : {"stored-Pa55", "vault-Pa55"})
            if (log.contains(secret) || std::string(hosts.getLastErrorText()).find(secret) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(Secrets, NoPasswordIsInAnyLineOrErrorText) {
    const int assoc = addCredential("vault-user", "vault-Pa55");
    SMControlHostDB hosts(logger);
    CaptureLog log;
    SMControlHost_t host;
    std::strcpy(host.SMHostPassword, "stored-Pa55");
    host.CredentialId = assoc;
    int id = 0;
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(hosts.addControlHost(host, id, nullptr), -1);
    EXPECT_FALSE(leaked(log, hosts));
    ASSERT_EQ(hosts.addControlHost(host, id, nullptr), 0);

    SMControlHost_t read;
    // Each table read by getInfo, credentials and hosts, is failed at open and at fetch, so every
    // error path of the read runs.
    for (const db::Op op : {db::Op::Open, db::Op::Fetch}) {
        db::injectFailure("APP_Credentials", 1105, {.operations = op});
        EXPECT_EQ(hosts.getInfo(id, read, nullptr), -1);
        db::injectFailure("SMControlHost", 1105, {.operations = op});
        EXPECT_EQ(hosts.getInfo(id, read, nullptr), -1);
    }
    SMControlHost_t* list = nullptr;
    int count = 0;
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Count});
    EXPECT_EQ(hosts.getList(list, count, nullptr), -1);
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.updateHostFlags(id, 8, nullptr), -1);
    // These texts carry the passwords themselves, so any error line or text that repeated the
    // query would leak them.
    char where[] = "SMHostPassword = 'stored-Pa55'";
    char set[] = "SMHostPassword = 'vault-Pa55'";
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.executeUpdateQuery(where, set, nullptr), -1);
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(hosts.deleteRowForQuery(where, nullptr), -1);
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(hosts.updateClientId(id, 3, nullptr), -1);

    EXPECT_FALSE(log.lines().empty());  // failure lines were written
    EXPECT_FALSE(leaked(log, hosts));
    ASSERT_EQ(hosts.getInfo(id, read, nullptr), 0);
    // After all the failures a clean read resolves the credential's password, not the one stored
    // on the host.
    EXPECT_STREQ(read.SMHostPassword, "vault-Pa55");
}

}  // namespace
}  // namespace mmdb::test
