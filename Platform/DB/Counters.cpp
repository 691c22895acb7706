#include "Platform/DB/Counters.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdint>

#include "Platform/DB/Connection.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::db {

bool isCounterTable(std::string_view name) {
    constexpr std::string_view counters = "ZTCounter";
    return name.size() == counters.size() && ::strncasecmp(name.data(), counters.data(), name.size()) == 0;
}

int nextCounterValue(const char* name, long long& value) {
    int rc = kOk;
    Connection* connection = Connection::forThread(Connection::Target::Counters, rc);
    if (connection == nullptr) return rc;
    const std::string counter = name ? name : "";

    // The write lock is taken first, so two drawers never read the same value.
    if ((rc = connection->executeNative(SqlText{"BEGIN IMMEDIATE", {}}, nullptr)) != kOk) return rc;
    std::int64_t current = 1;
    bool exists = false;
    {
        StatementLease read;
        rc = connection->prepareNative(SqlText{"SELECT next_h, next_l FROM ZTCounter WHERE name = ?", {counter}}, read);
        if (rc == kOk) rc = connection->step(read);
        if (rc == kOk) {
            exists = true;
            const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(sqlite3_column_int(read.get(), 0)));
            const auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(sqlite3_column_int(read.get(), 1)));
            current = static_cast<std::int64_t>((high << 32) | low);
        } else if (rc == kNoData) {
            rc = kOk;
        }
    }
    if (rc == kOk) {
        const auto next = static_cast<std::uint64_t>(current + 1);
        const SqlValue high = std::int64_t{static_cast<std::int32_t>(next >> 32)};
        const SqlValue low = std::int64_t{static_cast<std::int32_t>(next & 0xFFFFFFFFu)};
        rc = exists ? connection->executeNative(
                          SqlText{"UPDATE ZTCounter SET next_h = ?, next_l = ? WHERE name = ?", {high, low, counter}}, nullptr)
                    : connection->executeNative(
                          SqlText{"INSERT INTO ZTCounter (name, next_h, next_l) VALUES (?, ?, ?)", {counter, high, low}},
                          nullptr);
    }
    if (rc != kOk) {
        connection->executeNative(SqlText{"ROLLBACK", {}}, nullptr);
        return rc;
    }
    if ((rc = connection->executeNative(SqlText{"COMMIT", {}}, nullptr)) != kOk) {
        connection->executeNative(SqlText{"ROLLBACK", {}}, nullptr);
        return rc;
    }
    value = current;
    return kOk;
}

}  // namespace mmdb::db
