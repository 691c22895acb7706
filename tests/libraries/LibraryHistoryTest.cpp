// Library usage history (one row per report) and state history (a row only for a change,
// under the shared named lock).
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibraryHistory.h"
#include "Db/Tbl/MMLibraryStateHistory.h"
#include "MediaManager/DBInterface/MMLibraryHistoryDB.h"
#include "MediaManager/DBInterface/MMLibraryStateHistoryDB.h"
#include "Platform/Locks/MDLock.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/ReportersAtOnce.h"
#include "tests/support/TiedHistory.h"

namespace mmdb::test {
namespace {

// Fixture for usage history: each update call inserts one row carrying one amount, and all() reads
// every row back so tests can index them in the order of the reports.
class UsageHistory : public LibraryTest {
protected:
    std::vector<MMLibraryHistory_t> all() {
        auto [status, rowsRead] = rows.vectorForQuery<MMLibraryHistory, MMLibraryHistory_t>(nullptr, nullptr, nullptr);
        EXPECT_EQ(status, 0);
        return rowsRead;
    }
    MMLibraryHistoryDB history{logger};
};

TEST_F(UsageHistory, EachReportIsOneRowWithItsOneAmountAndTheTimeOfTheReport) {
    // 750 ms past kNow, yet the stored fraction below is 0, so the report time is kept to the
    // whole second.
    clock.set(std::chrono::system_clock::from_time_t(kNow) + std::chrono::milliseconds(750));
    // An amount beyond the 32-bit range checks that CapacityFreedMB keeps the full value.
    ASSERT_EQ(history.updateCapacityFreedMB(7, 5'000'000'000LL, nullptr), 0);
    ASSERT_EQ(history.updateDataWritten(7, 0, nullptr), 0);
    ASSERT_EQ(history.updateBackups(7, 2, nullptr), 0);
    const auto stored = all();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].CapacityFreedMB, 5'000'000'000LL) << "stored whole";
    EXPECT_EQ(stored[1].DataWritten, 0);
    EXPECT_EQ(stored[2].NumberOfBackups, 2);
    // Only the reported amount is set in each row; the other amounts of that row stay 0.
    EXPECT_EQ(stored[2].CapacityFreedMB, 0);
    EXPECT_EQ(stored[0].TimeStart.year, 2023);
    EXPECT_EQ(stored[0].TimeStart.hour, 22);  // UTC
    EXPECT_EQ(stored[0].TimeStart.second, 20);
    EXPECT_EQ(stored[0].TimeStart.fraction, 0u);
    // Modified and TimeStart come from the same clock reading, so their minutes agree.
    EXPECT_EQ(stored[0].Modified.minute, stored[0].TimeStart.minute);
}

TEST_F(UsageHistory, NegativeAmountsAndNoLibraryAreRefusedWith103) {
    struct Case {
        const char* what;
        int answer;
    };
    // Each call runs as the array is built, in order; all must return -1, and only the error code
    // left by the last call is checked afterwards.
    const Case cases[] = {
        {"backups -1", history.updateBackups(7, -1, nullptr)},
        {"data read -1", history.updateDataRead(7, -1, nullptr)},
        {"soft errors -1", history.updateSoftErrors(7, -1, nullptr)},
        {"library 0", history.updateMediaUsed(0, 1, nullptr)},
        {"library -2", history.updateMediaFreed(-2, 1, nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, -1) << c.what;
    }
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    // None of the refused calls leaves a row behind.
    EXPECT_EQ(countOf<MMLibraryHistory>(), 0);
}

TEST_F(UsageHistory, AReportWithoutATransactionSurvivesTheRollbackOfAnOpenOne) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // A null transaction pointer writes outside tran, so the rollback below removes only the
    // second report.
    ASSERT_EQ(history.updateRestores(3, 1, nullptr), 0);
    ASSERT_EQ(history.updateDataWritten(3, 10, &tran), 0);
    tran.rollbackTran();
    const auto stored = all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].NumberOfRestores, 1);
}

// Fixture for state history: report() fills a row through setValues with a default reason, and
// all() reads every stored row.
class StateHistory : public LibraryTest {
protected:
    MMLibraryStateHistory_t report(int libraryId, int state, int reason = 46001) {
        MMLibraryStateHistory_t row;
        history.setValues(row, libraryId, state, reason);
        return row;
    }
    std::vector<MMLibraryStateHistory_t> all() {
        auto [status, rowsRead] =
            rows.vectorForQuery<MMLibraryStateHistory, MMLibraryStateHistory_t>(nullptr, nullptr, nullptr);
        EXPECT_EQ(status, 0);
        return rowsRead;
    }
    MMLibraryStateHistoryDB history{logger};
};

TEST_F(StateHistory, OnlyAChangeFromTheNewestRowOfTheSameLibraryAndHostIsWritten) {
    auto row = report(4, 1);
    ASSERT_EQ(history.updateState(row), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 1) << "the first report is written";
    row = report(4, 1, 46002);
    // Same state with another reason counts as no change, so the count stays at one.
    ASSERT_EQ(history.updateState(row), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 1) << "same state, other reason";

    // The newest row of another host of the same library does not count.
    auto seen = report(4, 0);
    seen.ClientId = 9;
    // addLibraryStateHistory keeps the caller's ClientId, unlike updateState, so this seeds host 9
    // with state 0 and then state 1.
    ASSERT_EQ(history.addLibraryStateHistory(seen), 0);
    auto back = report(4, 1);
    back.ClientId = 9;
    ASSERT_EQ(history.addLibraryStateHistory(back), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("ClientId = 9"), 2);
    row = report(4, 1);
    row.ClientId = 9;  // updateState writes host 0 whatever the caller put there
    // Forced to host 0, whose newest row already has state 1, so nothing is added; the three rows
    // are host 0's first report and host 9's two.
    ASSERT_EQ(history.updateState(row), 0);
    EXPECT_EQ(row.ClientId, 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 3);

    // A, B, A within one second: the newest of equal time stamps is the last inserted.
    for (int state : {5, 6, 5}) {
        row = report(8, state);
        ASSERT_EQ(history.updateState(row), 0);
    }
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 8"), 3);
    row = report(8, 5);
    bool present = false;
    // Present, because the newest of the three tied rows is the last inserted, which has state 5.
    ASSERT_EQ(history.isRowPresent(row, present), 0);
    EXPECT_TRUE(present);

    // The daily write on its own: told present, nothing; else the row as given.
    row = report(8, 7);
    ASSERT_EQ(history.updateDailyLibraryInfo(row, true), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 8"), 3);
    ASSERT_EQ(history.updateDailyLibraryInfo(row, false), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 8 AND State = 7"), 1);
}

TEST_F(StateHistory, TheTimeIsNowInUtcToTheSecond) {
    // Even 999 ms past kNow is dropped: the stored fraction is 0.
    clock.set(std::chrono::system_clock::from_time_t(kNow) + std::chrono::milliseconds(999));
    auto row = report(4, 1);
    ASSERT_EQ(history.updateState(row), 0);
    const auto stored = all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].StateChangeTime.day, 14);
    EXPECT_EQ(stored[0].StateChangeTime.hour, 22);
    EXPECT_EQ(stored[0].StateChangeTime.second, 20);
    EXPECT_EQ(stored[0].StateChangeTime.fraction, 0u);
    char where[256];
    // The WHERE text names library, host, state and the exact time, so counting with it finds only
    // the stored row.
    history.setWhereQuery(where, sizeof where, stored[0]);
    EXPECT_STREQ(where,
                 "LibraryId = 4 AND ClientId = 0 AND State = 1 AND StateChangeTime = '2023/11/14  22:13:20.0'");
    EXPECT_EQ(countOf<MMLibraryStateHistory>(where), 1);
}

TEST_F(StateHistory, BadValuesAreRefusedWithoutTakingTheLock) {
    std::atomic<bool> held{false}, release{false};
    // Another thread takes the named state-history lock and holds it until release is set.
    std::thread holder([&] {
        MDLock lock("ZK_STATE_HISTORY_LOCK");
        ASSERT_TRUE(lock.set(5000));
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.unset();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    struct Case {
        const char* what;
        int library, client, state, reason;
    };
    const auto started = std::chrono::steady_clock::now();
    for (const Case& c : {Case{"library 0", 0, 0, 1, 0}, Case{"host -1", 4, -1, 1, 0}, Case{"state -1", 4, 0, -1, 0},
                          Case{"reason -1", 4, 0, 1, -1}}) {
        auto row = report(c.library, c.state, c.reason);
        row.ClientId = c.client;
        EXPECT_EQ(history.addLibraryStateHistory(row), -1) << c.what;
        EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT) << c.what;
    }
    // Every refusal returns in under a second while the lock is held, so the values are checked
    // before any attempt to take the lock.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    release = true;
    holder.join();
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 0);
}

TEST_F(StateHistory, TheControllersHostIsTheReportsHost) {
    const int lib = library("L1");
    const int withHost = controller(lib, 12);
    const int withoutHost = controller(lib, 13);
    // Host 12 gets an MMHost row; host 13, of the second controller, gets none.
    MMHost_t host;
    host.ClientId = 12;
    put<MMHost>(host);
    MMLibraryController_t c;
    c.LibraryControllerId = withHost;
    auto row = report(lib, 1);
    // The row is written with the controller's host, 12.
    ASSERT_EQ(history.updateStateForLibraryController(c, row), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("ClientId = 12"), 1);

    c.LibraryControllerId = withoutHost;
    row = report(lib, 2);
    // The controller whose host has no MMHost row gives MM_STATUS_ROW_NOT_FOUND, and the count
    // below shows nothing was written.
    EXPECT_EQ(history.updateStateForLibraryController(c, row), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 1);
}

TEST_F(StateHistory, TheNewestRowIsTheLastInsertedOfTheNewestSecond) {
    auto row = report(4, 0);
    row.ClientId = 3;
    EXPECT_EQ(presentStatesOfTiedHistory(history, row, &MMLibraryStateHistory_t::State,
                                         [&] { return history.updateDailyLibraryInfo(row, false); },
                                         [&](bool& present) { return history.isRowPresent(row, present); }),
              std::vector<int>{kTiedNewestState});

    // A write decides on the same row: the newest state again stores nothing, another state a row.
    const int before = countOf<MMLibraryStateHistory>("LibraryId = 4 AND ClientId = 3");
    // Writing kTiedNewestState again stores nothing and state 4 stores one row, so the count grows
    // by exactly one.
    for (const int state : {kTiedNewestState, 4}) {
        row = report(4, state);
        row.ClientId = 3;
        ASSERT_EQ(history.addLibraryStateHistory(row), 0);
    }
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 4 AND ClientId = 3"), before + 1);
}

TEST_F(StateHistory, AFailedPresenceReadWritesNothing) {
    // The open of the table fails, so the presence read fails before any insert and updateState
    // answers -1 with MM_STATUS_OPEN_FAILED.
    db::injectFailure("MMLibraryStateHistory", 1105, {.operations = db::Op::Open});
    auto row = report(4, 1);
    EXPECT_EQ(history.updateState(row), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_OPEN_FAILED);
    // Cleared before counting, since the count below must open the same table.
    db::clearInjectedFailures();
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 0);
}

