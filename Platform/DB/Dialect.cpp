#include "Platform/DB/Dialect.h"

#include <atomic>

#include "Platform/DB/Sql/SqlRedact.h"
#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/TableDirectory.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db {

namespace {
std::atomic<sql::Target> target{sql::Target::Sqlite};
}

void useDialect(sql::Target dialect) { target.store(dialect, std::memory_order_relaxed); }

SqlText toNative(std::string_view sqlServerText, const TableDesc* own) {
    const sql::TimeColumns columns{own, &findTable};
    sql::PreparedText prepared = target.load(std::memory_order_relaxed) == sql::Target::Sqlite
                                     ? sql::toSqlite(sqlServerText, columns)
                                     : sql::toPostgres(sqlServerText, columns);
    SqlText text{std::move(prepared.sql), {}};
    text.parameters.reserve(prepared.parameters.size());
    for (sql::SqlParameter& parameter : prepared.parameters)
        std::visit([&](auto&& value) { text.parameters.emplace_back(std::move(value)); }, std::move(parameter.value));
    for (const std::size_t clock : prepared.clockParameters) text.parameters[clock] = clockText();
    return text;
}

std::string redactForLog(std::string_view sqlText) { return sql::redactSecrets(sqlText); }

// The embedded database numbers every row of a table without a serial column in insertion order.
std::string newestFirstOrder(std::string_view timeColumn) {
    return std::string(timeColumn) + " DESC, rowid DESC";
}

}  // namespace mmdb::db
