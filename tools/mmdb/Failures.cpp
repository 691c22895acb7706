#include "tools/mmdb/Failures.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Db/RowModel/Catalogue.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/EvDebug.h"

namespace mmdb::tool {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// What keeps one of the embedded database's files from being opened and written, or nothing.
// SQLite writes its journal beside the file, so the folder must be writable even when the file
// exists.
std::string fileProblem(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) return "the folder " + quoted(folder) + " does not exist";
    if (!fs::is_directory(folderStatus)) return quoted(folder) + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + quoted(folder) + " cannot be written by this user (" + std::strerror(errno) + ")";
    const fs::file_status fileStatus = fs::status(file, error);
    if (!fs::exists(fileStatus)) return {};
    if (!fs::is_regular_file(fileStatus)) return "the database file " + quoted(file) + " is not a regular file";
    if (::access(file.c_str(), R_OK | W_OK) != 0)
        return "the database file " + quoted(file) + " cannot be read and written by this user (" +
               std::strerror(errno) + ")";
    return {};
}

}  // namespace

std::string databaseFilesProblem() {
    const auto files = db::currentDatabase();
    if (!files) return {};
    std::string problems;
    for (const fs::path* file : {&files->main, &files->history, &files->counters}) {
        const std::string problem = fileProblem(*file);
        if (!problem.empty() && problems.find(problem) == std::string::npos)
            problems += (problems.empty() ? "" : "; ") + problem;
    }
    return problems;
}

namespace {

// The table layer's text of the thread's last failure. Without a connection to hold one, a read
// through a binding of its own says why none can be made (the server's answer to the attempt).
std::string libraryText(int returnCode) {
    DBtable probe("mmdb", 0, nullptr);
    std::string text = probe.getErrorStr(returnCode);
    if (text != "database error " + std::to_string(returnCode)) return text;
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        const std::unique_ptr<DBtable> binding = entry.newBinding(nullptr);
        if (const int rc = getOneRow(*binding, false, -1, 0); rc != db::kOk && rc != db::kNoData)
            text = binding->getErrorStr(rc);
        break;
    }
    // The layer says so of files it could not open, too.
    if (returnCode != db::kNotOpen && text == "no database is open") text = "the database cannot be opened";
    return text;
}

}  // namespace

std::string failureCause(int returnCode) {
    std::string cause = "(return code " + std::to_string(returnCode) + "): " + libraryText(returnCode);
    if (const std::string files = databaseFilesProblem(); !files.empty()) cause += "; " + files;
    return cause;
}

int reportFailure(const char* command, const std::string& text) {
    std::fflush(stdout);  // what the command printed so far comes first
    std::fprintf(stderr, "mmdb %s: %s\n", command, text.c_str());
    // Without a log file the line above is the log's own line (standard error).
    if (!config::get("Log", "File").value_or("").empty())
        log_error(__FILE__, __LINE__, "mmdb %s: %s", command, text.c_str());
    return 1;
}

}  // namespace mmdb::tool
