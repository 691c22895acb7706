// The state history of data movers: a row per change, checked and written under the state-history
// lock, across threads and processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MediaManager/DBInterface/MMRevevEzuzeStateHistoryDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Locks/MDLock.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/ReportersAtOnce.h"
#include "tests/support/TiedHistory.h"

namespace mmdb::test {
namespace {

class StateHistory : public HostFixture {
protected:
    void TearDown() override {
        statehistory::setHostLockWaitMs(30000);
        HostFixture::TearDown();
    }
    int record(int clientId, int state, HostOfflineReasons reason) {
        MMDebug log;
        MMRevevEzuzeStateHistoryDB db(log);
        MMMAStateHistory_t row;
        db.setValues(row, clientId, state, reason);
        return db.updateState(row);
    }
    long long rows(int clientId) {
        return scalar("SELECT COUNT(*) FROM MMMAStateHistory WHERE ClientId = " + std::to_string(clientId));
    }
    MMRevevEzuzeStateHistoryDB history{logger};
};

TEST_F(StateHistory, OneRowPerChangeOfState) {
    ASSERT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    EXPECT_EQ(rows(5), 1);
    ASSERT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);  // repeat
    ASSERT_EQ(record(5, 1, HOST_OFFLINE_REASON_NOT_REACHABLE), 0);  // another reason only
    EXPECT_EQ(rows(5), 1);
    EXPECT_EQ(scalar("SELECT Reason FROM MMMAStateHistory WHERE ClientId = 5"), 0);
    // A, B, A within one second: the newest row is the last inserted, so the return is written.
    ASSERT_EQ(record(5, 0, HOST_OFFLINE_REASON_NOT_REACHABLE), 0);
    ASSERT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    EXPECT_EQ(rows(5), 3);
    EXPECT_EQ(rows(6), 0);
}

TEST_F(StateHistory, TheNewestRowIsTheLastInsertedOfTheNewestSecond) {
    MMMAStateHistory_t row;
    history.setValues(row, 7, 0, HOST_OFFLINE_REASON_NONE);
    EXPECT_EQ(presentStatesOfTiedHistory(history, row, &MMMAStateHistory_t::State,
                                         [&] { return history.updateDailyRevevEzuzeInfo(row, false); },
                                         [&](bool& present) { return history.isRowPresent(row, present); }),
              std::vector<int>{kTiedNewestState});

    // A write decides on the same row: the newest state again stores nothing, another state a row.
    const long long before = rows(7);
    ASSERT_EQ(record(7, kTiedNewestState, HOST_OFFLINE_REASON_NONE), 0);
    ASSERT_EQ(record(7, 4, HOST_OFFLINE_REASON_NONE), 0);
    EXPECT_EQ(rows(7), before + 1);
}

TEST_F(StateHistory, TheTimeIsAlwaysNowInWholeSeconds) {
    MMMAStateHistory_t row;
    history.setValues(row, 5, 1, HOST_OFFLINE_REASON_NONE);
    row.StateChangeTime.year = 1999;
    clock.advance(std::chrono::milliseconds(1234));
    ASSERT_EQ(history.updateState(row), 0);
    EXPECT_EQ(row.StateChangeTime.year, 2023);
    EXPECT_EQ(row.StateChangeTime.hour, 22);
    EXPECT_EQ(row.StateChangeTime.second, 21);
    EXPECT_EQ(row.StateChangeTime.fraction, 0u);
    char where[4096];
    history.setWhereQuery(where, sizeof where, row);
    EXPECT_STREQ(where, "ClientId = 5 AND State = 1 AND StateChangeTime = '2023/11/14  22:13:21.0'");
}

TEST_F(StateHistory, BadValuesAnswer103WithoutTakingTheLock) {
    // Another thread holds the lock for the whole test: a refused record must not wait for it.
    statehistory::setHostLockWaitMs(5000);
    MDLock held("ZK_STATE_HISTORY_LOCK");
    ASSERT_TRUE(held.set(1000));
    struct Case { int client, state, reason; };
    for (const Case& c : {Case{0, 1, 0}, Case{-3, 1, 0}, Case{5, -1, 0}, Case{5, 1, -1}}) {
        MMMAStateHistory_t row;
        history.setValues(row, c.client, c.state, static_cast<HostOfflineReasons>(c.reason));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(history.updateState(row), -1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
        EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(row.StateChangeTime.year, 2023);  // the time is set all the same
    }
    held.unset();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMAStateHistory"), 0);
}

TEST_F(StateHistory, ReadAndInsertFailures) {
    db::injectFailure("MMMAStateHistory", 1105, {.operations = db::Op::Open});
    MMMAStateHistory_t row;
    history.setValues(row, 5, 1, HOST_OFFLINE_REASON_NONE);
    EXPECT_EQ(history.updateState(row), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_OPEN_FAILED);
    db::injectFailure("MMMAStateHistory", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(history.updateState(row), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(rows(5), 0);
    // The lock was given back each time.
    MDLock lock("ZK_STATE_HISTORY_LOCK");
    EXPECT_TRUE(lock.set(0));
    lock.unset();
}

TEST_F(StateHistory, AHeldLockIsLoggedAndTheChangeIsStillWrittenOnce) {
    statehistory::setHostLockWaitMs(200);
    std::atomic<bool> taken{false}, done{false};
    std::thread holder([&] {
        MDLock lock("ZK_STATE_HISTORY_LOCK");
        ASSERT_TRUE(lock.set(1000));
        taken = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lock.unset();
    });
    while (!taken) std::this_thread::yield();
    CaptureLog log;
    EXPECT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    EXPECT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    done = true;
    holder.join();
    EXPECT_TRUE(log.contains("Timed out waiting for lock [ZK_STATE_HISTORY_LOCK]"));
    EXPECT_EQ(rows(5), 1);
}

TEST_F(StateHistory, TwoThreadsRecordingOneChangeWriteOneRow) {
    // Reporters of one subject queue behind each other's transactions; on a loaded machine that
    // takes a while.
    open(/*busyTimeoutMs=*/30000);
    for (int client = 10; client < 15; ++client) {
        std::atomic<int> ready{0};
        int answers[2] = {-1, -1};
        auto run = [&](int slot) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            answers[slot] = record(client, 0, HOST_OFFLINE_REASON_NOT_REACHABLE);
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(answers[0], 0);
        EXPECT_EQ(answers[1], 0);
        EXPECT_EQ(rows(client), 1) << client;
    }
}

TEST_F(StateHistory, SeveralReportersAtOnceWriteOneRow) {
    // Reporters of one subject queue behind each other's transactions; on a loaded machine that
    // takes a while.
    open(/*busyTimeoutMs=*/30000);
    EXPECT_EQ(reportAtOnce(4, [this] { return record(30, 0, HOST_OFFLINE_REASON_NOT_REACHABLE); }), 0);
    EXPECT_EQ(rows(30), 1);
    EXPECT_EQ(reportWhileAnotherRollsBack([this] { return record(31, 1, HOST_OFFLINE_REASON_NONE); }), 0);
    EXPECT_EQ(rows(31), 1);
}

TEST_F(StateHistory, TwoProcessesRecordingOneChangeWriteOneRow) {
    for (int client = 20; client < 23; ++client) {
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                open(30000);  // the test's database, embedded files or the server's
                _exit(record(client, 1, HOST_OFFLINE_REASON_NONE) == 0 ? 0 : 1);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(rows(client), 1) << client;
    }
}

// Lock order: a thread that holds the database's write lock waits for the named lock while the
// lock's holder does no database work; once it is given back the record goes through.
TEST_F(StateHistory, AWriterInsideATransactionAndALockHolderDoNotHang) {
    std::atomic<bool> taken{false};
    std::thread holder([&] {
        MDLock lock("ZK_STATE_HISTORY_LOCK");
        ASSERT_TRUE(lock.set(1000));
        taken = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.unset();
    });
    while (!taken) std::this_thread::yield();
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    EXPECT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    // The history row was committed on its own and survives the caller's rollback.
    ASSERT_EQ(tran.rollbackTran(), 0);
    holder.join();
    EXPECT_EQ(rows(5), 1);
}

TEST_F(StateHistory, ListAndFreeWrappers) {
    ASSERT_EQ(record(5, 1, HOST_OFFLINE_REASON_NONE), 0);
    ASSERT_EQ(record(5, 0, HOST_OFFLINE_REASON_NOT_REACHABLE), 0);
    MMMAStateHistory_t* list = nullptr;
    int count = 0;
    char where[] = "ClientId = 5";
    char order[] = "State";
    ASSERT_EQ(history.GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].State, 0);
    EXPECT_EQ(list[1].Reason, 0);
    history.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace mmdb::test
