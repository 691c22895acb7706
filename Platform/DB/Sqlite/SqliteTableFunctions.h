#pragma once

// The stand-in registry's table functions (FunctionRegistry.h) on an embedded connection: an
// eponymous virtual table per function and connection. The table has the function's columns
// followed by one hidden column per argument; SQLite hands the arguments of "name(a, b, …)" to
// the table's filter as equality constraints on the hidden columns.

struct sqlite3;

namespace mmdb::db {

// Creates the table functions that the connection lacks, or whose definition changed.
void installTableFunctions(sqlite3* db);

}  // namespace mmdb::db
