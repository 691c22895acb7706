#pragma once

// The database the tool works on: the one the settings file named by MMDB_CONFIG names, and,
// when it cannot be used, why.
//
//   std::string why;
//   if (!openDatabaseOfSettings(why)) return reportFailure("schema create", why);   // Failures.h

#include <string>

namespace mmdb::tool {

// Whether MMDB_CONFIG names a settings file (set and not empty).
bool settingsNamed();

// Opens the database the settings name. False, with `why` set, when they name none or cannot
// be used: `why` names the settings file and what is wrong with it.
bool openDatabaseOfSettings(std::string& why);

// The open database as the tool names it: the server and database (never a password), or the
// main file.
std::string databaseDescription();

}  // namespace mmdb::tool
