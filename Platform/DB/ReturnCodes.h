#pragma once

// Return codes of the table layer. The data-access code tests 0, 100 and 101 and retries on
// 1012 and 1025; every other failure is a positive code that collides with none of them (and is
// never 0 or -1, since some operations answer the layer's code as their own result).

namespace mmdb::db {

inline constexpr int kOk = 0;
inline constexpr int kNoData = 100;         // no (more) rows; no row matched an update or delete
inline constexpr int kDuplicateKey = 101;   // primary key or unique constraint
inline constexpr int kLockTimeout = 1012;   // a lock wait ran out of time
inline constexpr int kDeadlock = 1025;      // a lock conflict that waiting cannot resolve

// Other database errors: kDatabaseErrorBase + SQLite's primary result code.
inline constexpr int kDatabaseErrorBase = 1100;

// Failures of the layer itself.
inline constexpr int kTextCut = 1201;          // the SQL text did not fit its buffer: never run cut
inline constexpr int kNotRegistered = 1202;    // no stand-in is registered under the procedure's name
inline constexpr int kNotOpen = 1203;          // no database has been opened
inline constexpr int kNoKeyForUpdate = 1204;   // whole-row update of a table that has no key
inline constexpr int kMisuse = 1205;           // a call out of order (fetch before open, …)
inline constexpr int kStandInFailed = 1206;    // a stand-in reported a failure of its own

// Statements the production server refuses, refused alike.
inline constexpr int kTextTooLong = 1207;      // a text longer than its column's declared width
inline constexpr int kSubqueryRows = 1208;     // a scalar sub-query gave more than one row

// Failures of the database server (the ODBC back end).
inline constexpr int kConnectionFailed = 1209; // no connection to the server, or it was lost
inline constexpr int kServerError = 1210;      // any other error of the server or its driver;
                                               // its SQLSTATE and message are in the error text

// A text that is not UTF-8, refused alike on every back end (BoundText.h).
inline constexpr int kInvalidText = 1211;

}  // namespace mmdb::db
