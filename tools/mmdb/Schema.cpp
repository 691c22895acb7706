#include <cstdio>

#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Schema.h"
#include "tools/mmdb/Commands.h"

namespace mmdb::tool {

int createAllTables() {
    int created = 0;
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        if (const int rc = db::createTable(*entry.desc); rc != 0) {
            std::fprintf(stderr, "mmdb: cannot create table %s (return code %d)\n", entry.desc->name, rc);
            return -1;
        }
        ++created;
    }
    return created;
}

int schemaCreate() {
    if (!db::openDatabaseFromSettings()) {
        std::fprintf(stderr, "mmdb: no database configured: set MMDB_CONFIG to a settings file with\n"
                             "  [Database]\n  MainDB=/path/to/main.db\n");
        return 1;
    }
    const int created = createAllTables();
    if (created < 0) return 1;
    std::printf("created %d tables in %s\n", created, db::currentDatabase()->main.c_str());
    return 0;
}

int schemaPrint() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) std::printf("%s;\n", db::tableDdl(*entry.desc).c_str());
    return 0;
}

}  // namespace mmdb::tool
