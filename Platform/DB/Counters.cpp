/*
 * Each function takes the calling thread's connection to the counters database and hands the work
 * to that connection's session. When no connection can be had, it returns the code that
 * forThread() set, and a null counter or lock name is passed on as an empty string.
 */
#include "Platform/DB/Counters.h"

#include <strings.h>

#include <cstdint>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::db {

// The match ignores case but needs the full length, so a prefix or a longer name does not count.
bool isCounterTable(std::string_view name) {
    constexpr std::string_view counters = "ZTCounter";
    return name.size() == counters.size() && ::strncasecmp(name.data(), counters.data(), name.size()) == 0;
}

int nextCounterValue(const char* name, long long& value) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    if (connection == nullptr) return rc;
    return connection->session().drawCounter(name ? name : "", nullptr, value);
}

bool drawsCheckNamedLocks() {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    // A missing connection answers true, so the caller still tries the draw and gets back
    // forThread()'s code.
    return connection == nullptr || connection->session().drawsCheckNamedLocks();
}

int nextCounterValueUnlessLocked(const char* name, const char* lockName, long long& value) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    if (connection == nullptr) return rc;
    // kNoData here draws nothing, and tells the caller to take the lock itself and draw.
    if (!connection->session().drawsCheckNamedLocks()) return kNoData;
    return connection->session().drawCounterUnlessLocked(name ? name : "", locks::lockKey(lockName ? lockName : ""),
                                                         value);
}

int restartCounterValue(const char* name, long long limit, long long& value) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    if (connection == nullptr) return rc;
    // This is the same draw call as nextCounterValue(), but given the address of `limit` where
    // that one passes nullptr.
    return connection->session().drawCounter(name ? name : "", &limit, value);
}

}  // namespace mmdb::db
