#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Locks/CNamedMutex.h"
#include "Platform/Locks/MDLock.h"
#include "Platform/Locks/NamedLock.h"
#include "tests/support/ProcessChannel.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace std::chrono_literals;
constexpr unsigned long kForever = 4294967295UL;

using mmdb::test::Channel;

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

// On a database of either back end: lock files in the test's directory, or the server's locks.
class NamedLocks : public mmdb::test::TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        mmdb::config::setOverride("Locks", "Directory", lockDir().string());
    }
    void TearDown() override {
        mmdb::config::clearOverrides();
        TestDatabase::TearDown();
    }
    std::filesystem::path lockDir() const { return dir / "locks"; }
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
    const std::string log = (dir / "log").string();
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

// The regular files under `root`.
std::set<std::filesystem::path> filesUnder(const std::filesystem::path& root) {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(entry.path());
    return files;
}

TEST_F(NamedLocks, AnyNameStaysInsideTheLockDirectory) {
    if (mmdb::test::onServerBackend()) GTEST_SKIP() << "the server's locks have no files";
    const std::vector<std::string> names = {
        "../../escape", "/etc/passwd", "..", ".", "a/b", "", "x\ny", "%2E%2E", std::string(1000, '/') + "../z",
        std::string(1000, 'n'), std::string(999, 'n') + "m"};
    const auto before = filesUnder(dir.path());
    std::vector<std::unique_ptr<MDLock>> locks;
    for (const std::string& name : names) {
        locks.push_back(std::make_unique<MDLock>(name.c_str()));
        EXPECT_TRUE(locks.back()->set(0)) << locks.back()->lastError();
    }
    std::size_t files = 0;
    for (const auto& file : filesUnder(dir.path())) {
        if (before.count(file) != 0 || !file.string().ends_with(".lock")) continue;  // the database's own files
        EXPECT_EQ(file.parent_path(), lockDir()) << file;
        ++files;
    }
    EXPECT_EQ(files, names.size()) << "two names shared a lock file";
}

TEST_F(NamedLocks, ASecondObjectOfTheHoldingThreadFailsAtOnce) {
    MDLock first("ZK_STATE_HISTORY_LOCK");
    ASSERT_TRUE(first.set(kForever)) << first.lastError();
    MDLock second("ZK_STATE_HISTORY_LOCK");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.set(kForever));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_NE(second.lastError().find("held already by this thread"), std::string::npos) << second.lastError();
    first.unset();
    EXPECT_TRUE(second.set(0)) << second.lastError();
}

// A thread that takes a lock and holds it until the object goes (a lock is held by the thread
// that took it, and given back by it).
class HoldingThread {
public:
    HoldingThread(const char* name, mmdb::locks::NamedLock::Mode mode, int waitMs)
        : thread_([this, name, mode, waitMs] {
              mmdb::locks::NamedLock lock(name);
              taken_.set_value(lock.acquire(std::chrono::milliseconds(waitMs), mode));
              release_.get_future().wait();
          }) {}
    ~HoldingThread() {
        release_.set_value();
        thread_.join();
    }
    bool taken() { return takenAnswer_.get(); }

private:
    std::promise<bool> taken_;
    std::future<bool> takenAnswer_ = taken_.get_future();
    std::promise<void> release_;
    std::thread thread_;
};

TEST_F(NamedLocks, SharedHoldersGoSideBySideWhileNoOneHoldsTheLockExclusively) {
    using Mode = mmdb::locks::NamedLock::Mode;
    {
        HoldingThread reader1("RCID_COUNTER_LOCK", Mode::Shared, 0);
        HoldingThread reader2("RCID_COUNTER_LOCK", Mode::Shared, 0);
        EXPECT_TRUE(reader1.taken());
        EXPECT_TRUE(reader2.taken()) << "a shared holder kept another out";
        EXPECT_FALSE(HoldingThread("RCID_COUNTER_LOCK", Mode::Exclusive, 100).taken());
    }
    HoldingThread writer("RCID_COUNTER_LOCK", Mode::Exclusive, 5000);
    EXPECT_TRUE(writer.taken());
    EXPECT_FALSE(HoldingThread("RCID_COUNTER_LOCK", Mode::Shared, 100).taken());
}

