#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Log/EvDebug.h"

namespace mmdb::db {

bool openDatabaseFromSettings() {
    odbc::ServerSettings server;
    std::string error;
    if (!odbc::readServerSettings(server, error)) {
        log_error(__FILE__, __LINE__, "Database settings: %s", error.c_str());
        return false;
    }
    if (server.backend == odbc::ServerSettings::Backend::Odbc) {
        openServerDatabase({server.connectionString, server.passwordFile, server.busyTimeoutMs});
        return true;
    }
    const auto main = config::get("Database", "MainDB");
    if (!main || main->empty()) return false;
    DatabaseFiles files;
    files.main = *main;
    if (auto history = config::get("Database", "HistoryDB")) files.history = *history;
    if (auto counters = config::get("Database", "CountersDB")) files.counters = *counters;
    if (auto timeout = config::getNumber("Database", "BusyTimeoutMs")) files.busyTimeoutMs = static_cast<int>(*timeout);
    openDatabase(std::move(files));
    return true;
}

}  // namespace mmdb::db
