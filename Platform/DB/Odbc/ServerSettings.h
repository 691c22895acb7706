#pragma once

// Which back end the table layer uses, and how it reaches the database server: section
// "Database" of the settings (Platform/Config/Settings.h).
//   Backend           "embedded" (the default) or "odbc"
//   ConnectionString  the ODBC connection string, without a password (one that holds a PWD or
//                     Password is refused: a password never comes from the settings file). A
//                     blank before a ';' starts a comment in the settings file: write none.
//   PasswordFile      a file whose first line is the password; refused when it is not a
//                     regular file or its mode lets group or others read it. Without it, the
//                     driver's own configuration gives the password (a DSN, the server's
//                     password file), if one is needed.
//   BusyTimeoutMs     how long a statement waits for a lock before it answers 1012 (the
//                     embedded database's setting and default)
//   AnswerTimeoutMs   how long a statement may run on the server (ServerDatabase.h)
//
//   ServerSettings settings;
//   std::string error, password;
//   if (!readServerSettings(settings, error)) return fail(error);
//   if (!settings.passwordFile.empty() && !readPasswordFile(settings.passwordFile, password, error)) …
//   connection.connect(settings.connectionString, password);
//   wipeSecret(password);                                              // ConnectionString.h
//
// Error texts name the setting or the file and what is wrong with it, never a secret.

#include <filesystem>
#include <string>

namespace mmdb::db::odbc {

struct ServerSettings {
    enum class Backend { Embedded, Odbc };
    Backend backend = Backend::Embedded;
    std::string connectionString;
    std::filesystem::path passwordFile;  // empty: none
    int busyTimeoutMs = 0;               // filled in by readServerSettings()
    int answerTimeoutMs = 0;             // filled in by readServerSettings()
};

// Reads the settings; false with `error` set when they cannot be used (an unknown back end,
// "odbc" without a connection string, a connection string with a password).
bool readServerSettings(ServerSettings& settings, std::string& error);

// Reads the password: the file's first line without its line end. False with `error` set
// when the file cannot be read, is not a regular file, may be read by group or others, or
// holds no password. The caller wipes the password once the driver has it.
bool readPasswordFile(const std::filesystem::path& file, std::string& password, std::string& error);

}  // namespace mmdb::db::odbc
