/*
 * Reads section Database of the settings into a ServerSettings and reads the password file.
 * readServerSettings starts from the defaults of DatabaseFiles and ServerDatabase, then overrides
 * the two time-outs and takes the password file and connection string as written. It picks the
 * back end without regard to case, and finally refuses a connection string that holds a password,
 * fails its check, or is missing for "odbc". readPasswordFile opens first and then checks the open
 * descriptor, reads one block and keeps its first line, then wipes its buffer. Each failure goes
 * through refuse(), which sets the text and answers false in one expression.
 */
#include "Platform/DB/Odbc/ServerSettings.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/Odbc/ConnectionString.h"

namespace mmdb::db::odbc {
namespace {

// Only one read of at most this many bytes is made, so the password is the first line found within
// them.
constexpr std::size_t kMostPasswordFileBytes = 4096;

// Lets a check set the error and give the false answer in a single return or assignment.
bool refuse(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// A time-out setting of section Database, when it is set: a whole number of milliseconds.
bool readMilliseconds(const char* key, int& value, std::string& error) {
    const auto text = config::get("Database", key);
    // An absent key is not an error: the value keeps the default the caller put there.
    if (!text) return true;
    const auto number = config::getNumber("Database", key);
    // A set key must read as a number from 0 to INT_MAX; otherwise the error quotes the text
    // exactly as written.
    if (!number || static_cast<std::int64_t>(*number) < 0 || *number > INT_MAX)
        return refuse(error, "setting Database/" + std::string(key) + ": \"" + *text +
                                 "\" is no number of milliseconds (0 to " + std::to_string(INT_MAX) + ")");
    value = static_cast<int>(*number);
    return true;
}

}  // namespace

bool readServerSettings(ServerSettings& settings, std::string& error) {
    // The struct is reset first, so nothing from an earlier read survives; the time-out defaults
    // come from default-constructed settings records of the two back ends.
    settings = ServerSettings{};
    settings.busyTimeoutMs = DatabaseFiles{}.busyTimeoutMs;
    settings.answerTimeoutMs = ServerDatabase{}.answerTimeoutMs;
    if (!readMilliseconds("BusyTimeoutMs", settings.busyTimeoutMs, error) ||
        !readMilliseconds("AnswerTimeoutMs", settings.answerTimeoutMs, error))
        return false;
    if (auto file = config::get("Database", "PasswordFile")) settings.passwordFile = *file;
    if (auto text = config::get("Database", "ConnectionString")) settings.connectionString = *text;

    // Without a Backend key the back end is embedded; "ODBC" or "Odbc" select odbc just as "odbc"
    // does.
    const std::string backend = config::get("Database", "Backend").value_or("embedded");
    if (strcasecmp(backend.c_str(), "odbc") == 0) settings.backend = ServerSettings::Backend::Odbc;
    else if (strcasecmp(backend.c_str(), "embedded") != 0)
        return refuse(error, "setting Database/Backend: \"" + backend + "\" is neither \"embedded\" nor \"odbc\"");

    // The password test runs before the general check, and its message shows the string only with
    // the password hidden.
    if (hasPassword(settings.connectionString))
        return refuse(error, "setting Database/ConnectionString holds a password (" +
                                 hidePassword(settings.connectionString) +
                                 "): name a PasswordFile, or let the driver's configuration give it");
    if (std::string why; !checkConnectionString(settings.connectionString, why))
        return refuse(error, "setting Database/ConnectionString is refused: " + why);
    // An empty connection string passes for the embedded back end.
    if (settings.backend == ServerSettings::Backend::Odbc && settings.connectionString.empty())
        return refuse(error, "setting Database/ConnectionString is missing: the back end \"odbc\" needs it");
    return true;
}

bool readPasswordFile(const std::filesystem::path& file, std::string& password, std::string& error) {
    const std::string name = "password file " + file.string();
    // Opened before it is examined, so the file examined is the one read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(error, name + ": cannot be opened (" + std::strerror(errno) + ")");
    struct stat status {};
    bool usable = ::fstat(fd, &status) == 0;
    // Each test runs only if the earlier ones passed, so `error` holds the first failure.
    if (!usable) error = name + ": cannot be examined (" + std::strerror(errno) + ")";
    else if (!S_ISREG(status.st_mode)) usable = refuse(error, name + ": is not a regular file");
    else if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        usable = refuse(error, name + ": group or other users may read it (mode " + mode + "); make it 0600");
    }
    std::string content(kMostPasswordFileBytes, '\0');
    ssize_t length = 0;
    if (usable) {
        // A single read call is made, and a short read keeps only what it returned.
        length = ::read(fd, content.data(), content.size());
        if (length < 0) usable = refuse(error, name + ": cannot be read (" + std::strerror(errno) + ")");
    }
    ::close(fd);
    if (usable) {
        const std::string_view read(content.data(), static_cast<std::size_t>(length));
        // The line ends at the first CR or LF, so "secret\r\n" gives "secret"; without a line end
        // the whole read is the password.
        const std::string_view line = read.substr(0, read.find_first_of("\r\n"));
        if (line.empty()) usable = refuse(error, name + ": holds no password on its first line");
        else password.assign(line);
    }
    // The buffer is grown to its full capacity before wipeSecret sees it, so the call covers every
    // byte the buffer holds, not just the bytes that were read.
    content.resize(content.capacity());
    wipeSecret(content);
    // The descriptor was closed on every path after a successful open.
    return usable;
}

}  // namespace mmdb::db::odbc
