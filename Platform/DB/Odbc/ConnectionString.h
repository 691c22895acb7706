#pragma once

// ODBC connection strings ("Driver={PostgreSQL Unicode};Servername=/run/db;Database=mm;…"):
// what the library accepts, what it shows of one, and where it adds the password it read.
// Attributes are "key=value" separated by ';'; a value in braces may hold ';' and '=', and "}}"
// stands for '}'. Keys compare without regard to case. The password keys are PWD and Password;
// pqopt={…} passes options to the client library in its own form ("key=value key='a b'"), where
// password and sslpassword are secrets too.
//
//   std::string error;
//   if (!checkConnectionString(text, error)) return fail(error);   // the error hides secrets
//   std::string shown = hidePassword(text);          // for log lines and error texts
//   std::string full = withPassword(text, secret);   // only for the driver; wipe it after use
//
// Pure functions; thread-safe.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mmdb::db::odbc {

// The longest connection string the ODBC call takes, in UTF-16 units (its length argument is a
// 16-bit signed count), password included.
inline constexpr std::size_t kMostConnectionStringUnits = 32767;

// Whether the driver is given the text as written, with no doubt about what it uses: false, with
// `error` set (naming the key, never a secret value), for a value in braces without its closing
// '}', an attribute without '=' or without a key, a key given twice (also in another spelling:
// Server and Servername, UID and Username, PWD and Password, or an option of pqopt that stands
// for one of the driver's keys), a password in any form (PWD, Password, pqopt's password or
// sslpassword): it comes from a password file only; and a text longer than the ODBC call takes.
bool checkConnectionString(std::string_view connectionString, std::string& error);

// The number of UTF-16 units the text takes.
std::size_t utf16Length(std::string_view utf8);

// The text with the value of every password key shown as ***, pqopt's secret options included.
std::string hidePassword(std::string_view connectionString);

// Whether the text gives a password itself, in any form.
bool hasPassword(std::string_view connectionString);

// The text without its password keys, with PWD={password} appended ('}' doubled). The answer
// holds the secret: never log it, and wipe it (wipeSecret) once the driver has it.
std::string withPassword(std::string_view connectionString, std::string_view password);

// The text with the client library's options added to its pqopt (made when it has none), each
// one only where the text does not set it already, in pqopt or by a key of the driver's own that
// stands for it (KeepaliveTime for keepalives_idle). `options` is in pqopt's form
// ("keepalives=1 keepalives_idle=30"). For a text that checkConnectionString() accepts.
std::string withClientOptions(std::string_view connectionString, std::string_view options);

// The text with `key` set to `value` (a plain value, without ';'): every attribute that sets the
// same (in any spelling) is left out, and key=value appended.
std::string withAttribute(std::string_view connectionString, std::string_view key, std::string_view value);

// The value of the first attribute named `key`, braces and "}}" undone.
std::optional<std::string> attributeValue(std::string_view connectionString, std::string_view key);

// The server a failure to connect names: "server <Servername>:<Port>, database <Database>", or
// "data source <DSN>", from what the text gives; never the password.
std::string serverName(std::string_view connectionString);

// Overwrites a text that held a secret with zeros, so no copy lingers in freed memory.
void wipeSecret(std::string& text);
void wipeSecret(std::u16string& text);

}  // namespace mmdb::db::odbc
