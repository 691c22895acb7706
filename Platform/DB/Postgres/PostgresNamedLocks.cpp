// Named locks on a PostgreSQL server (Platform/Locks/ServerLocks.h): advisory locks of the
// server keyed by the lock name's 64-bit key (exclusive, or shared), so they hold across every
// machine that shares the database. Advisory locks belong to the database, so two databases of
// one server do not exclude each other.
//
// Which session holds them: the calling thread's counters session, at session level.
//  - It never runs a transaction (draws are single statements), so a lock wait that times out
//    undoes nothing of the caller's, and a lock is not given back by a commit or a rollback.
//  - It is connected before the wait begins, so no holder makes the others wait through its
//    handshake, and a draw under a counter lock runs on the session that holds the lock.
//  - The server releases the locks of a session that ends, so a holder that dies, or whose
//    connection is lost or replaced, holds nothing any more.
//  - A forked child takes its locks on a session of its own (its thread's connections are its
//    own, Connection.h): the parent's session, and the locks it holds, stay the parent's.
// Lock order: the database's rows first, then named locks. A holder that waits for a row the
// waiter has locked answers 1012 after the busy time-out, as on the embedded database; a cycle of
// named locks alone is found by the server's deadlock check and fails the take.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/DB/BackendFactory.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::db {
namespace {

class PostgresNamedLocks final : public locks::ServerLockService {
    using Clock = std::chrono::steady_clock;

public:
    Answer take(std::uint64_t key, std::string_view name, std::optional<std::chrono::milliseconds> timeout,
                bool shared, std::string& error, int& databaseCode) override {
        int rc = kOk;
        Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
        if (connection == nullptr) {
            if (!currentServerDatabase()) return Answer::Files;
            error = "cannot take lock " + std::string(name) + ": " + sessionOpenFailure();
            databaseCode = rc;
            return Answer::Failed;
        }
        if (connection->session().dialect() != sql::Target::Postgres) return Answer::Files;

        const std::optional<Clock::time_point> deadline =
            timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
        for (;;) {
            bool taken = false;
            rc = tryLock(*connection, key, shared, taken);
            if (rc == kOk && taken) return Answer::Taken;
            if (rc == kOk) {
                const auto left = deadline ? std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now())
                                           : std::chrono::milliseconds(0);
                if (deadline && left.count() <= 0) {
                    error = "timed out after " + std::to_string(timeout->count()) + " ms waiting for lock " +
                            std::string(name);
                    return Answer::Failed;
                }
                rc = waitForLock(*connection, key, shared, left);
                if (rc == kOk) return Answer::Taken;
            }
            // A wait cut short by the server's time-out (or a cancel) goes on until the caller's
            // own time-out has passed; anything else fails the take.
            if (rc != kLockTimeout) {
                error = "cannot take lock " + std::string(name) + " on the database server (" + std::to_string(rc) +
                        "): " + connection->lastError();
                databaseCode = rc;
                return Answer::Failed;
            }
        }
    }

    void giveBack(std::uint64_t key, bool shared) override {
        int rc = kOk;
        // A session replaced since the take holds nothing: the server released its locks.
        if (Connection* connection = Connection::forThread(Connection::Target::Counters, rc))
            connection->session().command(std::string("SELECT pg_advisory_unlock") + (shared ? "_shared(" : "(") +
                                          keyText(key) + ")");
    }

private:
    static std::string keyText(std::uint64_t key) { return std::to_string(static_cast<std::int64_t>(key)); }

    // Takes the lock if it is free, without waiting.
    static int tryLock(Connection& connection, std::uint64_t key, bool shared, bool& taken) {
        const SqlValue parameter{static_cast<std::int64_t>(key)};
        StatementLease statement;
        int rc = connection.prepareNative(shared ? "SELECT CASE WHEN pg_try_advisory_lock_shared(?) THEN 1 ELSE 0 END"
                                                 : "SELECT CASE WHEN pg_try_advisory_lock(?) THEN 1 ELSE 0 END",
                                          std::span(&parameter, 1), statement);
        if (rc == kOk) rc = connection.step(statement);
        if (rc == kOk) taken = statement->columnInteger(0) == 1;
        return rc == kNoData ? kServerError : rc;
    }

    // Waits for the lock at most `left` (0: without limit). The wait's time-out is the session's
    // only for the block's transaction (set_config local): whether the lock is taken or the wait
    // fails, the session keeps its busy time-out, and a wait costs one round trip.
    static int waitForLock(Connection& connection, std::uint64_t key, bool shared, std::chrono::milliseconds left) {
        return connection.session().command("DO $$BEGIN PERFORM set_config('lock_timeout', '" +
                                            std::to_string(left.count()) + "', true); PERFORM pg_advisory_lock" +
                                            (shared ? "_shared(" : "(") + keyText(key) + "); END$$");
    }
};

// Registered while the library is loaded.
PostgresNamedLocks postgresNamedLocks;
struct PostgresNamedLocksRegistration {
    PostgresNamedLocksRegistration() { locks::registerServerLockService(&postgresNamedLocks); }
    ~PostgresNamedLocksRegistration() { locks::registerServerLockService(nullptr); }
} postgresNamedLocksRegistration;

}  // namespace
}  // namespace mmdb::db
