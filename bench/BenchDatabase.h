#pragma once

// What every benchmark pair shares: one database file, a table of stores filled through the
// library, and a raw SQLite connection to the same file with what a hand-written reader needs
// (the text collation the library's schema names, and a reader of a whole store row).

#include <sqlite3.h>

#include <string>

#include "Db/Tbl/IdxSIDBStore.h"

namespace bench {

// The file the library opens and the raw connections read.
const std::string& databaseFile();

// Opens the database through the library and gives it a fresh stores table with `rows` stores
// ("store 0", "store 1", …), their names indexed.
void resetTable(int rows);

// Every column of the stores table, in the record's order.
extern const char* const kColumns;

// Raw SQLite on the same file, as a user would set it up without the library.
struct Raw {
    sqlite3* db = nullptr;
    Raw();
    ~Raw();
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    sqlite3_stmt* prepare(const std::string& sql);
};

// What a hand-written reader does with a row: every column into the record.
void readRaw(sqlite3_stmt* stmt, IdxSIDBStore_t& row);

// What a hand-written writer does: a store row's insert, prepared once, and one run of it with
// the row's name; answers whether the row went in.
sqlite3_stmt* prepareRawInsert(Raw& raw);
bool insertRaw(sqlite3_stmt* insert, const IdxSIDBStore_t& row);

}  // namespace bench
