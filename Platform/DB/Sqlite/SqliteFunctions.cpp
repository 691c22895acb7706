#include "Platform/DB/Sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

#include "Platform/DB/FunctionRegistry.h"
#include "Platform/DB/Sqlite/SqliteFunctionQuery.h"
#include "Platform/DB/Sqlite/SqliteTableFunctions.h"

namespace mmdb::db {
namespace {

// A scalar function as one connection holds it: SQLite owns it and frees it when the function
// is made anew or the connection closes.
struct ScalarOnConnection {
    FunctionDefinitionPtr definition;
    std::optional<SqliteFunctionQuery> query;  // for an SQL body
};

// Runs a query of a function body on the connection that called it, with the arguments as ?1…?n;
// onRow sees each row. Answers an SQLite code; the connection keeps the error text.
template <class OnRow>
int runFunctionQuery(sqlite3* db, const SqliteFunctionQuery& query, int argc, sqlite3_value** argv, OnRow onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, query.sql.c_str(), static_cast<int>(query.sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindArguments(stmt, query, argc, argv);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) rc = onRow(stmt) ? SQLITE_OK : SQLITE_DONE;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* function = static_cast<const ScalarOnConnection*>(sqlite3_user_data(context));
    if (function->query) {
        sqlite3_result_null(context);
        sqlite3* db = sqlite3_context_db_handle(context);
        const int rc = runFunctionQuery(db, *function->query, argc, argv, [&](sqlite3_stmt* stmt) {
            sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
            return false;  // the first row is the answer
        });
        if (rc != SQLITE_OK) sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    std::vector<SqlValue> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(readArgument(argv[i]));
    try {
        resultValue(context, function->definition->body(arguments));
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void freeFunction(void* function) { delete static_cast<ScalarOnConnection*>(function); }

}  // namespace

void installFunctions(sqlite3* db) {
    forEachFunction([db](const std::string& name, const FunctionDefinitionPtr& definition) {
        auto function = std::make_unique<ScalarOnConnection>(ScalarOnConnection{definition, std::nullopt});
        if (!definition->body) function->query.emplace(definition->query);
        // SQLite frees it through freeFunction(), also when it cannot make the function.
        sqlite3_create_function_v2(db, name.c_str(), definition->argumentCount, SQLITE_UTF8, function.release(),
                                   callFunction, nullptr, nullptr, freeFunction);
    });
    installTableFunctions(db);
}

}  // namespace mmdb::db
