#include <cstdio>

#include "Db/Embedded/Schema.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Schema.h"
#include "tools/mmdb/Commands.h"

namespace mmdb::tool {

int schemaCreate() {
    if (!db::openDatabaseFromSettings()) {
        std::fprintf(stderr, "mmdb: no database configured: set MMDB_CONFIG to a settings file with\n"
                             "  [Database]\n  MainDB=/path/to/main.db\n");
        return 1;
    }
    if (const int rc = embedded::createSchema(); rc != 0) {
        std::fprintf(stderr, "mmdb: cannot create the schema (return code %d)\n", rc);
        return 1;
    }
    std::printf("created %d tables in %s\n", embedded::schemaTableCount(), db::currentDatabase()->main.c_str());
    return 0;
}

int schemaPrint() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) std::printf("%s;\n", db::tableDdl(*entry.desc).c_str());
    return 0;
}

}  // namespace mmdb::tool
