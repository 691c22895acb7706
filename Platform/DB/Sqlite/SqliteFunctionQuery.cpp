/*
 * Backs the embedded database's SQL functions: a body is translated once to SQLite's dialect,
 * along with each placeholder's argument index; bindArguments binds a call's arguments in that
 * order; readArgument and resultValue convert between SQLite values and SqlValue.
 */
#include "Platform/DB/Sqlite/SqliteFunctionQuery.h"

#include <sqlite3.h>

#include "Platform/DB/Sql/SqlTranslator.h"
#include "Platform/DB/Sqlite/SqliteSession.h"

namespace mmdb::db {

// translateStatement fills order. order is declared before sql, so it exists when sql is
// initialised.
SqliteFunctionQuery::SqliteFunctionQuery(std::string_view registered)
    : sql(sql::translateStatement(registered, order, sql::Target::Sqlite)) {}

int bindArguments(sqlite3_stmt* stmt, const SqliteFunctionQuery& query, int argc, sqlite3_value* const* argv) {
    int rc = SQLITE_OK;
    for (std::size_t i = 0; rc == SQLITE_OK && i < query.order.size(); ++i) {
        const int argument = query.order[i];
        const int index = static_cast<int>(i) + 1;
        // An index past argc, or a missing argument, binds NULL: ?3 called with two arguments
        // gives index 2, and 2 < 2 fails.
        rc = argument < argc && argv[argument] != nullptr ? sqlite3_bind_value(stmt, index, argv[argument])
                                                          : sqlite3_bind_null(stmt, index);
    }
    return rc;
}

SqlValue readArgument(sqlite3_value* value) {
    SqlValue read;
    readSqliteValue(read, value);
    return read;
}

void resultValue(sqlite3_context* context, const SqlValue& value) {
    std::visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_result_null(context);
        else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_result_int64(context, v);
        else if constexpr (std::is_same_v<T, double>) sqlite3_result_double(context, v);
        else sqlite3_result_text(context, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }, value);
}

}  // namespace mmdb::db
