// The transaction model the data-access code relies on, each guarantee shown on a real database
// of either back end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class Transactions : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
    }
};

// A write of the row named `name`: what makes writers wait on both back ends (the embedded
// database locks the whole database, the server the row).
int touchRow(const char* name, DBtran* tran = nullptr) {
    ItemTable update(tran);
    update.setWhere("Name = '%s'", name);
    return update.rowUpdate("Count = Count + 1");
}

// A transaction of another thread while one is held: the embedded database queues it at its
// start, the server at its first write of a locked row.
int startAndTouch(DBtran& tran, const char* name) {
    const int rc = tran.startTran();
    return rc == 0 && onServerBackend() ? touchRow(name, &tran) : rc;
}

TEST_F(Transactions, AStatementWithoutTransactionSeesTheThreadsUncommittedRows) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("pending", &tran), 0);
    EXPECT_EQ(countItems("Name = 'pending'"), 1);
    tran.rollbackTran();
    EXPECT_EQ(countItems(), 0);
}

TEST_F(Transactions, OtherThreadsNeverSeeUncommittedRows) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("pending", &tran), 0);
    int seen = -1;
    std::thread([&] { seen = countItems(); }).join();
    EXPECT_EQ(seen, 0);
    ASSERT_EQ(tran.commitTran(false), 0);
    std::thread([&] { seen = countItems(); }).join();
    EXPECT_EQ(seen, 1);
}

TEST_F(Transactions, AWriteWithoutTransactionRunsAtOnceAndSurvivesTheRollback) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("undone", &tran), 0);
    const auto start = std::chrono::steady_clock::now();
    int independentId = 0;
    ASSERT_EQ(insertItem("history", nullptr, &independentId), 0);  // would self-deadlock on a second connection
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    tran.rollbackTran();

    EXPECT_EQ(countItems("Name = 'undone'"), 0);
    EXPECT_EQ(countItems("Name = 'history'"), 1);
    ItemTable read;
    read.setWhere("Name = 'history'");
    ASSERT_EQ(getOneRow(read, false, -1, 0), 0);
    EXPECT_EQ(read.row.Id, independentId) << "the re-run insert must keep the serial value the caller was given";
}

TEST_F(Transactions, ANestedTransactionOnceCommittedSurvivesTheOuterRollback) {
    DBtran outer(false);
    ASSERT_EQ(outer.startTran(), 0);
    ASSERT_EQ(insertItem("outer", &outer), 0);
    {
        DBtran kept(false);
        ASSERT_EQ(kept.startTran(), 0);
        ASSERT_EQ(insertItem("kept", &kept), 0);
        ASSERT_EQ(kept.commitTran(false), 0);
    }
    {
        DBtran dropped(false);
        ASSERT_EQ(dropped.startTran(), 0);
        ASSERT_EQ(insertItem("dropped", &dropped), 0);
        dropped.rollbackTran();
    }
    EXPECT_EQ(countItems("Name = 'kept'"), 1);
    EXPECT_EQ(countItems("Name = 'dropped'"), 0);
    outer.rollbackTran();
    EXPECT_EQ(countItems("Name = 'outer'"), 0);
    EXPECT_EQ(countItems("Name = 'kept'"), 1);
    EXPECT_EQ(countItems("Name = 'dropped'"), 0);
}

TEST_F(Transactions, IndependentWritesAreReRunInTheirOrder) {
    ASSERT_EQ(insertItem("row"), 0);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ItemTable first;
    first.setWhere("Name = 'row'");
    ASSERT_EQ(first.rowUpdate("Count = Count + 1"), 0);
    ItemTable second;
    second.setWhere("Name = 'row'");
    ASSERT_EQ(second.rowUpdate("Count = Count * 10"), 0);
    tran.rollbackTran();
    ItemTable read;
    read.setWhere("Name = 'row'");
    ASSERT_EQ(getOneRow(read, false, -1, 0), 0);
    EXPECT_EQ(read.row.Count, 10);
}

TEST_F(Transactions, ATransactionDestroyedOpenRollsBackAndLaterStatementsRunWithoutIt) {
    auto tran = std::make_unique<DBtran>(false);
    ASSERT_EQ(tran->startTran(), 0);
    ASSERT_EQ(insertItem("abandoned", tran.get()), 0);
    tran.reset();
    EXPECT_EQ(countItems(), 0);

    DBtran finished(false);
    ASSERT_EQ(finished.startTran(), 0);
    ASSERT_EQ(finished.commitTran(false), 0);
    ASSERT_EQ(insertItem("after", &finished), 0);  // runs as if it had no transaction
    std::thread([&] { EXPECT_EQ(countItems("Name = 'after'"), 1); }).join();

    DBtran neverStarted(false);
    ASSERT_EQ(insertItem("unstarted", &neverStarted), 0);
    std::thread([&] { EXPECT_EQ(countItems("Name = 'unstarted'"), 1); }).join();
}

