// Counter draws while the server goes away: a draw that fails says so with the database's code and
// the server's cause (1209, which callers retry on), and a number handed out before the server
// crashes is never handed out again after it comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Db/Tbl/ZTCounter.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Locks/MDLock.h"
#include "Platform/Locks/ServerLocks.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/MiscFixture.h"
#include "tests/support/OwnPostgresServer.h"
#include "tests/support/PostgresTestServer.h"

namespace mmdb::test {
namespace {

// The name of the database on the server that the library has open.
std::string openDatabaseName() {
    const std::string text = db::currentServerDatabase()->connectionString;
    const std::size_t at = text.find("Database=") + 9;
    return text.substr(at, text.find(';', at) - at);
}

// What a failed draw left in its data-access object.
struct Failure {
    int status;
    int databaseCode;
    std::string text;
};

Failure failureOf(const MMMiscDB& misc) { return {misc.getErrorCode(), misc.getDBError(), misc.getLastErrorText()}; }

class CounterDrawOutage : public MiscFixture {
protected:
    void SetUp() override {
        MiscFixture::SetUp();
        if (!onServerBackend()) GTEST_SKIP() << "the embedded database has no server to lose";
    }

    void expectFailure(const char* what, int status, const std::string& cause) {
        int value = 0;
        EXPECT_EQ(misc.getNextRCIDCounter(value), -1) << what;
        EXPECT_EQ(value, -1) << what;
        const Failure failure = failureOf(misc);
        EXPECT_EQ(failure.status, status) << what << ": " << failure.text;
        EXPECT_EQ(failure.databaseCode, db::kConnectionFailed) << what << ": " << failure.text;
        EXPECT_NE(failure.text.find(cause), std::string::npos) << what << ": " << failure.text;
    }
};

TEST_F(CounterDrawOutage, ADrawThatCannotReachTheServerAnswers1209WithTheServersCause) {
    int value = 0;
    ASSERT_EQ(misc.getNextRCIDCounter(value), 0);  // the thread's counters session is open
    const std::string database = openDatabaseName();
    PostgresTestServer& server = PostgresTestServer::shared();

    endServerSessions(database);
    expectFailure("the session ended under the draw", MM_STATUS_UPDATE_FAILED, "SQLSTATE");
    server.runAdminSql("ALTER DATABASE \"" + database + "\" WITH ALLOW_CONNECTIONS false");
    expectFailure("the server refuses the new session", MM_STATUS_UPDATE_FAILED,
                  "not currently accepting connections");
    server.runAdminSql("ALTER DATABASE \"" + database + "\" WITH ALLOW_CONNECTIONS true");

    ASSERT_EQ(misc.getNextRCIDCounter(value), 0) << misc.getLastErrorText();
    EXPECT_EQ(value, 2) << "the failed draws drew nothing";
}

// A drawer that waits for the counter lock (a caller holds it exclusively) and loses the server
// while it waits: the lock's failure carries the database's code too.
TEST_F(CounterDrawOutage, ADrawWaitingForTheLockWhenTheServerGoesAnswers1209) {
    MDLock held("RCID_COUNTER_LOCK");
    ASSERT_TRUE(held.set(1000)) << held.lastError();
    const std::string database = openDatabaseName();
    OdbcConnection server(PostgresTestServer::shared().connectionString(database));
    std::atomic<bool> done{false};
    int answer = 0;
    Failure failure{};
    std::thread drawer([&] {
        MMDebug threadLogger;
        MMMiscDB threadMisc(threadLogger);
        int value = 0;
        answer = threadMisc.getNextRCIDCounter(value);
        failure = failureOf(threadMisc);
        done = true;
    });
    // Only the drawer's session ends, and only once it waits for the lock: the holder's stays
    // (else the waiter might be given the lock), and pg_locks shows the whole server's locks, so
    // the waiter is looked for in this database and on this lock's key (an advisory lock on one
    // bigint shows its high half as classid, its low half as objid, and objsubid 1).
    const std::uint64_t key = locks::lockKey("RCID_COUNTER_LOCK");
    const std::string endWaiter =
        "SELECT count(*) FROM (SELECT l.pid FROM pg_locks AS l JOIN pg_database AS d ON d.oid = l.database"
        " WHERE d.datname = '" + database + "' AND l.locktype = 'advisory' AND l.classid = '" +
        std::to_string(key >> 32) + "'::oid AND l.objid = '" + std::to_string(key & 0xffffffffu) +
        "'::oid AND l.objsubid = 1 AND NOT l.granted OFFSET 0) AS w WHERE pg_terminate_backend(pid)";
    // Asked again until the drawer waits: it first draws and tries the lock without waiting.
    while (!done && server.queryText(endWaiter) == "0") std::this_thread::sleep_for(std::chrono::milliseconds(5));
    drawer.join();
    held.unset();
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(failure.status, MM_STATUS_LOCK_FAILED) << failure.text;
    EXPECT_EQ(failure.databaseCode, db::kConnectionFailed) << failure.text;
    EXPECT_NE(failure.text.find("RCID_COUNTER_LOCK"), std::string::npos) << failure.text;
}

// Draws commit without waiting for the disk and are made durable before their numbers are handed
// out: a crash loses no handed-out number. Drawers keep drawing while the server crashes and
// comes back; no number is handed out twice, and every draw that fails on the way says 1209.
TEST(CounterDrawsAcrossACrash, NoNumberHandedOutBeforeTheServerCrashesIsHandedOutAgain) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database has no server to crash";
    OwnPostgresServer own;
    ASSERT_TRUE(own.started());
    struct CloseAtEnd {
        ~CloseAtEnd() { db::closeDatabase(); }  // before the server goes
    } closeAtEnd;
    PostgresTestServer server(own.envFile());
    const std::string database = server.createDatabase();
    // Commits wait for the disk there, as on a production server (the test run's server does not).
    server.runAdminSql("ALTER DATABASE \"" + database + "\" SET synchronous_commit = on");
    db::openServerDatabase({server.connectionString(database), server.passwordFile(), 2000});
    ASSERT_EQ(db::createTable(ZTCounter_t2::tableDesc()), 0);