// One reporter's own data-access object, as each service thread has.
int reportLibraryState(int libraryId, int state, int reason) {
    // Its own logger and data-access object, so concurrent reporters share no object.
    MMDebug log;
    MMLibraryStateHistoryDB own(log);
    MMLibraryStateHistory_t row;
    own.setValues(row, libraryId, state, reason);
    return own.updateState(row);
}

TEST_F(StateHistory, SeveralReportersAtOnceWriteOneRow) {
    // Reporters of one subject queue behind each other's transactions; on a loaded machine that
    // takes a while.
    open(/*busyTimeoutMs=*/30000);
    std::atomic<int> reason{46000};
    // Every reporter sends state 1 for library 4 with its own reason; a reason alone is no change,
    // so exactly one row results.
    EXPECT_EQ(reportAtOnce(4, [&reason] { return reportLibraryState(4, 1, ++reason); }), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 4"), 1);
    // A report made while another transaction rolls back is still written once.
    EXPECT_EQ(reportWhileAnotherRollsBack([] { return reportLibraryState(5, 2, 0); }), 0);
    EXPECT_EQ(countOf<MMLibraryStateHistory>("LibraryId = 5"), 1);
}

TEST_F(StateHistory, ProcessesReportingOneChangeWriteOneRow) {
    // Two child processes each report the same change of library 4.
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child opens its own database connection after fork.
            open(/*busyTimeoutMs=*/30000);
            MMDebug log;
            MMLibraryStateHistoryDB own(log);
            MMLibraryStateHistory_t row;
            own.setValues(row, 4, 1, 46001);
            // _exit skips atexit handlers and the test framework's teardown in the child; exit
            // code 2 marks a failed write.
            _exit(own.updateState(row) == 0 ? 0 : 2);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // The lock is shared across processes, so the second reporter sees the first one's row as the
    // newest and writes nothing more.
    EXPECT_EQ(countOf<MMLibraryStateHistory>(), 1);
}

}  // namespace
}  // namespace mmdb::test
