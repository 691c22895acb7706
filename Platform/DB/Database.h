#pragma once

// Which database files the table layer uses. The main database (number 0) is one file; the
// history database (number 5) a second file attached to every connection, so bare table names
// resolve in either; counter rows live in a third file on connections of their own.
//
// Programs and tests name the files with openDatabase(); otherwise the first statement of the
// process reads them from the settings (section "Database": MainDB, HistoryDB, CountersDB,
// BusyTimeoutMs; the last three default to files beside the main one and 5,000 ms), once: the
// threads whose first statements come at the same time wait for that one read.
//
//   mmdb::db::openDatabase({.main = dir / "main.db"});
//   mmdb::db::createTables(descriptions);   // Schema.h

#include <filesystem>
#include <optional>
#include <string>

namespace mmdb::db {

struct DatabaseFiles {
    std::filesystem::path main;
    std::filesystem::path history;   // empty: beside main, "<stem>-history.db"
    std::filesystem::path counters;  // empty: beside main, "<stem>-counters.db"
    int busyTimeoutMs = 5000;        // how long a writer waits for another's lock (then 1012)
};

// Uses these files from now on. Each thread opens its connection on its next statement; a
// thread's existing connection is replaced then too, but never while a statement of it is
// running or a transaction is open on it (it goes at the next statement after both). Missing
// files are created.
void openDatabase(DatabaseFiles files);

// Reads the files from the settings; false when the settings name no main database.
bool openDatabaseFromSettings();

// Why the last openDatabaseFromSettings() answered false, for a program to print: a text that
// names the settings file and what is wrong with it (the file cannot be read, line 7 is no
// setting, key Databse is not one of section [Database], BusyTimeoutMs is not a number, the
// connection string gives a key twice, …), never a secret. Empty after one that succeeded.
std::string settingsError();

// The files in force, with the defaults filled in; nothing when no database was opened.
std::optional<DatabaseFiles> currentDatabase();

// Forgets the files: statements fail with kNotOpen until the next openDatabase().
void closeDatabase();

}  // namespace mmdb::db
