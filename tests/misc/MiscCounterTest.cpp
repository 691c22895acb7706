// Reservation and mount-path numbers drawn from the named counters.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include "Db/Tbl/ZTCounter.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Locks/MDLock.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {
namespace {

class Counters : public MiscFixture {
protected:
    // Puts a counter at a chosen next value, as if it had been drawn that far.
    void seed(const char* name, long long next) {
        ZTCounter row(nullptr);
        std::snprintf(row.getDataPtr()->name, sizeof row.getDataPtr()->name, "%s", name);
        row.getDataPtr()->next_h = static_cast<int>(static_cast<unsigned long long>(next) >> 32);
        row.getDataPtr()->next_l = static_cast<int>(static_cast<unsigned int>(next & 0xFFFFFFFF));
        ASSERT_EQ(row.rowInsert(true), 0);
    }
    int draw(const char* name) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%s", name);
        int value = 0;
        EXPECT_EQ(misc.getNextCounterNoLock(counter, value), 0) << misc.getErrorCode();
        return value;
    }
};

TEST_F(Counters, EachCounterCountsFromOneOnItsOwn) {
    int value = 0;
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(misc.getNextRCIDCounter(value), 0);
        EXPECT_EQ(value, expected);
    }
    ASSERT_EQ(misc.getNextMountPathId(value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(draw("RCID_Counter"), 4);
}

TEST_F(Counters, ADrawSurvivesTheCallersRollback) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    int value = 0;
    ASSERT_EQ(misc.getNextMountPathId(value), 0);
    EXPECT_EQ(value, 1);
    tran.rollbackTran();
    ASSERT_EQ(misc.getNextMountPathId(value), 0);
    EXPECT_EQ(value, 2);
}

// Numbers stay within 1 to 2,147,483,647: a counter restarts once it leaves that range.
TEST_F(Counters, RestartsWhenTheValueLeavesTheSigned32BitRange) {
    struct Case {
        const char* name;
        long long next;
        std::vector<int> numbers;
    };
    for (const Case& c : std::vector<Case>{
             {"AtTheTop", INT_MAX, {INT_MAX, 1, 2}},
             {"PastTheTop", 1LL + INT_MAX, {1, 2}},
             {"Past32Bits", (1LL << 32) + 5, {1, 2}},
             {"FarBeyond", (7LL << 32) | 0xFFFFFFF0LL, {1}},
         }) {
        seed(c.name, c.next);
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.numbers.size(); ++i) drawn.push_back(draw(c.name));
        EXPECT_EQ(drawn, c.numbers) << c.name;
    }
}

TEST_F(Counters, AFailedRestartAnswersMinusOneAndNoNumber) {
    seed("RCID_Counter", 1LL << 32);
    db::injectFailure("ZTCounter", 1105, {.operations = db::Op::Delete});
    int value = 0;
    EXPECT_EQ(misc.getNextRCIDCounter(value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(misc.getErrorCode(), 287);
    EXPECT_EQ(misc.getDBError(), 1105);
    // The counter is still outside the range and restarts on the next draw.
    ASSERT_EQ(misc.getNextRCIDCounter(value), 0);
    EXPECT_EQ(value, 1);
}

TEST_F(Counters, AFailedDrawAnswersMinusOneAndNoNumber) {
    db::injectFailure("ZTCounter", 1105, {.operations = db::Op::Update});
    int value = 0;
    EXPECT_EQ(misc.getNextMountPathId(value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(misc.getErrorCode(), 289);
    EXPECT_EQ(misc.getDBError(), 1105);

    // The restarted counter's draw is checked as well.
    seed("MPID_Counter", 1LL << 31);
    db::injectFailure("ZTCounter", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(misc.getNextMountPathId(value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(misc.getErrorCode(), 289);
}

TEST_F(Counters, ALockThatCannotBeTakenAnswersMinusOneAndNoNumber) {
    // A lock directory that cannot exist (below a regular file).
    const auto file = dir / "not-a-directory";
    std::fclose(std::fopen(file.c_str(), "w"));
    config::setOverride("Locks", "Directory", (file / "locks").string());
    int value = 0;
    EXPECT_EQ(misc.getNextRCIDCounter(value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_LOCK_FAILED);
    EXPECT_TRUE(misc.getErrorFlag());
}

TEST_F(Counters, TheLockedDrawWaitsForTheCounterLock) {
    MDLock held("RCID_COUNTER_LOCK");
    ASSERT_TRUE(held.set(1000));
    int value = 0;
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        MMDebug threadLogger;
        MMMiscDB threadMisc(threadLogger);
        EXPECT_EQ(threadMisc.getNextRCIDCounter(value), 0);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);  // still waiting for the lock
    held.unset();
    drawer.join();
    EXPECT_EQ(value, 1);
}

TEST_F(Counters, TheLockHolderDrawsWhileTheWaiterHoldsTheMainWriteLock) {
    // The waiter holds the main database's write lock while it waits for the counter lock; the
    // holder's draw must not need that write lock, or the two would wait on each other.
    MDLock held("RCID_COUNTER_LOCK");
    ASSERT_TRUE(held.set(1000));
    std::atomic<bool> writing{false};
    int waiterValue = 0;
    std::thread waiter([&] {
        MMDebug threadLogger;
        MMMiscDB threadMisc(threadLogger);
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        writing = true;
        EXPECT_EQ(threadMisc.getNextRCIDCounter(waiterValue), 0);
        EXPECT_EQ(tran.commitTran(false), 0);
    });
    while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(draw("RCID_Counter"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    held.unset();
    waiter.join();
    EXPECT_EQ(waiterValue, 2);
}

TEST_F(Counters, TwoProcessesNeverGetTheSameNumberEvenAcrossARestart) {
    // Close to the top, so that both processes meet the restart while they draw.
    seed("RCID_Counter", INT_MAX - 150LL);
    constexpr int kDraws = 300;
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        open();
        MMDebug childLogger;
        MMMiscDB childMisc(childLogger);
        int ok = 0;
        for (int i = 0; i < kDraws; ++i) {
            int value = 0;
            if (childMisc.getNextRCIDCounter(value) != 0) break;
            if (write(pipes[1], &value, sizeof value) != sizeof value) _exit(3);
            ++ok;
        }
        _exit(ok == kDraws ? 0 : 2);
    }
    close(pipes[1]);
    std::multiset<int> all;
    for (int i = 0; i < kDraws; ++i) {
        int value = 0;
        ASSERT_EQ(misc.getNextRCIDCounter(value), 0);
        all.insert(value);
    }
    int value = 0;
    while (read(pipes[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) all.insert(value);
    close(pipes[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(all.size(), 2u * kDraws);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size()) << "a number was handed out twice";
    EXPECT_GE(*all.begin(), 1);
}

}  // namespace
}  // namespace mmdb::test