// Two machines that share one database: each process names the database in a settings file of
// its own, and each has a lock directory of its own. Only the server's locks reach both.
TEST_F(NamedLocks, ProcessesWithSettingsOfTheirOwnExcludeEachOtherOnTheServer) {
    if (!mmdb::test::onServerBackend()) GTEST_SKIP() << "lock files exclude the processes of one machine";
    const std::optional<mmdb::db::ServerDatabase> server = mmdb::db::currentServerDatabase();
    ASSERT_TRUE(server);
    auto settingsOf = [&](const std::string& machine) {
        const std::filesystem::path file = dir / (machine + ".ini");
        std::ofstream(file) << "[Database]\nBackend = odbc\nConnectionString = " << server->connectionString
                            << "\nPasswordFile = " << server->passwordFile.string() << "\n[Locks]\nDirectory = "
                            << (dir / machine).string() << "\n";
        return file;
    };
    // A process that reads only its settings file, as a service on its machine does.
    auto onMachine = [](const std::filesystem::path& settings, auto body) {
        return spawn([settings, body] {
            ::setenv("MMDB_CONFIG", settings.c_str(), 1);
            mmdb::config::clearOverrides();
            mmdb::config::reload();
            // The settings name the database (the parent's first statement read them already).
            if (!mmdb::db::openDatabaseFromSettings()) ::_exit(9);
            body();
        });
    };
    Channel up, down;
    const pid_t holder = onMachine(settingsOf("a"), [&] {
        MDLock lock("RCID_COUNTER_LOCK");
        if (!lock.set(kForever)) ::_exit(1);
        up.send('L');
        down.receive();
        up.send('U');  // before the release: a waiter that has the lock answers after this
        lock.unset();
        down.receive();
    });
    ASSERT_EQ(up.receive(), 'L');
    const pid_t waiter = onMachine(settingsOf("b"), [&] {
        MDLock lock("RCID_COUNTER_LOCK");
        if (lock.set(300)) ::_exit(2);  // the holder on the other machine has it
        if (lock.lastError().find("timed out") == std::string::npos) ::_exit(3);
        up.send('T');
        if (!lock.set(10000)) ::_exit(4);  // taken once the holder lets go
        up.send('W');
    });
    EXPECT_EQ(up.receive(), 'T');
    down.send('R');
    std::string order{up.receive(), up.receive()};
    EXPECT_EQ(order, "UW") << "the waiter took the lock before the holder let go";
    down.send('X');
    EXPECT_EQ(waitExit(holder), 0);
    EXPECT_EQ(waitExit(waiter), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "a" / "RCID_COUNTER_LOCK.lock")) << "the server's lock has no file";
}

// A lock directory that cannot be used fails every lock with a text that names the directory
// and the setting to change, never with a bare status.
TEST_F(NamedLocks, AnUnusableLockDirectoryIsRefusedWithATextThatNamesItAndTheSetting) {
    if (mmdb::test::onServerBackend()) GTEST_SKIP() << "the server's locks use no directory";
    std::fclose(std::fopen((dir / "file").c_str(), "w"));
    struct Case {
        const char* what;
        std::optional<std::string> configured;  // none: the default directory under TMPDIR
        std::string named;
    };
    const std::string defaultDir = (dir / ("mmdb-locks-" + std::to_string(::geteuid()))).string();
    std::fclose(std::fopen(defaultDir.c_str(), "w"));  // the default's place taken by a file
    for (const Case& c : std::vector<Case>{
             {"configured below a file", (dir / "file" / "locks").string(), (dir / "file" / "locks").string()},
             {"configured as a file", (dir / "file").string(), (dir / "file").string()},
             {"default taken by a file", std::nullopt, defaultDir},
         }) {
        if (c.configured) mmdb::config::setOverride("Locks", "Directory", *c.configured);
        else mmdb::config::clearOverride("Locks", "Directory");
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        MDLock lock("ZK_STATE_HISTORY_LOCK");
        EXPECT_FALSE(lock.set(0)) << c.what;
        ::unsetenv("TMPDIR");
        const std::string& text = lock.lastError();
        EXPECT_NE(text.find(c.named), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("Directory in section [Locks]"), std::string::npos) << c.what << ": " << text;
    }
}

// The default directory is one per user: a user who comes second is not locked out by the
// directory of the first (as root, the test runs a second user in a child).
TEST_F(NamedLocks, TheDefaultDirectoryBelongsToEachUser) {
    if (mmdb::test::onServerBackend()) GTEST_SKIP() << "the server's locks use no directory";
    mmdb::config::clearOverride("Locks", "Directory");
    const std::filesystem::path temp = dir / "tmp";
    std::filesystem::create_directory(temp);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(temp.c_str(), 01777);  // shared by every user, as the system's is
    ::setenv("TMPDIR", temp.c_str(), 1);
    MDLock mine("ZK_STATE_HISTORY_LOCK");
    EXPECT_TRUE(mine.set(0)) << mine.lastError();
    EXPECT_TRUE(std::filesystem::is_directory(temp / ("mmdb-locks-" + std::to_string(::geteuid()))));
    if (::geteuid() == 0) {
        constexpr uid_t kOtherUser = 65534;
        const pid_t other = spawn([] {
            if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(5);
            MDLock theirs("ZK_STATE_HISTORY_LOCK");
            if (!theirs.set(0)) ::_exit(6);
        });
        EXPECT_EQ(waitExit(other), 0) << "the second user could not take a lock in their own directory";
        EXPECT_TRUE(std::filesystem::is_directory(temp / ("mmdb-locks-" + std::to_string(kOtherUser))));
    }
    ::unsetenv("TMPDIR");
}

}  // namespace
