#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Config/Settings.h"
#include "Platform/Locks/CNamedMutex.h"
#include "Platform/Locks/MDLock.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
constexpr unsigned long kForever = 4294967295UL;

// One byte messages between the test and a forked child.
class Channel {
public:
    Channel() { EXPECT_EQ(::pipe(fd_), 0); }
    ~Channel() {
        ::close(fd_[0]);
        ::close(fd_[1]);
    }
    void send(char c) { EXPECT_EQ(::write(fd_[1], &c, 1), 1); }
    // The next byte, or 0 when none came within 10 s.
    char receive() {
        pollfd p{fd_[0], POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 10000) == 1 && ::read(fd_[0], &c, 1) == 1) return c;
        return 0;
    }

private:
    int fd_[2];
};

// Runs `body` in a child process that ends when the body returns.
template <class Body>
pid_t spawn(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

class NamedLocks : public ::testing::Test {
protected:
    void SetUp() override { mmdb::config::setOverride("Locks", "Directory", lockDir().string()); }
    void TearDown() override { mmdb::config::clearOverrides(); }
    std::filesystem::path lockDir() const { return dir_ / "locks"; }

    mmdb::test::TempDir dir_;
};

TEST_F(NamedLocks, AnotherProcessWaitsUntilTheHolderReleases) {
    Channel up, down;
    const pid_t child = spawn([&] {
        MDLock lock("RCID_COUNTER_LOCK");
        if (!lock.set(kForever)) return;
        up.send('L');
        down.receive();
        lock.unset();
        down.receive();  // stay alive: the release, not the exit, must free the lock
    });
    ASSERT_EQ(up.receive(), 'L');

    MDLock mine("RCID_COUNTER_LOCK");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mine.set(150));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_NE(mine.lastError().find("timed out"), std::string::npos) << mine.lastError();
    EXPECT_FALSE(mine.isSet());
    mine.unset();  // callers unset after a failed set: harmless

    MDLock other("MPID_COUNTER_LOCK");  // another name is not blocked
    EXPECT_TRUE(other.set(0));

    down.send('U');
    EXPECT_TRUE(mine.set(5000));  // taken once the holder lets go, within the wait
    EXPECT_TRUE(mine.set(0));     // already held by this object
    down.send('X');
    EXPECT_EQ(waitExit(child), 0);
}

TEST_F(NamedLocks, TheSystemReleasesTheLockOfAKilledHolder) {
    Channel up;
    const pid_t child = spawn([&] {
        CNamedMutex mutex("ZK_RM_DRV_MED_LOCK", nullptr, false);
        if (!mutex.lock(-1, false)) return;
        up.send('L');
        for (;;) ::pause();
    });
    ASSERT_EQ(up.receive(), 'L');

    CNamedMutex mine("ZK_RM_DRV_MED_LOCK", nullptr, false);
    EXPECT_FALSE(mine.lock(100, false));
    ::kill(child, SIGKILL);
    waitExit(child);
    EXPECT_TRUE(mine.lock(5000, false));
}

TEST_F(NamedLocks, TwoProcessesNeverOverlapInsideTheLock) {
    const std::string log = (dir_ / "log").string();
    constexpr int kRounds = 200;
    auto worker = [&](char id) {
        return [&, id] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            for (int i = 0; i < kRounds; ++i) {
                MDLock lock("ZK_STATE_HISTORY_LOCK");
                if (!lock.set(kForever)) ::_exit(1);
                const char begin[] = {'B', id, '\n'};
                const char end[] = {'E', id, '\n'};
                if (::write(fd, begin, 3) != 3) ::_exit(2);
                std::this_thread::yield();
                if (::write(fd, end, 3) != 3) ::_exit(2);
                lock.unset();
            }
            ::close(fd);
        };
    };
    const pid_t a = spawn(worker('a'));
    const pid_t b = spawn(worker('b'));
    EXPECT_EQ(waitExit(a), 0);
    EXPECT_EQ(waitExit(b), 0);

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u * kRounds);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        ASSERT_EQ(lines[i][0], 'B') << "line " << i;
        ASSERT_EQ(lines[i + 1], "E" + lines[i].substr(1)) << "interleaved at line " << i;
    }
}

TEST_F(NamedLocks, TwoThreadsExcludeEachOther) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto worker = [&] {
        for (int i = 0; i < 300; ++i) {
            CNamedMutex mutex("ZK_MM_DUMMY_MEDIA_LOCK", nullptr, false);
            if (!mutex.lock(-1, false)) {
                ++overlaps;
                continue;
            }
            if (inside.fetch_add(1) != 0) ++overlaps;
            std::this_thread::yield();
            inside.fetch_sub(1);
            mutex.unlock();
        }
    };
    std::thread t1(worker), t2(worker);
    t1.join();
    t2.join();
    EXPECT_EQ(overlaps.load(), 0);

    CNamedMutex held("ZK_MM_DUMMY_MEDIA_LOCK", nullptr, false);
    ASSERT_TRUE(held.lock(-1, false));
    bool taken = true;
    std::thread([&] {
        CNamedMutex other("ZK_MM_DUMMY_MEDIA_LOCK", nullptr, false);
        taken = other.lock(50, false);
    }).join();
    EXPECT_FALSE(taken);
}

TEST_F(NamedLocks, AnyNameStaysInsideTheLockDirectory) {
    const std::vector<std::string> names = {
        "../../escape", "/etc/passwd", "..", ".", "a/b", "", "x\ny", "%2E%2E", std::string(1000, '/') + "../z",
        std::string(1000, 'n'), std::string(999, 'n') + "m"};
    std::vector<std::unique_ptr<MDLock>> locks;
    for (const std::string& name : names) {
        locks.push_back(std::make_unique<MDLock>(name.c_str()));
        EXPECT_TRUE(locks.back()->set(0)) << locks.back()->lastError();
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), lockDir()) << entry.path();
            ++files;
        }
    }
    EXPECT_EQ(files, names.size()) << "two names shared a lock file";
}

}  // namespace
