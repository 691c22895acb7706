#pragma once

// The stand-in registry's SQL functions (FunctionRegistry.h) on an embedded connection: a
// scalar function as an application-defined function of SQLite, a table function as an
// eponymous virtual table. A function with a C++ body runs it; one with an SQL body runs its
// query on the connection that called it, translated to SQLite's dialect.

struct sqlite3;

namespace mmdb::db {

// Makes every function of the registry on the connection; called again once the registry has
// changed, it makes the scalar ones anew and the table functions that the connection lacks or
// whose definition changed.
void installFunctions(sqlite3* db);

}  // namespace mmdb::db