    constexpr int kDrawers = 4;
    constexpr int kBeforeCrash = 300;  // numbers handed out, all drawers together
    constexpr int kAfterCrash = 20;    // numbers each drawer is handed once the server is back
    struct Drawer {
        std::vector<int> numbers;
        std::vector<Failure> failures;
        int afterCrash = 0;
    };
    std::vector<Drawer> drawers(kDrawers);
    std::atomic<int> handedOut{0};
    std::atomic<bool> back{false};
    std::vector<std::thread> threads;
    for (Drawer& drawer : drawers)
        threads.emplace_back([&drawer, &handedOut, &back] {
            MMDebug threadLogger;
            MMMiscDB threadMisc(threadLogger);
            int failedOnceBack = 0;
            while (drawer.afterCrash < kAfterCrash && failedOnceBack < 10) {
                const bool wasBack = back;
                int value = 0;
                if (threadMisc.getNextRCIDCounter(value) == 0) {
                    drawer.numbers.push_back(value);
                    ++handedOut;
                    if (wasBack) ++drawer.afterCrash;
                } else {
                    drawer.failures.push_back(failureOf(threadMisc));
                    if (wasBack) ++failedOnceBack;  // the session lost in the crash; then none
                }
            }
        });
    while (handedOut < kBeforeCrash) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool crashed = own.crash();
    back = true;
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(crashed);

    std::multiset<int> all;
    for (const Drawer& drawer : drawers) {
        EXPECT_EQ(drawer.afterCrash, kAfterCrash) << "a drawer kept failing once the server was back";
        all.insert(drawer.numbers.begin(), drawer.numbers.end());
        for (const Failure& failure : drawer.failures) {
            EXPECT_EQ(failure.databaseCode, db::kConnectionFailed) << failure.status << ": " << failure.text;
            EXPECT_FALSE(failure.text.empty()) << failure.status;
        }
    }
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size()) << "a number was handed out twice";
}

}  // namespace
}  // namespace mmdb::test
