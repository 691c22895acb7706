#pragma once

// A database server as the table layer's database, reached through ODBC (the embedded files of
// Database.h are the default). Every thread opens its connection to the server on its next
// statement, as it does for the files.
//
//   mmdb::db::openServerDatabase({.connectionString = "Driver={PostgreSQL Unicode};Servername=db1;"
//                                                     "Database=mmdb;Username=mm",
//                                 .passwordFile = "/etc/mmdb/password"});
//   mmdb::embedded::createSchema();   // Db/Embedded/Schema.h: every table, on the server
//
// The settings name a server with `[Database] Backend = odbc` (openDatabaseFromSettings()).

#include <filesystem>
#include <optional>
#include <string>

namespace mmdb::db {

struct ServerDatabase {
    // An ODBC connection string (a DSN or the driver's keywords), without a password.
    std::string connectionString;
    // A file whose first line is the password; it must be readable by its owner alone. Empty:
    // the driver's own configuration gives one, if one is needed.
    std::filesystem::path passwordFile;
    int busyTimeoutMs = 5000;  // how long a statement waits for a row lock (then 1012)
    // How long a statement may run: the server cancels it then (1012); a server that does not
    // answer at all (paused, hung) has the connection ended 2 s later (1209). 0: no limit.
    int answerTimeoutMs = 120000;
};

// Uses the server from now on, in place of any database opened before.
void openServerDatabase(ServerDatabase server);

// The server in force; nothing when the embedded database, or none, is open.
std::optional<ServerDatabase> currentServerDatabase();

}  // namespace mmdb::db
