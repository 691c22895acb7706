#pragma once

// ODBC connection strings ("Driver={PostgreSQL Unicode};Servername=/run/db;Database=mm;…"):
// what the library shows of one, and where it adds the password it read. Attributes are
// "key=value" separated by ';'; a value in braces may hold ';' and '=', and "}}" stands for '}'.
// Keys compare without regard to case. The password keys are PWD and Password.
//
//   std::string shown = hidePassword(text);          // for log lines and error texts
//   std::string full = withPassword(text, secret);   // only for the driver; wipe it after use
//
// Pure functions; thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace mmdb::db::odbc {

// The text with the value of every password key shown as ***.
std::string hidePassword(std::string_view connectionString);

// Whether the text gives a password itself.
bool hasPassword(std::string_view connectionString);

// The text without its password keys, with PWD={password} appended ('}' doubled). The answer
// holds the secret: never log it, and wipe it (wipeSecret) once the driver has it.
std::string withPassword(std::string_view connectionString, std::string_view password);

// The value of the first attribute named `key`, braces and "}}" undone.
std::optional<std::string> attributeValue(std::string_view connectionString, std::string_view key);

// The server a failure to connect names: "server <Servername>:<Port>, database <Database>", or
// "data source <DSN>", from what the text gives; never the password.
std::string serverName(std::string_view connectionString);

// Overwrites a text that held a secret with zeros, so no copy lingers in freed memory.
void wipeSecret(std::string& text);
void wipeSecret(std::u16string& text);

}  // namespace mmdb::db::odbc
