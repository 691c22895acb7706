#pragma once

// The server back end: a connection to a database server through ODBC (proven on PostgreSQL,
// whose schema and statements come from Postgres/).
//  - Writers of different threads and processes wait on row locks, not on a database-wide
//    queue; a lock wait longer than busyTimeoutMs answers 1012, a deadlock or a serialization
//    failure 1025.
//  - A statement given no transaction runs in autocommit; a statement that fails inside a
//    transaction undoes only itself (the driver's savepoint per statement), as on the
//    production server.
//  - Isolation type 4 reads committed rows: the server has no dirty reads.
//  - A lost connection fails its statement with kConnectionFailed; the thread's next statement
//    outside a transaction connects again.

#include <memory>

#include "Platform/DB/Backend.h"
#include "Platform/DB/ServerDatabase.h"

namespace mmdb::db {

// Opens a connection to the server; null with rc set (and the failure's text, which names the
// server and never a secret, in lastOpenFailure()) when it cannot.
std::unique_ptr<BackendSession> openOdbcSession(const ServerDatabase& server, DatabaseTarget target, int& rc);

// The text of the calling thread's last failure to connect.
const std::string& lastOpenFailure();

}  // namespace mmdb::db
