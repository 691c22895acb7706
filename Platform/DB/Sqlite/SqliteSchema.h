#pragma once

// The embedded database's tables, made from the row model's table descriptions.
//  - Types hold as on the production server: a 32-bit column refuses a value outside its range,
//    and a text longer than its declared width is refused (ColumnRules.h).
//  - A serial column becomes the auto-increment row id (never reused after a delete); a declared
//    key that is not the serial column becomes the primary key or a unique constraint.
//  - Every text column compares without regard to case and trailing blanks (collation MMTEXT).
//  - Tables of database 5 go to the attached history file.
//  - An integer written into a time-stamp column is read as days from 1900-01-01 (triggers).

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// The CREATE TABLE statement, then the table's secondary indexes and its triggers.
std::vector<std::string> sqliteTableDdl(const TableDesc& desc);

// CREATE INDEX IF NOT EXISTS of one secondary index (SecondaryIndex.h). A text column's index
// takes the column's collation, so it serves the comparisons the column makes.
std::string sqliteIndexDdl(std::string_view table, int database, std::string_view columns);

}  // namespace mmdb::db