TEST_F(Transactions, AWriterOfAnotherThreadWaitsThenAnswersLockTimeout) {
    open(/*busyTimeoutMs=*/100);
    ASSERT_EQ(insertItem("held"), 0);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    ASSERT_EQ(touchRow("held", &holder), 0);
    int writeRc = -1, startRc = -1;
    std::thread([&] {
        writeRc = touchRow("held");
        DBtran other(false);
        startRc = startAndTouch(other, "held");
    }).join();
    EXPECT_EQ(writeRc, db::kLockTimeout);
    EXPECT_EQ(startRc, db::kLockTimeout);
    ASSERT_EQ(holder.commitTran(false), 0);
    std::thread([&] { writeRc = touchRow("held"); }).join();
    EXPECT_EQ(writeRc, 0);
    EXPECT_EQ(countItems("Name = 'held' AND Count = 2"), 1) << "the holder's write and the one after it";
}

TEST_F(Transactions, AQueuedWriterAnswersLockTimeoutOnlyOnceItsTimeHasPassed) {
    using Clock = std::chrono::steady_clock;
    open(/*busyTimeoutMs=*/200);
    ASSERT_EQ(insertItem("held"), 0);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    ASSERT_EQ(touchRow("held", &holder), 0);
    int writeRc = -1, startRc = -1;
    Clock::duration writeWait{}, startWait{};
    std::thread([&] {
        auto asked = Clock::now();
        writeRc = touchRow("held");
        writeWait = Clock::now() - asked;
        DBtran other(false);
        asked = Clock::now();
        startRc = startAndTouch(other, "held");
        startWait = Clock::now() - asked;
    }).join();
    EXPECT_EQ(writeRc, db::kLockTimeout);
    EXPECT_EQ(startRc, db::kLockTimeout);
    EXPECT_GE(writeWait, std::chrono::milliseconds(200));
    EXPECT_GE(startWait, std::chrono::milliseconds(200));
    ASSERT_EQ(holder.commitTran(false), 0);
}

// The embedded database has one writer at a time: a write of any row waits for another
// thread's open transaction.
TEST_F(Transactions, WritersOfDifferentRowsQueueOnTheEmbeddedDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server locks rows, not the database";
    open(/*busyTimeoutMs=*/100);
    ASSERT_EQ(insertItem("held"), 0);
    ASSERT_EQ(insertItem("other"), 0);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    int insertRc = -1, updateRc = -1;
    std::thread([&] {
        insertRc = insertItem("new");
        updateRc = touchRow("other");
    }).join();
    EXPECT_EQ(insertRc, db::kLockTimeout);
    EXPECT_EQ(updateRc, db::kLockTimeout);
    ASSERT_EQ(holder.commitTran(false), 0);
}

// The server locks rows: while a transaction holds one, writers of other rows go on at once and
// commit (a writer of the same row waits: the lock tests above).
TEST_F(Transactions, WritersOfDifferentRowsDoNotWaitOnEachOtherOnTheServer) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database has one writer at a time";
    open(/*busyTimeoutMs=*/2000);
    ASSERT_EQ(insertItem("held"), 0);
    ASSERT_EQ(insertItem("other"), 0);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    ASSERT_EQ(touchRow("held", &holder), 0);
    int insertRc = -1, updateRc = -1, tranRc = -1;
    const auto asked = std::chrono::steady_clock::now();
    std::thread([&] {
        insertRc = insertItem("new");
        updateRc = touchRow("other");
        DBtran other(false);
        tranRc = other.startTran();
        if (tranRc == 0) tranRc = touchRow("other", &other);
        if (tranRc == 0) tranRc = other.commitTran(false);
    }).join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    EXPECT_EQ(insertRc, 0);
    EXPECT_EQ(updateRc, 0);
    EXPECT_EQ(tranRc, 0);
    ASSERT_EQ(holder.commitTran(false), 0);
    EXPECT_EQ(countItems("Name = 'other' AND Count = 2"), 1);
    EXPECT_EQ(countItems("Name = 'held' AND Count = 1"), 1);
}

