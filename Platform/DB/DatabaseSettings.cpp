/*
 * Reads the database choice from the settings and opens it, keeping the reason for a refusal for
 * settingsError(). refusal() checks in turn that MMDB_CONFIG names a file, that the file reads,
 * that the back-end choice parses, and, for the file back end, that MainDB is given.
 * openDatabaseFromSettings() then opens either the server or the files, and lastError is shared by
 * all threads under errorMutex.
 */
#include <cstdlib>
#include <mutex>

#include "Platform/Config/Settings.h"
#include "Platform/DB/BackendFactory.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Log/EvDebug.h"

namespace mmdb::db {
namespace {

// Guards lastError, which any thread may write through noteError() or read through
// settingsError().
std::mutex errorMutex;
std::string lastError;

void noteError(std::string text) {
    const std::lock_guard lock(errorMutex);
    lastError = std::move(text);
}

// Why the settings name no usable database; empty when they do.
std::string refusal(BackendChoice& choice) {
    const char* path = std::getenv("MMDB_CONFIG");
    if (path == nullptr || *path == '\0')
        return "no settings: MMDB_CONFIG names no settings file (its [Database] section names the database)";
    if (std::string error = config::fileError(); !error.empty()) return error;
    std::string error;
    // readBackendChoice() fills `choice` (the server, the busy time-out) or sets `error`.
    if (!readBackendChoice(choice, error)) return "settings file " + std::string(path) + ": " + error;
    // A server choice needs no MainDB; only the file back end does.
    if (!choice.server) {
        const auto main = config::get("Database", "MainDB");
        if (!main || main->empty())
            return "settings file " + std::string(path) +
                   ": section [Database] names no database (MainDB, or Backend = odbc with a ConnectionString)";
    }
    return {};
}

}  // namespace

bool openDatabaseFromSettings() {
    BackendChoice choice;
    std::string error = refusal(choice);
    if (!error.empty()) {
        // Without a settings file the program opens its database itself: nothing to report.
        const char* path = std::getenv("MMDB_CONFIG");
        if (path != nullptr && *path != '\0') log_error(__FILE__, __LINE__, "Database settings: %s", error.c_str());
        noteError(std::move(error));
        return false;
    }
    // A success clears the error, so settingsError() then answers empty.
    noteError({});
    if (choice.server) {
        openServerDatabase(std::move(*choice.server));
        return true;
    }
    DatabaseFiles files;
    // refusal() has already checked that MainDB is present and not empty, so this dereference
    // holds.
    files.main = *config::get("Database", "MainDB");
    // An absent HistoryDB or CountersDB leaves the path empty, which DatabaseFiles reads as a file
    // beside the main one.
    if (auto history = config::get("Database", "HistoryDB")) files.history = *history;
    if (auto counters = config::get("Database", "CountersDB")) files.counters = *counters;
    files.busyTimeoutMs = choice.busyTimeoutMs;
    openDatabase(std::move(files));
    return true;
}

std::string settingsError() {
    const std::lock_guard lock(errorMutex);
    return lastError;
}

}  // namespace mmdb::db
