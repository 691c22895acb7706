// `mmdb schema create`: every table in the database the settings name.
#include <cstdio>
#include <string>

#include "Db/Embedded/Schema.h"
#include "tools/mmdb/Commands.h"
#include "tools/mmdb/Failures.h"
#include "tools/mmdb/SettingsDatabase.h"

namespace mmdb::tool {

// Settings are opened first so that a missing or unreadable file is reported before any schema
// work. The description is taken after opening because it names the open database.
int schemaCreate() {
    constexpr const char* kCreateCommand = "schema create";
    std::string why;
    if (!openDatabaseOfSettings(why)) return reportFailure(kCreateCommand, why);
    const std::string database = databaseDescription();
    if (const int rc = embedded::createSchema(); rc != 0)
        return reportFailure(kCreateCommand, "cannot create the schema in " + database + " " + failureCause(rc));
    // The count comes from schemaTableCount, not from the create call's answer.
    std::printf("created %d tables and views in %s\n", embedded::schemaTableCount(), database.c_str());
    return 0;
}

}  // namespace mmdb::tool
