#pragma once

// The SQL text formatter behind DBsprintf and DBsizeof, with std::string entries for the
// table layer and the data-access code.
//
// It takes printf's conversions plus two of its own, %b and %8, which take a UTF-8 text
// (const char*) for use inside N'...' literals. Any text argument (%s, %b, %8, %ls) and any
// %c that lands inside a quoted literal of the format has its single quotes doubled, so a
// value with a quote stays data; a text outside quotes is a ready SQL fragment (a column
// name, an id list) and is copied unchanged. Whether a conversion is inside a literal is
// decided by the format's own characters only: each ' opens or closes a literal ('' inside
// a literal is an escaped quote and keeps it open). A null text formats as "(null)".
//
//     std::string where = mmdb::db::formatSqlv("Name = N'%b' AND Id = %d", name, id);
//
// The result is never used as a format again: % in data is only a character. %n is read
// and ignored (a format never writes to memory). A conversion this formatter does not know
// (including the ' flag) is copied as a plain '%', and scanning goes on after it.
//
// Thread-safe: no state.

#include <cstdarg>
#include <string>

namespace mmdb::db {

// Appends the formatted text to `out`. Reads the arguments from its own copy of `args`.
void appendSql(std::string& out, const char* format, va_list args);

// The formatted text. Reads the arguments from its own copy of `args`.
std::string formatSql(const char* format, va_list args);

// The formatted text of a variadic call. No printf format attribute: the compiler's
// format check rejects %b and %8, which the SQL texts use.
std::string formatSqlv(const char* format, ...);

}  // namespace mmdb::db
