#pragma once

// The one place that names the back ends of the seam (Backend.h): which one opens a session of
// the database in force, and which one the settings' section [Database] chooses. The rest of
// the table layer reaches a back end only through these and the seam's interface; a further
// back end is a folder of its own beside Sqlite/ and Odbc/, and its lines in BackendFactory.cpp.

#include <memory>
#include <optional>
#include <string>

#include "Platform/DB/Backend.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"

namespace mmdb::db {

// A session of the embedded files, or of the server: null with rc set when it cannot be opened.
std::unique_ptr<BackendSession> openBackendSession(const DatabaseFiles& files, DatabaseTarget target, int& rc);
std::unique_ptr<BackendSession> openBackendSession(const ServerDatabase& server, DatabaseTarget target, int& rc);

// Why the calling thread's last session could not be opened, where its back end tells (a text
// that names the database, never a secret); empty where it does not.
const std::string& sessionOpenFailure();

// What the settings' section [Database] chooses: a server (Backend = odbc), or else the
// embedded files, whose own keys openDatabaseFromSettings() reads; and the lock time-out of
// either.
struct BackendChoice {
    std::optional<ServerDatabase> server;
    int busyTimeoutMs = 0;
};
// False with `error` set when the section cannot be used: an unknown back end, a server
// without a connection string, a setting that is refused (the text names it, never a secret).
bool readBackendChoice(BackendChoice& choice, std::string& error);

}  // namespace mmdb::db
