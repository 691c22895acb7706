// Reservation and mount-path numbers drawn from the named counters.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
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

    // The draw of a restart is part of the restart: its failure is the restart's.
    seed("MPID_Counter", 1LL << 31);
    db::injectFailure("ZTCounter", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(misc.getNextMountPathId(value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(misc.getErrorCode(), 287);
}

// The lock's own text reaches the caller with status 107, whatever kept the lock from being taken.
TEST_F(Counters, ALockThatCannotBeTakenAnswersMinusOneAndNoNumber) {
    const auto file = dir / "not-a-directory";
    std::fclose(std::fopen(file.c_str(), "w"));
    struct Case {
        const char* what;
        bool filesOnly;  // the server's locks use no directory
        std::function<void(std::unique_ptr<MDLock>&)> arrange;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"a lock directory that cannot exist (below a regular file)", true,
              [&](auto&) { config::setOverride("Locks", "Directory", (file / "locks").string()); }, "not-a-directory"},
             {"the counter lock held already by this thread", false,
              [](auto& held) {
                  held = std::make_unique<MDLock>("RCID_COUNTER_LOCK");
                  ASSERT_TRUE(held->set(0)) << held->lastError();
              },
              "held already by this thread"},
         }) {
        if (c.filesOnly && onServerBackend()) continue;
        std::unique_ptr<MDLock> held;
        c.arrange(held);
        int value = 0;
        EXPECT_EQ(misc.getNextRCIDCounter(value), -1) << c.what;
        EXPECT_EQ(value, -1);
        EXPECT_EQ(misc.getErrorCode(), MM_STATUS_LOCK_FAILED);
        EXPECT_TRUE(misc.getErrorFlag());
        EXPECT_NE(std::string(misc.getLastErrorText()).find(c.text), std::string::npos)
            << c.what << ": " << misc.getLastErrorText();
        config::setOverride("Locks", "Directory", (dir / "locks").string());
    }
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

// Unlocked drawers that meet at the top of the range: the drawer that restarts the counter hands
// out 1 (no other drawer slips in between), 1 is handed out once, and no number twice. Four
// processes are released together for each round, on a counter just below the top, so that they
// race through its restart; each reports its numbers with whether the call restarted the counter
// (deleted its row).
TEST_F(Counters, UnlockedProcessesAcrossTheTopRestartAtOneInTheRestartingCall) {
    constexpr int kProcesses = 4;
    constexpr int kDraws = 5;
    constexpr int kBelowTop = 3;  // INT_MAX - 2 to INT_MAX are handed out before the restart
    constexpr int kRounds = 200;
    struct Drawn {
        int round;
        int value;
        bool restarted;
    };
    const auto counterName = [](int round, char (&name)[20]) { std::snprintf(name, sizeof name, "Top%d", round); };
    for (int round = 0; round < kRounds; ++round) {
        char name[20];
        counterName(round, name);
        seed(name, INT_MAX + 1LL - kBelowTop);
    }

    int ready[2];
    int numbers[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(numbers), 0);
    std::vector<pid_t> children;
    std::vector<int> starts;  // the write end of each drawer's start pipe
    for (int i = 0; i < kProcesses; ++i) {
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(start[1]);
            open();
            MMDebug childLogger;
            MMMiscDB childMisc(childLogger);
            for (int round = 0; round < kRounds; ++round) {
                char name[20];
                counterName(round, name);
                char byte = 0;
                if (write(ready[1], &byte, 1) != 1 || read(start[0], &byte, 1) != 1) _exit(4);
                for (int draw = 0; draw < kDraws; ++draw) {
                    db::watchStatements(true);
                    Drawn drawn{round, 0, false};
                    if (childMisc.getNextCounterNoLock(name, drawn.value) != 0) _exit(2);
                    for (const db::WatchedStatement& s : db::watchedStatements())
                        drawn.restarted |= s.object == "ZTCounter" && s.operation == db::Op::Delete;
                    if (write(numbers[1], &drawn, sizeof drawn) != sizeof drawn) _exit(3);
                }
            }
            _exit(0);
        }
        close(start[0]);
        children.push_back(child);
        starts.push_back(start[1]);
    }
    close(ready[1]);
    close(numbers[1]);
    // Each round starts once every drawer is ready for it.
    for (int round = 0; round < kRounds; ++round) {
        char byte = 0;
        for (int i = 0; i < kProcesses; ++i) ASSERT_EQ(read(ready[0], &byte, 1), 1);
        for (int start : starts) ASSERT_EQ(write(start, &byte, 1), 1);
    }
    for (int start : starts) close(start);
    close(ready[0]);

    std::vector<std::multiset<int>> rounds(kRounds);
    std::vector<int> oneByRestart(kRounds, 0);
    Drawn drawn{};
    while (read(numbers[0], &drawn, sizeof drawn) == static_cast<ssize_t>(sizeof drawn)) {
        rounds[drawn.round].insert(drawn.value);
        if (drawn.value == 1 && drawn.restarted) ++oneByRestart[drawn.round];
    }
    close(numbers[0]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::multiset<int> expected;
    for (long long n = INT_MAX + 1LL - kBelowTop; n <= INT_MAX; ++n) expected.insert(static_cast<int>(n));
    for (int n = 1; n <= kProcesses * kDraws - kBelowTop; ++n) expected.insert(n);
    int stolen = 0;
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(rounds[round], expected) << "round " << round << ": a number twice or left out";
        stolen += oneByRestart[round] == 1 ? 0 : 1;
    }
    EXPECT_EQ(stolen, 0) << "rounds in which 1 went to a drawer that did not restart the counter";
}

}  // namespace
}  // namespace mmdb::test
