#include "Platform/DB/Dialect.h"

#include "Platform/DB/Sql/SqlRedact.h"
#include "Platform/DB/Sql/SqlToSqlite.h"

namespace mmdb::db {

SqlText toNative(std::string_view sqlServerText) {
    sql::PreparedText prepared = sql::toSqlite(sqlServerText);
    SqlText text{std::move(prepared.sql), {}};
    text.parameters.reserve(prepared.parameters.size());
    for (sql::SqlParameter& parameter : prepared.parameters)
        std::visit([&](auto&& value) { text.parameters.emplace_back(std::move(value)); }, std::move(parameter.value));
    return text;
}

std::string redactForLog(std::string_view sqlText) { return sql::redactSecrets(sqlText); }

// The embedded database numbers every row of a table without a serial column in insertion order.
std::string newestFirstOrder(std::string_view timeColumn) {
    return std::string(timeColumn) + " DESC, rowid DESC";
}

}  // namespace mmdb::db
