#include "tests/support/ServerTestDatabase.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Db/Embedded/Schema.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/support/PostgresTestServer.h"

namespace mmdb::test {
namespace {

// Ends the calling thread's connections, so that nothing stays open on a database to be copied
// or dropped.
void closeThreadConnections() {
    db::closeDatabase();
    int rc = 0;
    db::Connection::forThread(db::Connection::Target::Main, rc);
    db::Connection::forThread(db::Connection::Target::Counters, rc);
}

// The schema's template on the server: made by the first test process of the run (under a
// lock on a file beside the server), found by the others.
std::string schemaTemplate(PostgresTestServer& server) {
    const std::filesystem::path envFile = std::getenv("MMDB_TEST_POSTGRESQL_ENV");
    const std::filesystem::path ready = envFile.parent_path() / "schema-template";
    const std::string lockPath = (envFile.parent_path() / "schema-template.lock").string();
    const int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockPath);
    std::string name;
    if (std::ifstream known(ready); known) std::getline(known, name);
    if (name.empty()) {
        name = server.createDatabase();
        db::openServerDatabase({server.connectionString(name), server.passwordFile(), 5000});
        const int rc = embedded::createSchema();
        closeThreadConnections();
        if (rc != 0) {
            ::close(lock);
            throw std::runtime_error("the schema call answered " + std::to_string(rc) + " on the server");
        }
        std::ofstream(ready) << name << '\n';
    }
    ::close(lock);  // releases the lock
    return name;
}

}  // namespace

bool onServerBackend() { return std::getenv("MMDB_TEST_POSTGRESQL_ENV") != nullptr; }

std::string openFreshServerDatabase(int busyTimeoutMs) {
    try {
        PostgresTestServer& server = PostgresTestServer::shared();
        static const std::string schema = schemaTemplate(server);
        const std::string name = server.createDatabase(schema);
        db::openServerDatabase({server.connectionString(name), server.passwordFile(), busyTimeoutMs});
        return name;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "no server database: " << e.what();
        return {};
    }
}

std::string freshServerConnectionString() {
    PostgresTestServer& server = PostgresTestServer::shared();
    return server.connectionString(server.createDatabase());
}

void endServerSessions(const std::string& database) {
    PostgresTestServer::shared().runAdminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                             database + "' AND pid <> pg_backend_pid()");
}

void reopenServerDatabase(const std::string& name, int busyTimeoutMs) {
    PostgresTestServer& server = PostgresTestServer::shared();
    db::openServerDatabase({server.connectionString(name), server.passwordFile(), busyTimeoutMs});
}

void dropServerDatabase(const std::string& name) {
    closeThreadConnections();
    if (name.empty()) return;
    try {
        PostgresTestServer::shared().dropDatabase(name);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop " << name << ": " << e.what();
    }
}

}  // namespace mmdb::test
