// Reservation numbers drawn under the counter lock by several processes of several threads at
// once, as services draw them: every number once, none skipped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {
namespace {

class CounterDraws : public MiscFixture {};

TEST_F(CounterDraws, ProcessesOfSeveralThreadsDrawEveryNumberOnceAndSkipNone) {
    constexpr int kProcesses = 4;
    constexpr int kThreads = 4;
    constexpr int kDraws = 40;
    // One pipe carries every drawn value from every child's threads to this process, as a
    // four-byte int per draw.
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The parent records the child and forks the next one; only the child falls through to
        // draw.
        if (child != 0) {
            children.push_back(child);
            continue;
        }
        // Each child calls the fixture's open() before any of its threads draws.
        open();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                MMDebug threadLogger;
                MMMiscDB drawer(threadLogger);
                for (int i = 0; i < kDraws; ++i) {
                    int value = 0;
                    // A failed draw is written as the negative of its status, so it sorts below
                    // every real number and the check below reports it.
                    if (drawer.getNextRCIDCounter(value) != 0) value = -drawer.getErrorCode();
                    // Four bytes: one write, never interleaved with another thread's.
                    if (::write(pipes[1], &value, sizeof value) != sizeof value) ::_exit(3);
                }
            });
        // _exit ends the child without running the test framework's teardown; any exit code other
        // than 0 fails the parent's status check.
        for (std::thread& thread : threads) thread.join();
        ::_exit(0);
    }
    ::close(pipes[1]);
    std::multiset<int> drawn;
    for (int value = 0; ::read(pipes[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);)
        drawn.insert(value);
    ::close(pipes[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0);
    }
    // 4 × 4 × 40 = 640 values. With none below 1, all distinct and the largest equal to 640, they
    // must be exactly 1 to 640.
    constexpr int kTotal = kProcesses * kThreads * kDraws;
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kTotal));
    EXPECT_GE(*drawn.begin(), 1) << "a draw failed with status " << -*drawn.begin();
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), drawn.size()) << "a number was handed out twice";
    EXPECT_EQ(*drawn.rbegin(), kTotal) << "a number was skipped";
}

}  // namespace
}  // namespace mmdb::test
