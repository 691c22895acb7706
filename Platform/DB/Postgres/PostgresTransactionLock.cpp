// lockUntilTransactionEnds (Platform/DB/TransactionLock.h): the server's transaction-scoped
// advisory lock on the thread's main connection, which the server gives back when the
// transaction commits or rolls back. The wait is bounded by the session's lock time-out (the
// busy time-out: 1012), and a cycle with row locks is found by the server's deadlock check (1025).
#include <cstdint>
#include <span>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/TransactionLock.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::db {

int lockUntilTransactionEnds(std::string_view name, std::string& error) {
    Connection* connection = Connection::current(Connection::Target::Main);
    if (connection == nullptr || !connection->inTransaction()) return kOk;
    if (connection->session().dialect() != sql::Target::Postgres) return kOk;
    // The two-number form of the key: named locks use the one-number form, a key space of its own.
    const std::uint64_t key = locks::lockKey(name);
    const SqlValue halves[] = {SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key >> 32))},
                               SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key))}};
    StatementLease statement;
    int rc = connection->prepareNative("SELECT 1 FROM pg_advisory_xact_lock(CAST(? AS integer), CAST(? AS integer))",
                                       std::span(halves), statement);
    if (rc == kOk) rc = connection->step(statement);
    if (rc == kNoData) rc = kServerError;
    if (rc != kOk) error = connection->lastError();
    return rc;
}

}  // namespace mmdb::db
