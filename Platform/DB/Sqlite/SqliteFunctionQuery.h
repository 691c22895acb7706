#pragma once

// What the embedded database's SQL functions share: a function body's query in SQLite's
// dialect, its arguments bound to it, and a value handed back to SQLite.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/SqlValue.h"

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace mmdb::db {

// A function's query in SQLite's dialect, translated once from the text registered.
struct SqliteFunctionQuery {
    explicit SqliteFunctionQuery(std::string_view registered);
    std::vector<int> order;  // for each `?` of sql, the argument it takes
    std::string sql;
};

// Binds the query's parameters to the arguments they name (NULL for one not given); answers an
// SQLite code.
int bindArguments(sqlite3_stmt* stmt, const SqliteFunctionQuery& query, int argc, sqlite3_value* const* argv);

// An argument SQLite gives, or a column of the row a statement stands on.
SqlValue readArgument(sqlite3_value* value);

// Hands `value` back as the function's result.
void resultValue(sqlite3_context* context, const SqlValue& value);

}  // namespace mmdb::db
