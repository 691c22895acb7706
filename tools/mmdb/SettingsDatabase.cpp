#include "tools/mmdb/SettingsDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "Platform/DB/ServerDatabase.h"

namespace mmdb::tool {
namespace {

constexpr const char* kNoSettings =
    "no database configured: set MMDB_CONFIG to a settings file with\n"
    "  [Database]\n  MainDB=/path/to/main.db\n"
    "or, for a database server,\n  [Database]\n  Backend=odbc\n  ConnectionString=...";

// What keeps the settings file from being read at all, or nothing.
std::string unreadableFile(const char* file) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular ? std::string() : "is not a regular file";
}

}  // namespace

bool settingsNamed() {
    const char* file = std::getenv("MMDB_CONFIG");
    return file != nullptr && *file != '\0';
}

bool openDatabaseOfSettings(std::string& why) {
    if (!settingsNamed()) {
        why = kNoSettings;
        return false;
    }
    const std::string file = std::getenv("MMDB_CONFIG");
    const std::string named = "settings file " + file + ": ";
    if (const std::string problem = unreadableFile(file.c_str()); !problem.empty()) {
        why = named + problem;
        return false;
    }
    // The reader's own fault: the line and what is wrong with it.
    if (const std::string problem = config::fileError(); !problem.empty()) {
        why = problem;
        return false;
    }
    db::odbc::ServerSettings server;
    std::string error;
    if (!db::odbc::readServerSettings(server, error)) {
        why = named + error;
        return false;
    }
    // A misspelt section or key leaves the file naming no database: say what is missing.
    if (server.backend == db::odbc::ServerSettings::Backend::Embedded &&
        config::get("Database", "MainDB").value_or("").empty()) {
        why = named + "names no database: section [Database] sets no MainDB (nor Backend=odbc with a ConnectionString)";
        return false;
    }
    if (!db::openDatabaseFromSettings()) {
        const std::string reason = db::settingsError();
        why = reason.empty() ? named + "names no database that can be opened" : reason;
        return false;
    }
    return true;
}

std::string databaseDescription() {
    // The server (its name and database, never a password) or the main file.
    if (const auto server = db::currentServerDatabase()) return db::odbc::serverName(server->connectionString);
    const auto files = db::currentDatabase();
    return files ? files->main.string() : std::string("no database");
}

}  // namespace mmdb::tool
