#pragma once

// A PostgreSQL server of a test's own, made by the test run's script (tests/support/postgres-server)
// in a directory of its own under /tmp and removed with the object. For tests that crash the
// server or pause one of its processes: on the run's shared server that would hold up the other
// test processes (a paused session holds up every DROP DATABASE on its server, for one).
//
//   OwnPostgresServer own;
//   ASSERT_TRUE(own.started());
//   PostgresTestServer server(own.envFile());   // its admin connection and databases

#include <string>

namespace mmdb::test {

class OwnPostgresServer {
public:
    OwnPostgresServer();
    ~OwnPostgresServer();
    OwnPostgresServer(const OwnPostgresServer&) = delete;
    OwnPostgresServer& operator=(const OwnPostgresServer&) = delete;

    bool started() const { return started_; }
    // The server's env file, as PostgresTestServer reads it.
    std::string envFile() const { return dir_ + "/env"; }
    // Stops the server at once, losing what it had not written yet, and starts it again.
    bool crash() const { return run("crash"); }

private:
    bool run(const char* command) const;

    std::string dir_;
    bool started_ = false;
};

}  // namespace mmdb::test
