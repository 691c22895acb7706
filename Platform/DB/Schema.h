#pragma once

// Tables of the embedded database, made from the row model's table descriptions.
//  - Types hold as on the production server: a 32-bit column refuses a value outside its range.
//  - A serial column becomes the auto-increment row id (never reused after a delete); a declared
//    key that is not the serial column becomes the primary key or a unique constraint.
//  - Every text column compares without regard to case and trailing blanks (collation MMTEXT).
//  - Tables of database 5 go to the attached history file.

#include <string>
#include <string_view>

#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// The embedded database's CREATE TABLE statement of a table.
std::string tableDdl(const TableDesc& desc);

// Creates the table if it does not exist yet: 0 or a return code. Procedures and the cursor
// have no table and answer 0.
int createTable(const TableDesc& desc);

// Runs a statement in SQL Server's dialect, translated for the back end in force as the
// library's own texts are, outside any transaction: fixtures and the demo use it.
int executeSql(const std::string& sql);

// Makes a secondary index of a table that no row record describes, if it does not exist yet:
// 0 or a return code. (A declared table's indexes come with createTable().)
int createIndex(std::string_view table, int database, std::string_view columns);

// What the back end runs once every table of the schema exists: 0 or a return code.
int finishSchema();

// Runs a statement of the embedded database's schema (a table or view that no row record
// describes) in the form of the back end in force: the schema call makes them with it.
int executeSchemaSql(const std::string& embeddedDdl);

}  // namespace mmdb::db
