/*
 * Translates a SQL Server text into the dialect set by useDialect(), SQLite or otherwise Postgres,
 * and turns the translator's parameters into SqlText values. `target` is a process-wide atomic
 * read with relaxed order, since no other data hangs on it.
 */
#include "Platform/DB/Dialect.h"

#include <atomic>

#include "Platform/DB/Sql/SqlRedact.h"
#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/TableDirectory.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::db {

namespace {
std::atomic<sql::Target> target{sql::Target::Sqlite};
}

void useDialect(sql::Target dialect) { target.store(dialect, std::memory_order_relaxed); }

SqlText toNative(std::string_view sqlServerText, const TableDesc* own) {
    // Lets the translator find the time-stamp columns of `own` and of any table the text names,
    // through findTable.
    const sql::TimeColumns columns{own, &findTable};
    sql::PreparedText prepared = target.load(std::memory_order_relaxed) == sql::Target::Sqlite
                                     ? sql::toSqlite(sqlServerText, columns)
                                     : sql::toPostgres(sqlServerText, columns);
    SqlText text{std::move(prepared.sql), {}};
    text.parameters.reserve(prepared.parameters.size());
    for (sql::SqlParameter& parameter : prepared.parameters)
        std::visit([&](auto&& value) { text.parameters.emplace_back(std::move(value)); }, std::move(parameter.value));
    // Placeholders that stand for database functions are overwritten after the plain values are
    // moved in; `place` indexes text.parameters.
    for (const auto& [place, which] : prepared.layerValues) text.parameters[place] = layerValue(which);
    return text;
}

std::string redactForLog(std::string_view sqlText) { return sql::redactSecrets(sqlText); }

SqlValue layerValue(int which) {
    // Any other `which` draws from the time source's random generator.
    if (which == sql::kClockParameter) return clockText();
    return static_cast<std::int64_t>(timeSource().random());
}

}  // namespace mmdb::db