// Transactions and single writes of several threads at once all get their turn; and a thread
// that ends with its transaction open gives its turn up with it.
TEST_F(Transactions, WritersOfOneProcessAllGetTheirTurn) {
    open(/*busyTimeoutMs=*/5000);
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                if (t == 3) {
                    if (insertItem("single") != 0) ++failures;
                    continue;
                }
                DBtran tran(false);
                if (tran.startTran() != 0) {
                    ++failures;
                    continue;
                }
                for (int i = 0; i < 5; ++i)
                    if (insertItem("queued", &tran) != 0) ++failures;
                if (tran.commitTran(false) != 0) ++failures;
            }
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(countItems(), 3 * 20 * 5 + 20);

    auto* abandoned = new DBtran(false);
    std::thread([&] { ASSERT_EQ(abandoned->startTran(), 0); }).join();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(insertItem("after"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    delete abandoned;
}

// The log is checkpointed as writers commit, and starts over even while writers of the process
// keep committing without a pause: it never grows much past four thousand pages. What the
// library bounds is the log no reader holds: a reader's snapshot (a thread's first statement
// reads the whole schema) keeps SQLite from starting the log over while it lasts, however long
// a loaded machine makes that. So the writers begin once every one of them has connected.
TEST_F(Transactions, TheLogStaysBoundedWhileWritersKeepCommittingOnTheEmbeddedDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server manages its own log";
    constexpr int kWriters = 3;
    constexpr int kTransactions = 120;  // each writer's, of 20 rows of about a page each
    constexpr std::uintmax_t kFrameBytes = 24 + 4096;
    std::atomic<int> failures{0};
    std::latch connected(kWriters);
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t)
        writers.emplace_back([&] {
            if (countItems() != 0) ++failures;
            connected.arrive_and_wait();
            ItemTable table;
            table.row.setNote(std::string(3500, 'n').c_str());
            for (int k = 0; k < kTransactions; ++k) {
                DBtran tran(false);
                if (tran.startTran() != 0) {
                    ++failures;
                    continue;
                }
                ItemTable rows(&tran);
                rows.setValues(&table.row);
                for (int i = 0; i < 20; ++i)
                    if (rows.rowInsert(true) != 0) ++failures;
                if (tran.commitTran(false) != 0) ++failures;
            }
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(countItems(), kWriters * kTransactions * 20);
    // The rows fill some 8,000 pages; a log that never started over would hold them all.
    EXPECT_LT(std::filesystem::file_size(dir / "main.db-wal"), 5000 * kFrameBytes);
}

// A statement the database refuses inside a transaction undoes only itself, wherever it stands:
// the transaction's other writes are committed by a commit that answers 0. On the server, also
// with the driver's settings that roll a whole transaction back, or set no savepoint before a
// transaction's first statement, given in the connection string.
TEST_F(Transactions, AFailedStatementUndoesOnlyItselfWhereverItStands) {
    struct Refusal {
        const char* what;
        int code;
    };
    const Refusal refusals[] = {{"a text longer than its column", db::kTextTooLong},
                                {"a duplicate key", db::kDuplicateKey}};
    std::vector<std::string> driverSettings{""};
    if (onServerBackend()) driverSettings = {"", "UseDeclareFetch=1", "Protocol=7.4-1"};
    for (const std::string& driverSetting : driverSettings) {
        if (!driverSetting.empty()) {
            db::ServerDatabase server = *db::currentServerDatabase();
            server.connectionString += ";" + driverSetting;
            db::openServerDatabase(server);
        }
        for (const Refusal& refusal : refusals) {
            for (const int failingAt : {0, 1, 2}) {
                for (const bool nested : {false, true}) {
                    SCOPED_TRACE(std::string(refusal.what) + " as statement " + std::to_string(failingAt) +
                                 (nested ? " of a nested transaction" : "") + " " + driverSetting);
                    ItemTable clearItems;
                    clearItems.setWhere("Id > 0");
                    clearItems.rowDelete();
                    TagTable clearTags;
                    clearTags.setWhere("Value >= 0");
                    clearTags.rowDelete();
                    Tag existing;
                    std::strcpy(existing.Name, "taken");
                    TagTable seed;
                    seed.setValues(&existing);
                    ASSERT_EQ(seed.rowInsert(false), 0);
                    ASSERT_EQ(insertItem("seed"), 0);

                    DBtran outer(false);
                    ASSERT_EQ(outer.startTran(), 0);
                    DBtran inner(false);
                    if (nested) {
                        ASSERT_EQ(inner.startTran(), 0);
                    }
                    DBtran* tran = nested ? &inner : &outer;
                    auto refused = [&] {
                        if (refusal.code == db::kDuplicateKey) {
                            TagTable again(tran);
                            again.setValues(&existing);
                            return again.rowInsert(false);
                        }
                        ItemTable update(tran);
                        update.setWhere("Id > 0");
                        return update.rowUpdate("Name = 'a name far longer than sixteen bytes'");
                    };
                    int written = 0;
                    for (int k = 0; k < 3; ++k) {
                        if (k == failingAt) {
                            EXPECT_EQ(refused(), refusal.code);
                            continue;
                        }
                        ASSERT_EQ(insertItem(("kept" + std::to_string(k)).c_str(), tran), 0);
                        ++written;
                    }
                    if (nested) {
                        EXPECT_EQ(inner.commitTran(false), 0);
                    }
                    EXPECT_EQ(outer.commitTran(false), 0);
                    std::thread([&] { EXPECT_EQ(countItems("Name LIKE 'kept%'"), written); }).join();
                }
            }
        }
    }
}

TEST_F(Transactions, StartAndCommitFailuresComeThroughTheSeam) {
    db::injectFailure(db::kTransactionObject, db::kDeadlock, {.operations = db::Op::Commit});
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("lost", &tran), 0);
    EXPECT_EQ(tran.commitTran(false), db::kDeadlock);
    EXPECT_FALSE(tran.isLive());
    EXPECT_EQ(countItems(), 0) << "a failed commit rolls back";
}

}  // namespace
}  // namespace mmdb::test
