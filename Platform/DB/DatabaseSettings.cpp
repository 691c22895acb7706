#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"

namespace mmdb::db {

bool openDatabaseFromSettings() {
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
