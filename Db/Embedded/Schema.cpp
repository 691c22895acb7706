#include "Db/Embedded/Schema.h"

#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/Schema.h"

namespace mmdb::embedded {

int createSchema() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        if (const int rc = db::createTable(*entry.desc); rc != 0) return rc;
    }
    for (const UnownedTable& table : unownedTables())
        if (const int rc = db::executeSql(table.ddl); rc != 0) return rc;
    return 0;
}

int schemaTableCount() {
    int count = static_cast<int>(unownedTables().size());
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) ++count;
    return count;
}

}  // namespace mmdb::embedded
