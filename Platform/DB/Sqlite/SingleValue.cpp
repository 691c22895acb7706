/*
 * Implements the SQLite aggregate mmdb_single_value: step copies the first row's value into a
 * State held in SQLite's zero-initialised aggregate context, and fails the statement at a second
 * row; finish hands the copy back, or NULL when no row came.
 */
#include "Platform/DB/Sqlite/SingleValue.h"

#include <sqlite3.h>

#include "Platform/DB/ColumnRules.h"

namespace mmdb::db {
namespace {

struct State {
    sqlite3_value* value;  // the first row's value, owned
    bool seen;
};

void step(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* state = static_cast<State*>(sqlite3_aggregate_context(context, sizeof(State)));
    if (state == nullptr) return sqlite3_result_error_nomem(context);
    if (state->seen)
        return sqlite3_result_error(context, kSubqueryRowsMessage.data(), static_cast<int>(kSubqueryRowsMessage.size()));
    state->seen = true;
    // Copied because an argument lives only for this call; finish frees it.
    state->value = sqlite3_value_dup(arguments[0]);
}

void finish(sqlite3_context* context) {
    // Size 0 gives null when step never ran, that is, when there were no rows.
    auto* state = static_cast<State*>(sqlite3_aggregate_context(context, 0));
    if (state == nullptr || state->value == nullptr) return sqlite3_result_null(context);
    sqlite3_result_value(context, state->value);
    sqlite3_value_free(state->value);
}

}  // namespace

void registerSingleValue(sqlite3* db) {
    sqlite3_create_function_v2(db, "mmdb_single_value", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               step, finish, nullptr);
}

}  // namespace mmdb::db
