// lockUntilTransactionEnds (TransactionLock.h): the back end's lock of the transaction, taken on
// the thread's main connection, where the back end has one (TransactionLock.h says why the
// embedded database needs none). The wait is bounded by the session's lock time-out (the busy
// time-out: 1012), and a cycle with row locks is found by the server's deadlock check (1025).
#include "Platform/DB/TransactionLock.h"

#include <cstdint>
#include <span>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::db {

int lockUntilTransactionEnds(std::string_view name, std::string& error) {
    Connection* connection = Connection::current(Connection::Target::Main);
    if (connection == nullptr || !connection->inTransaction()) return kOk;
    const std::string_view sql = connection->session().transactionLockSql();
    if (sql.empty()) return kOk;
    // The key in two halves: the named locks take it whole, a key space of their own.
    const std::uint64_t key = locks::lockKey(name);
    const SqlValue halves[] = {SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key >> 32))},
                               SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key))}};
    StatementLease statement;
    int rc = connection->prepareNative(sql, std::span(halves), statement);
    if (rc == kOk) rc = connection->step(statement);
    if (rc == kNoData) rc = kServerError;
    if (rc != kOk) error = connection->lastError();
    return rc;
}

}  // namespace mmdb::db
