#include "tests/support/ServerTestDatabase.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "Db/Embedded/Schema.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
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

// The catalogue's mark: another after a test means it made or dropped a table.
constexpr std::string_view kSchemaMark = "SELECT count(*)::text || '/' || max(oid::bigint)::text FROM pg_class";

// Puts a database copied from the (empty) template back as it was made: the sessions left on it
// end, the tables ever written to (their files are no longer empty) are emptied and the sequences
// that were drawn from restart.
constexpr std::string_view kReset =
    "DO $$ DECLARE names text; seq text; BEGIN "
    "PERFORM pg_terminate_backend(pid) FROM pg_stat_activity "
    "WHERE datname = current_database() AND pid <> pg_backend_pid(); "
    "SELECT string_agg(oid::regclass::text, ', ') INTO names FROM pg_class "
    "WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace AND pg_relation_size(oid) > 0; "
    "IF names IS NOT NULL THEN EXECUTE 'TRUNCATE ' || names; END IF; "
    "FOR seq IN SELECT format('%I.%I', schemaname, sequencename) FROM pg_sequences WHERE last_value IS NOT NULL "
    "LOOP EXECUTE 'ALTER SEQUENCE ' || seq || ' RESTART'; END LOOP; END $$";

// The database this process's tests run on. Made from the template for the first test and put
// back for each next one, which costs a fraction of copying the template again (a copy waits for
// a checkpoint of the whole server); a test that changed the schema gets a fresh copy instead.
class ProcessDatabase {
public:
    ~ProcessDatabase() {
        // Not in a forked child: the database is its parent's.
        if (!name_.empty() && ::getpid() == owner_) dropQuietly();
    }

    const std::string& take(PostgresTestServer& server, const std::string& schema) {
        if (!name_.empty() && !putBack()) dropQuietly();
        if (name_.empty()) {
            name_ = server.createDatabase(schema);
            owner_ = ::getpid();
            resetter_ = std::make_unique<OdbcConnection>(server.connectionString(name_));
            mark_ = resetter_->queryText(kSchemaMark);
        }
        return name_;
    }

private:
    bool putBack() {
        try {
            resetter_->execute(kReset);
            return resetter_->queryText(kSchemaMark) == mark_;
        } catch (const std::exception&) {
            return false;  // its session was ended by the test: a fresh copy
        }
    }

    void dropQuietly() {
        resetter_.reset();
        try {
            PostgresTestServer::shared().dropDatabase(name_);
        } catch (const std::exception&) {
        }
        name_.clear();
    }

    std::string name_;
    pid_t owner_ = 0;
    std::string mark_;
    std::unique_ptr<OdbcConnection> resetter_;
};

}  // namespace

bool onServerBackend() { return std::getenv("MMDB_TEST_POSTGRESQL_ENV") != nullptr; }

std::string openFreshServerDatabase(int busyTimeoutMs) {
    try {
        PostgresTestServer& server = PostgresTestServer::shared();
        static const std::string schema = schemaTemplate(server);
        static ProcessDatabase database;  // after the server: it goes first at exit
        const std::string& name = database.take(server, schema);
        db::openServerDatabase({server.connectionString(name), server.passwordFile(), busyTimeoutMs});
        return name;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "no server database: " << e.what();
        return {};
    }
}

void releaseServerDatabase() { closeThreadConnections(); }

std::string freshServerConnectionString() {
    PostgresTestServer& server = PostgresTestServer::shared();
    return server.connectionString(server.createDatabase());
}

std::string serverPasswordFile() { return PostgresTestServer::shared().passwordFile().string(); }

std::string prepareOnServer(const std::string& database, const std::string& sql) {
    static std::string connectedTo;
    static std::unique_ptr<OdbcConnection> connection;
    try {
        if (connectedTo != database) {
            connection.reset();
            connection = std::make_unique<OdbcConnection>(PostgresTestServer::shared().connectionString(database));
            connectedTo = database;
        }
        // The parameters as the server numbers them; a `?` inside a literal is a token of its own.
        std::string numbered;
        int parameter = 0;
        for (const db::sql::Token& token : db::sql::tokenize(sql))
            numbered += token.kind == db::sql::TokenKind::Parameter ? "$" + std::to_string(++parameter)
                                                                    : std::string(token.text);
        connection->execute("PREPARE mmdb_check AS " + numbered);
        connection->execute("DEALLOCATE mmdb_check");
        return "";
    } catch (const std::exception& e) {
        // A refused statement leaves the connection usable (autocommit); a lost one is made anew.
        if (!connection || connection->lost()) {
            connection.reset();
            connectedTo.clear();
        }
        return e.what();
    }
}

void endServerSessions(const std::string& database) {
    // Each call waits until its session is gone (at most 10 s), so the test's next statement
    // meets the ended session.
    PostgresTestServer::shared().runAdminSql("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                             "WHERE datname = '" + database + "' AND pid <> pg_backend_pid()");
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
