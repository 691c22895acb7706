#pragma once

// The aggregate mmdb_single_value(x) of the embedded database: the value of its one row, NULL
// when there is none, and a failure of the statement (kSubqueryRowsMessage) at a second row.
// The translator wraps the value of every scalar sub-query in it, so that a sub-query that
// gives several rows fails as on the production server instead of answering its first.

struct sqlite3;

namespace mmdb::db {

void registerSingleValue(sqlite3* db);

}  // namespace mmdb::db
