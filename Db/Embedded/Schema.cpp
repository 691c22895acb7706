#include "Db/Embedded/Schema.h"

#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Schema.h"

namespace mmdb::embedded {

namespace {

int createTables() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        if (const int rc = db::createTable(*entry.desc); rc != 0) return rc;
    }
    for (const UnownedTable& table : unownedTables())
        if (const int rc = db::executeSql(table.ddl); rc != 0) return rc;
    return 0;
}

}  // namespace

int createSchema() {
    // One transaction for the main and history files: a few hundred tables are written once,
    // not committed one by one. (The counters file has its own connection and commits per table.)
    if (const int rc = db::executeSql("BEGIN IMMEDIATE"); rc != 0) return rc;
    const int rc = createTables();
    if (rc != 0) {
        db::executeSql("ROLLBACK");
        return rc;
    }
    return db::executeSql("COMMIT");
}

int schemaTableCount() {
    int count = static_cast<int>(unownedTables().size());
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) ++count;
    return count;
}

}  // namespace mmdb::embedded
