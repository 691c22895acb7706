// `mmdb demo`: a fresh database, every table, then each area's step in turn (DemoSteps.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Db/Embedded/Schema.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/DB/Database.h"
#include "Platform/Log/LogSink.h"
#include "tools/mmdb/Commands.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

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

}  // namespace

bool registerDemoStep(DemoStep step) {
    steps().push_back(std::move(step));
    return true;
}

void demoStep(const char* what, int answer, const MMBaseDB& object) {
    std::printf("  %-60s -> %2d", what, answer);
    if (answer != 0) std::printf("  status %d, database code %d", object.getErrorCode(), object.getDBError());
    std::printf("\n");
}

int demo() {
    ScratchDirectory scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "mmdb demo: cannot create a temporary directory\n");
        return 1;
    }
    // The database the settings name (an empty one: the walk adds its own rows), or a fresh
    // embedded one in the scratch directory.
    if (std::getenv("MMDB_CONFIG") != nullptr && db::openDatabaseFromSettings()) {
        std::printf("mmdb demo: the database of the settings, %s\n\n", databaseDescription().c_str());
    } else {
        db::DatabaseFiles files;
        files.main = scratch.path() / "main.db";
        db::openDatabase(files);
        std::printf("mmdb demo: a fresh database in %s\n\n", scratch.path().c_str());
    }
    log::setLogFile((scratch.path() / "mmdb.log").string());  // keeps the steps' output readable

    if (const int rc = embedded::createSchema(); rc != 0) {
        std::fprintf(stderr, "mmdb demo: cannot create the schema (return code %d)\n", rc);
        return 1;
    }
    std::printf("Schema: %d tables created.\n", embedded::schemaTableCount());

    std::stable_sort(steps().begin(), steps().end(), [](const DemoStep& a, const DemoStep& b) { return a.rank < b.rank; });
    for (const DemoStep& step : steps()) {
        std::printf("\n%s:\n", step.title);
        if (step.run() != 0) {
            std::printf("  (the step could not run)\n");
            return 1;
        }
    }
    std::printf("\nDone.\n");
    return 0;
}

}  // namespace mmdb::tool
