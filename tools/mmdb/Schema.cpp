#include <cstdio>
#include <string>

#include "Db/Embedded/Schema.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/DB/Schema.h"
#include "tools/mmdb/Commands.h"

namespace mmdb::tool {

int schemaCreate() {
    if (!db::openDatabaseFromSettings()) {
        std::fprintf(stderr, "mmdb: no database configured: set MMDB_CONFIG to a settings file with\n"
                             "  [Database]\n  MainDB=/path/to/main.db\n"
                             "or, for a database server,\n  [Database]\n  Backend=odbc\n  ConnectionString=...\n");
        return 1;
    }
    if (const int rc = embedded::createSchema(); rc != 0) {
        std::fprintf(stderr, "mmdb: cannot create the schema (return code %d)\n", rc);
        return 1;
    }
    std::printf("created %d tables in %s\n", embedded::schemaTableCount(), databaseDescription().c_str());
    return 0;
}

std::string databaseDescription() {
    // The server (its name and database, never a password) or the main file.
    if (const auto server = db::currentServerDatabase()) return db::odbc::serverName(server->connectionString);
    const auto files = db::currentDatabase();
    return files ? files->main.string() : std::string("no database");
}

int schemaPrint() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) std::printf("%s;\n", db::tableDdl(*entry.desc).c_str());
    return 0;
}

}  // namespace mmdb::tool
