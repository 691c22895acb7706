// lockUntilTransactionEnds (TransactionLock.h): the back end's lock, taken on the thread's main
// connection and held by it until its outermost transaction ends (Connection::holdUntilTransactionEnds),
// where the back end has one (TransactionLock.h says why the embedded database needs none). The wait is bounded by the session's lock time-out (the busy
// time-out: 1012), and a cycle with row locks is found by the server's deadlock check (1025).
#include "Platform/DB/TransactionLock.h"

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::db {

int lockUntilTransactionEnds(std::string_view name, std::string& error) {
    Connection* connection = Connection::current(Connection::Target::Main);
    if (connection == nullptr) return kOk;
    const int rc = connection->holdUntilTransactionEnds(locks::lockKey(name));
    if (rc != kOk) error = connection->lastError();
    return rc;
}

}  // namespace mmdb::db
