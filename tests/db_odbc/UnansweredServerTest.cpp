// A server that does not answer, or is full, costs a call bounded time: a connection attempt
// gives up after its login time-out, and attempts on a full server wait between them within the
// caller's busy time-out.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DB/Backend.h"
#include "Platform/DB/Odbc/OdbcSession.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Util/TimeSource.h"
#include "tests/db_odbc/TestServer.h"
#include "tests/support/OwnPostgresServer.h"
#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

using db::kConnectionFailed;
using db::kOk;
using db::odbc::OdbcConnection;

// A server socket whose server is paused: the system takes the connection and the client's
// first message, and nothing ever answers.
class SilentServer {
public:
    explicit SilentServer(const TempDir& dir) : dir_(dir.path().string()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = dir_ + "/.s.PGSQL.5999";
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 8) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return bound_; }
    std::string connectionString() const {
        return "Driver={PostgreSQL Unicode};Servername=" + dir_ + ";Port=5999;Database=paused;Username=mm";
    }

private:
    std::string dir_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST(UnansweredServer, AConnectionAttemptGivesUpAfterItsLoginTimeOut) {
    TempDir dir;
    SilentServer server(dir);
    ASSERT_TRUE(server.listening()) << std::strerror(errno);
    OdbcConnection connection;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.connect(server.connectionString(), "s3cret", 2), kConnectionFailed);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_NE(connection.lastError().find("database paused"), std::string::npos) << connection.lastError();
    EXPECT_EQ(connection.lastError().find("s3cret"), std::string::npos) << connection.lastError();
}

// The server's process for this session paused (SIGSTOP), as a hung server: its host still
// takes what the client sends, so only the library's own limit ends the wait. On a server of the
// suite's own: a paused session holds up every DROP DATABASE of the other test processes.
class PausedServer : public ServerTest {
protected:
    static void SetUpTestSuite() {
        if (onServerBackend()) own_ = new OwnPostgresServer;
    }
    static void TearDownTestSuite() {
        delete own_;
        own_ = nullptr;
    }
    void SetUp() override {
        if (own_ == nullptr) GTEST_SKIP() << "pauses a server of its own, made as the test run's is";
        ASSERT_TRUE(own_->started());
        target_ = PostgresTestServer(own_->envFile()).connectionString("postgres");
        ASSERT_EQ(db.connect(target_), kOk) << db.lastError();
    }

    static OwnPostgresServer* own_;
    std::string target_;
};
OwnPostgresServer* PausedServer::own_ = nullptr;

TEST_F(PausedServer, AStatementItDoesNotAnswerEndsAfterTheAnswerTimeOut) {
    const auto backend = static_cast<pid_t>(std::stol(queryText("SELECT pg_backend_pid()")));
    if (::kill(backend, SIGSTOP) != 0) GTEST_SKIP() << "cannot pause the server's process: " << std::strerror(errno);
    db.setAnswerTimeout(std::chrono::milliseconds(1500));
    const auto start = std::chrono::steady_clock::now();
    const int rc = db.execute("SELECT 1");
    const auto took = std::chrono::steady_clock::now() - start;
    ::kill(backend, SIGCONT);
    EXPECT_EQ(rc, kConnectionFailed);
    EXPECT_TRUE(db.lost());
    EXPECT_NE(db.lastError().find("the server did not answer within 1500 ms"), std::string::npos) << db.lastError();
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(6));
}

TEST_F(PausedServer, LeavingItWithAnOpenTransactionEndsAfterTheAnswerTimeOut) {
    const auto backend = static_cast<pid_t>(std::stol(queryText("SELECT pg_backend_pid()")));
    ASSERT_EQ(db.setAutocommit(false), kOk);
    run({"SELECT 1"});
    if (::kill(backend, SIGSTOP) != 0) GTEST_SKIP() << "cannot pause the server's process: " << std::strerror(errno);
    db.setAnswerTimeout(std::chrono::milliseconds(1000));
    const auto start = std::chrono::steady_clock::now();
    db.disconnect();  // rolls the transaction back first
    const auto took = std::chrono::steady_clock::now() - start;
    ::kill(backend, SIGCONT);
    EXPECT_FALSE(db.connected());
    EXPECT_LT(took, std::chrono::seconds(5));
}

