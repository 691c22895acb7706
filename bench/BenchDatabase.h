#pragma once

// What every benchmark pair shares: one database file, a table of stores filled through the
// library, and a raw SQLite connection to the same file with what a hand-written reader needs
// (the text collation the library's schema names, and a reader of a whole store row).

#include <sqlite3.h>

#include <string>

#include "BenchServer.h"
#include "Db/Tbl/IdxSIDBStore.h"

namespace bench {

// The file the library opens and the raw connections read.
const std::string& databaseFile();

// Opens the database through the library and gives it a fresh stores table with `rows` stores
// ("store 0", "store 1", …), their names indexed.
void resetTable(int rows);

// The same on the server (BenchServer.h), the library's connections kept from one benchmark to
// the next. The table is made once; every positive count gives the same 10,000 stores (the
// readers by key stay in the first ones), filled again only after 0 emptied the table for a pair
// that inserts, so that the pairs that only read or update a status never wait for a refill.
void resetServerTable(int rows);

// Where the library's side of a pair runs: resetTable or resetServerTable.
using ResetTable = void (*)(int rows);

// Every column of the stores table, in the record's order.
extern const char* const kColumns;

// The schema's text collation (case and trailing blanks ignored), as a hand-written client of
// the file has to register it.
void addTextCollation(sqlite3* db);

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

// What a hand-written ODBC reader does: every column bound once to the record's field (texts
// as the driver's narrow characters), each of the kRawColumns indicators in `indicators`.
constexpr int kRawColumns = 39;
void bindRawRow(SQLHSTMT stmt, IdxSIDBStore_t& row, SQLLEN* indicators);

// What a hand-written writer does: a store row's insert, prepared once, and one run of it with
// the row's name; answers whether the row went in.
sqlite3_stmt* prepareRawInsert(Raw& raw);
bool insertRaw(sqlite3_stmt* insert, const IdxSIDBStore_t& row);

}  // namespace bench
