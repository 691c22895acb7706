#pragma once

// The server's errors as the table layer's return codes, by SQLSTATE, in one table:
//   23505 unique violation                      kDuplicateKey (101)
//   55P03 lock not available (lock_timeout)     kLockTimeout (1012)
//   57014 query canceled (statement_timeout)    kLockTimeout: the library never cancels a
//         statement itself, so a cancel is a time-out (or an administrator's), and the
//         callers' retry on 1012 is the right answer to both
//   40P01 deadlock, 40001 serialization failure kDeadlock (1025)
//   22001 string data right truncation          kTextTooLong (1207)
//   23514 check violation of a width check      kTextTooLong, with the layer's text naming the
//         ("width:<table>.<column>:<n>")        table and column (ColumnRules.h)
//   21000 more than one row from a sub-query    kSubqueryRows (1208)
//   22021 a byte sequence that is not UTF-8     kInvalidText (1211), as the layer refuses such a
//         (or a NUL)                            text before the server sees it (BoundText.h)
//   class 08, 57P01..57P03 (connection lost,    kConnectionFailed (1209)
//         server shutting down or starting)
//   anything else                               kServerError (1210)
//
//   ServerError error = mapServerError("23505", driverMessage, statement);
//   connection.lastError = std::move(error.text);   return error.code;
//
// Pure function; thread-safe.

#include <string>
#include <string_view>

namespace mmdb::db::odbc {

struct ServerError {
    int code;
    std::string text;  // what getErrorStr shows: the message and the statement, secrets hidden
};

// `message` is the driver's message; `statement` the SQL that failed (empty for none), shown
// through the layer's redaction so secret values never reach the text.
ServerError mapServerError(std::string_view sqlState, std::string_view message, std::string_view statement);

// The return code alone.
int returnCodeOf(std::string_view sqlState);

}  // namespace mmdb::db::odbc
