#pragma once

// The whole schema of the embedded database in one call: every declared table (Db/Tbl,
// HistoryDB/Tbl) and the tables that no data-access class owns but the system's SQL texts read
// (UnownedTables.h). Idempotent: tables that exist are left as they are. Answers 0 or the
// table layer's return code of the first table that could not be made.
//
//   mmdb::db::openDatabase({.main = "/var/lib/mmdb/main.db"});
//   if (mmdb::embedded::createSchema() != 0) …

namespace mmdb::embedded {

int createSchema();

// How many tables createSchema() makes (declared and unowned).
int schemaTableCount();

}  // namespace mmdb::embedded
