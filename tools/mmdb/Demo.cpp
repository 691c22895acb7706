// `mmdb demo`: a fresh database (or the empty one the settings name), every table, then each
// area's step in turn (DemoSteps.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Db/Embedded/Schema.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/Log/LogSink.h"
#include "tools/mmdb/Commands.h"
#include "tools/mmdb/DemoSteps.h"
#include "tools/mmdb/EmptyDatabase.h"
#include "tools/mmdb/Failures.h"
#include "tools/mmdb/SettingsDatabase.h"

namespace mmdb::tool {
namespace {

constexpr const char* kDemoCommand = "demo";

std::vector<DemoStep>& steps() {
    static std::vector<DemoStep> all;
    return all;
}

// Removes the demo's database directory when the demo ends.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mmdb-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The database of the walk: the one the settings name when MMDB_CONFIG is set (used or
// refused, never replaced by another), else a fresh embedded one in the scratch directory.
bool openWalkDatabase(const ScratchDirectory& scratch, std::string& why) {
    if (settingsNamed()) {
        if (!openDatabaseOfSettings(why)) return false;
        std::printf("mmdb demo: the database of the settings, %s\n\n", databaseDescription().c_str());
        return true;
    }
    db::DatabaseFiles files;
    files.main = scratch.path() / "main.db";
    db::openDatabase(files);
    std::printf("mmdb demo: a fresh database in %s\n\n", scratch.path().c_str());
    return true;
}

}  // namespace

bool registerDemoStep(DemoStep step) {
    steps().push_back(std::move(step));
    return true;
}

int demo() {
    ScratchDirectory scratch;
    if (scratch.path().empty()) return reportFailure(kDemoCommand, "cannot create a temporary directory");
    std::string why;
    if (!openWalkDatabase(scratch, why)) return reportFailure(kDemoCommand, why);
    // The steps' own log lines would bury their output: they go to the settings' log file, or
    // to one in the scratch directory.
    if (config::get("Log", "File").value_or("").empty()) log::setLogFile((scratch.path() / "mmdb.log").string());

    const std::string database = databaseDescription();
    if (const int rc = embedded::createSchema(); rc != 0)
        return reportFailure(kDemoCommand, "cannot create the schema in " + database + " " + failureCause(rc));
    std::printf("Schema: %d tables and views created.\n", embedded::schemaTableCount());
    // The walk adds rows of its own and shows the answers an empty database gives.
    const TableWithRows filled = firstTableWithRows();
    if (filled.returnCode != 0)
        return reportFailure(kDemoCommand, "cannot read table " + filled.table + " of " + database + " (return code " +
                                               std::to_string(filled.returnCode) + "): " + filled.error);
    if (!filled.table.empty())
        return reportFailure(kDemoCommand, "the database (" + database + ") is not empty: table " + filled.table +
                                               " holds rows; the demo needs a new database, or one that only "
                                               "`mmdb schema create` made");

    std::stable_sort(steps().begin(), steps().end(), [](const DemoStep& a, const DemoStep& b) { return a.rank < b.rank; });
    for (const DemoStep& step : steps()) {
        std::printf("\n%s:\n", step.title);
        const int rc = step.run();
        std::fflush(stdout);
        const std::string named = std::string("the step \"") + step.title + "\"";
        if (rc != 0) return reportFailure(kDemoCommand, named + " could not run");
        if (const std::string failure = takeEnvironmentFailure(), files = databaseFilesProblem(); !failure.empty())
            return reportFailure(kDemoCommand, named + " failed on an error of the database or the machine: " + failure +
                                                   (files.empty() ? "" : "; " + files));
    }
    std::printf("\nDone.\n");
    return 0;
}

}  // namespace mmdb::tool
