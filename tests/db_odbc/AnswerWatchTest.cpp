// The answer watch ends a call that outlasts its limit by shutting the watched socket down, never
// a call that answers in time, and a forked child never shuts its parent's socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Platform/DB/Odbc/AnswerWatch.h"

namespace mmdb::test {
namespace {

using db::odbc::AnswerWatch;
using namespace std::chrono_literals;

// Two connected ends; the watch owns a descriptor of its own of the first, as a connection's does.
class WatchedPair : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        watch_.start(::dup(ends_[0]));
    }
    void TearDown() override {
        watch_.stop();
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    // A blocking read of one byte on the watched end, as a client library waits for its answer.
    ssize_t awaitAnswer() {
        char byte = 0;
        return ::recv(ends_[0], &byte, 1, 0);
    }
    bool answer() {
        const char byte = 'a';
        return ::send(ends_[1], &byte, 1, MSG_NOSIGNAL) == 1;
    }

    int ends_[2] = {-1, -1};
    AnswerWatch watch_;
};

TEST_F(WatchedPair, ACallWithNoAnswerPastItsLimitIsEndedAndMarkedLate) {
    watch_.setLimit(300ms);
    const auto start = std::chrono::steady_clock::now();
    ssize_t read = -1;
    {
        const AnswerWatch::Call call(watch_);
        read = awaitAnswer();
        EXPECT_TRUE(watch_.late());
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(read, 0) << "the socket was shut down";
    EXPECT_TRUE(watch_.late());
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 10s);
}

TEST_F(WatchedPair, CallsThatAnswerInTimeAreNeverCut) {
    watch_.setLimit(5s);
    // Each answer comes while the watch looks over the calls a few times.
    for (int i = 0; i < 4; ++i) {
        std::thread server([this] {
            std::this_thread::sleep_for(3 * AnswerWatch::kTick);
            answer();
        });
        ssize_t read = -1;
        {
            const AnswerWatch::Call call(watch_);
            read = awaitAnswer();
        }
        server.join();
        EXPECT_EQ(read, 1) << i;
        EXPECT_FALSE(watch_.late()) << i;
    }
}

TEST_F(WatchedPair, NoLimitMeansNoWatch) {
    watch_.setLimit(0ms);
    std::thread server([this] {
        std::this_thread::sleep_for(2 * AnswerWatch::kTick + 100ms);
        answer();
    });
    {
        const AnswerWatch::Call call(watch_);
        EXPECT_EQ(awaitAnswer(), 1);
    }
    server.join();
    EXPECT_FALSE(watch_.late());
}

// The child inherits the watch (and the socket) but watches nothing: its late call ends nothing
// of the parent's, whose socket still carries answers afterwards.
TEST_F(WatchedPair, AForkedChildNeverShutsItsParentsSocket) {
    watch_.setLimit(100ms);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            const AnswerWatch::Call call(watch_);
            std::this_thread::sleep_for(100ms + 3 * AnswerWatch::kTick);
        }
        watch_.stop();  // closes the child's own descriptor only
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(answer());
    const AnswerWatch::Call call(watch_);
    EXPECT_EQ(awaitAnswer(), 1) << "the parent's socket is whole";
    EXPECT_FALSE(watch_.late());
}

}  // namespace
}  // namespace mmdb::test
