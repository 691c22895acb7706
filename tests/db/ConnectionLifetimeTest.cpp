// A thread's connection and transactions against what a deployed service meets: another open of
// the database in the middle of a statement or a transaction, a deadlock, a connection the
// server ends. Nothing answered 0 is lost, and a transaction the database ended stays over.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class ConnectionLifetime : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
    }

    // Opens the database in force again, as a program's open from its settings does while the
    // thread is busy: every thread's connection is stale from then on.
    static void openAgain() {
        if (const auto server = db::currentServerDatabase()) db::openServerDatabase(*server);
        else db::openDatabase(*db::currentDatabase());
    }

    // The name of the test's database on the server.
    static std::string serverDatabaseName() {
        const std::string text = db::currentServerDatabase()->connectionString;
        const std::size_t at = text.find("Database=") + 9;
        return text.substr(at, text.find(';', at) - at);
    }
};

// Callers read and write while they iterate: the statements inside the loop run on the list's
// connection until the list is done.
TEST_F(ConnectionLifetime, AFetchLoopGoesOnOnItsConnectionWhenTheDatabaseIsOpenedAgain) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(insertItem("listed"), 0);
    ItemTable list;
    int state = 0;
    int rows = 0;
    int rc = 0;
    while ((rc = getNextRow(list, &state, 0, 0)) == 0) {
        if (++rows == 2) openAgain();
        EXPECT_EQ(countItems(("Id = " + std::to_string(list.row.Id)).c_str()), 1);
    }
    EXPECT_EQ(rc, db::kNoData);
    EXPECT_EQ(rows, 5);
}

TEST_F(ConnectionLifetime, ATransactionKeepsItsConnectionWhenTheDatabaseIsOpenedAgain) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const char* name = commit ? "committed" : "undone";
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(insertItem(name, &tran), 0);
        openAgain();
        ASSERT_EQ(insertItem(name, &tran), 0);
        EXPECT_EQ(countItems(("Name = '" + std::string(name) + "'").c_str()), 2) << "the statement joins the thread's transaction";
        if (commit) EXPECT_EQ(tran.commitTran(), 0);
        else EXPECT_EQ(tran.rollbackTran(), 0);
        int seen = -1;
        std::thread([&] { seen = countItems(("Name = '" + std::string(name) + "'").c_str()); }).join();
        EXPECT_EQ(seen, commit ? 2 : 0);
    }
}

// The deadlock victim's transaction is rolled back whole, as on the production server; what its
// thread wrote with no transaction stays. The embedded database queues writers: no deadlock.
TEST_F(ConnectionLifetime, ADeadlockVictimsTransactionIsOverAndItsIndependentWriteStays) {
    if (!onServerBackend()) GTEST_SKIP() << "writers queue on the embedded database";
    ASSERT_EQ(insertItem("left"), 0);
    ASSERT_EQ(insertItem("right"), 0);
    std::latch bothHoldOne(2);
    struct Outcome {
        int conflict = -1, afterwards = -1, commit = -1;
    } outcomes[2];
    auto side = [&](int k) {
        const char* mine = k == 0 ? "left" : "right";
        const char* theirs = k == 0 ? "right" : "left";
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(insertItem(k == 0 ? "own-0" : "own-1", &tran), 0);
        ASSERT_EQ(insertItem(k == 0 ? "alone-0" : "alone-1"), 0);
        ItemTable hold(&tran);
        hold.setWhere("Name = '%s'", mine);
        ASSERT_EQ(hold.rowUpdate("Count = Count + 1"), 0);
        bothHoldOne.arrive_and_wait();
        ItemTable take(&tran);
        take.setWhere("Name = '%s'", theirs);
        outcomes[k].conflict = take.rowUpdate("Count = Count + 1");
        outcomes[k].afterwards = insertItem(k == 0 ? "late-0" : "late-1", &tran);
        outcomes[k].commit = tran.commitTran();
    };
    std::thread first(side, 0), second(side, 1);
    first.join();
    second.join();
    ASSERT_NE(outcomes[0].conflict == db::kDeadlock, outcomes[1].conflict == db::kDeadlock) << "one victim";
    const int victim = outcomes[0].conflict == db::kDeadlock ? 0 : 1;
    const int winner = 1 - victim;
    EXPECT_EQ(outcomes[victim].afterwards, db::kDeadlock) << "a statement given the ended transaction";
    EXPECT_EQ(outcomes[victim].commit, db::kDeadlock);
    EXPECT_EQ(outcomes[winner].conflict, 0);
    EXPECT_EQ(outcomes[winner].commit, 0);
    EXPECT_EQ(countItems(("Name = 'own-" + std::to_string(victim) + "'").c_str()), 0);
    EXPECT_EQ(countItems(("Name = 'late-" + std::to_string(victim) + "'").c_str()), 0);
    EXPECT_EQ(countItems(("Name = 'own-" + std::to_string(winner) + "'").c_str()), 1);
    EXPECT_EQ(countItems("Name LIKE 'alone-%'"), 2) << "writes answered 0 outside the transactions";
}

// The server ends the session while the thread has a transaction open: the transaction is over,
// and what was answered 0 outside it (a write with no transaction, a nested transaction that
// committed) is on the server. Only the server loses connections.
TEST_F(ConnectionLifetime, WritesAnsweredZeroSurviveTheLossOfTheOpenTransactionsConnection) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database keeps its connections";
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("outer", &tran), 0);
    ASSERT_EQ(insertItem("alone"), 0);
    {
        DBtran nested;
        ASSERT_EQ(nested.startTran(), 0);
        ASSERT_EQ(insertItem("nested", &nested), 0);
        ASSERT_EQ(nested.commitTran(), 0);
    }
    endServerSessions(serverDatabaseName());

    ItemTable next(&tran);
    Item item;
    std::strcpy(item.Name, "next");
    next.setValues(&item);
    EXPECT_EQ(next.rowInsert(), db::kConnectionFailed);
    const std::string cause = next.getErrorStr(db::kConnectionFailed);
    EXPECT_NE(cause.find("SQLSTATE"), std::string::npos) << cause;
    EXPECT_EQ(insertItem("late", &tran), db::kConnectionFailed) << "a statement given the ended transaction";
    EXPECT_EQ(tran.commitTran(), db::kConnectionFailed);

    EXPECT_EQ(countItems("Name = 'alone'"), 1);
    EXPECT_EQ(countItems("Name = 'nested'"), 1);
    EXPECT_EQ(countItems("Name IN ('outer', 'next', 'late')"), 0);
}

// A read with no transaction on a session the server ended names the cause, not only the code.
TEST_F(ConnectionLifetime, AStatementOnAnEndedSessionAnswersWithTheServersCause) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database keeps its connections";
    ASSERT_EQ(countItems(), 0);
    endServerSessions(serverDatabaseName());
    ItemTable read;
    EXPECT_EQ(getOneRow(read, false, -1, 0), db::kConnectionFailed);
    const std::string cause = read.getErrorStr(db::kConnectionFailed);
    EXPECT_NE(cause.find("SQLSTATE"), std::string::npos) << cause;
    EXPECT_EQ(countItems(), 0) << "the next statement connects again";
}

}  // namespace
}  // namespace mmdb::test
