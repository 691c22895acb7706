/*
 * Opens a session on the back end that matches the description given: SQLite for the embedded
 * files, ODBC for a server. It also turns the [Database] settings into a BackendChoice.
 */
#include "Platform/DB/BackendFactory.h"

#include "Platform/DB/Odbc/OdbcSession.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "Platform/DB/Sqlite/SqliteSession.h"

namespace mmdb::db {

std::unique_ptr<BackendSession> openBackendSession(const DatabaseFiles& files, DatabaseTarget target, int& rc) {
    return openSqliteSession(files, target, rc);
}

std::unique_ptr<BackendSession> openBackendSession(const ServerDatabase& server, DatabaseTarget target, int& rc) {
    return openOdbcSession(server, target, rc);
}

const std::string& sessionOpenFailure() { return lastOpenFailure(); }

bool readBackendChoice(BackendChoice& choice, std::string& error) {
    odbc::ServerSettings settings;
    if (!odbc::readServerSettings(settings, error)) return false;
    choice.busyTimeoutMs = settings.busyTimeoutMs;
    // Cleared first, so a choice reused from an earlier read keeps no server when the settings now
    // name the embedded files.
    choice.server.reset();
    if (settings.backend == odbc::ServerSettings::Backend::Odbc)
        choice.server = ServerDatabase{settings.connectionString, settings.passwordFile, settings.busyTimeoutMs,
                                       settings.answerTimeoutMs};
    return true;
}

}  // namespace mmdb::db