// Each of two connections made at the same time has its own socket watched (over a Unix socket,
// where no port tells them apart). The statement's wait is bounded here too, so that a connection
// left unwatched fails the test instead of holding it.
TEST_F(PausedServer, ConnectionsMadeAtOnceAreEachWatched) {
    OdbcConnection first, second;
    int firstRc = -1, secondRc = -1;
    {
        std::thread a([&] { firstRc = first.connect(target_); });
        std::thread b([&] { secondRc = second.connect(target_); });
        a.join();
        b.join();
    }
    ASSERT_EQ(firstRc, kOk) << first.lastError();
    ASSERT_EQ(secondRc, kOk) << second.lastError();
    for (OdbcConnection* connection : {&first, &second}) {
        db::odbc::OdbcStatement query(*connection);
        std::int64_t pid = 0;
        bool null = true;
        ASSERT_EQ(query.prepare("SELECT pg_backend_pid()"), kOk);
        ASSERT_EQ(query.execute(), kOk);
        ASSERT_EQ(query.fetch(), kOk);
        ASSERT_EQ(query.readInt(1, pid, null), kOk);
        query.closeCursor();
        const auto backend = static_cast<pid_t>(pid);
        if (::kill(backend, SIGSTOP) != 0) GTEST_SKIP() << "cannot pause the server's process: " << std::strerror(errno);
        connection->setAnswerTimeout(std::chrono::milliseconds(1000));
        auto answer = std::async(std::launch::async, [connection] { return connection->execute("SELECT 1"); });
        const bool inTime = answer.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
        ::kill(backend, SIGCONT);
        EXPECT_TRUE(inTime) << "the connection was not watched";
        EXPECT_EQ(answer.get(), kConnectionFailed);
    }
}

// A clock that moves only by the waits, which it records; `onWait` runs at each.
class RecordedWaits final : public TimeSource {
public:
    RecordedWaits() { setTimeSource(this); }
    ~RecordedWaits() override { setTimeSource(nullptr); }
    std::chrono::system_clock::time_point now() override { return now_; }
    void sleep(std::chrono::milliseconds duration) override {
        waits.push_back(duration);
        now_ += duration;
        if (onWait) onWait(waits.size());
    }
    int random() override { return 0; }

    std::vector<std::chrono::milliseconds> waits;
    std::function<void(std::size_t)> onWait;

private:
    std::chrono::system_clock::time_point now_{};
};

// A database that takes one connection at a time, with that one connection held.
class FullServer : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        run({"CREATE DATABASE " + name_ + " CONNECTION LIMIT 1"});
        target_ = withoutAttribute(testConnectionString(), "Database") + ";Database=" + name_;
        ASSERT_EQ(holder_.connect(target_), kOk) << holder_.lastError();
    }
    void TearDown() override {
        holder_.disconnect();
        if (!name_.empty()) db.execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }

    std::unique_ptr<db::BackendSession> open(int busyTimeoutMs, int& rc) {
        return db::openOdbcSession({.connectionString = target_, .passwordFile = {}, .busyTimeoutMs = busyTimeoutMs},
                                   db::DatabaseTarget::Main, rc);
    }

    std::string name_ = "mmdb_full_" + std::to_string(::getpid());
    std::string target_;
    OdbcConnection holder_;
};

TEST_F(FullServer, AttemptsWaitLongerEachTimeAndStopWithinTheBusyTimeOut) {
    RecordedWaits time;
    int rc = kOk;
    EXPECT_EQ(open(1000, rc), nullptr);
    EXPECT_EQ(rc, kConnectionFailed);
    EXPECT_NE(db::lastOpenFailure().find("too many connections"), std::string::npos) << db::lastOpenFailure();
    ASSERT_GE(time.waits.size(), 3u);
    std::chrono::milliseconds total{0};
    for (std::size_t i = 0; i < time.waits.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(time.waits[i], time.waits[i - 1]) << i;
        }
        total += time.waits[i];
    }
    EXPECT_GT(time.waits.back(), time.waits.front());
    EXPECT_LE(total, std::chrono::milliseconds(1000));
}

TEST_F(FullServer, AStatementLongerThanTheAnswerTimeOutIsCancelledByTheServer) {
    holder_.disconnect();
    int rc = kOk;
    const auto session = db::openOdbcSession(
        {.connectionString = target_, .passwordFile = {}, .busyTimeoutMs = 500, .answerTimeoutMs = 1000},
        db::DatabaseTarget::Main, rc);
    ASSERT_NE(session, nullptr) << db::lastOpenFailure();
    EXPECT_EQ(session->command("SELECT pg_sleep(3)"), db::kLockTimeout);
    EXPECT_EQ(session->command("SELECT 1"), kOk) << "the session goes on";
}

TEST_F(FullServer, AConnectionFreedMeanwhileIsTaken) {
    RecordedWaits time;
    time.onWait = [&](std::size_t count) {
        if (count == 2) holder_.disconnect();
        // From then on the waits take real time too, for the server to see the session end.
        if (count >= 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    int rc = kOk;
    const auto session = open(5000, rc);
    EXPECT_EQ(rc, kOk) << db::lastOpenFailure();
    EXPECT_NE(session, nullptr);
    EXPECT_GE(time.waits.size(), 2u);
    EXPECT_LE(time.waits.size(), 5u);
}

}  // namespace
}  // namespace mmdb::test
