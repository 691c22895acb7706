#include "Db/Embedded/Schema.h"

#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"

namespace mmdb::embedded {

namespace {

int createTables() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        if (const int rc = db::createTable(*entry.desc); rc != 0) return rc;
    }
    for (const UnownedTable& table : unownedTables()) {
        if (const int rc = db::executeSchemaSql(table.ddl); rc != 0) return rc;
        for (const char* columns : table.indexes)
            if (columns != nullptr)
                if (const int rc = db::createIndex(table.name, 0, columns); rc != 0) return rc;
    }
    return 0;
}

}  // namespace

int createSchema() {
    // One transaction for the main and history tables: a few hundred tables are written once,
    // not committed one by one. (The counters have their own connection and commit per table.)
    DBtran tran;
    if (const int rc = tran.startTran(); rc != 0) return rc;
    int rc = createTables();
    // Functions with SQL bodies go where the back end keeps them (the server's database).
    if (rc == 0) rc = db::createSqlFunctions();
    if (rc == 0) rc = db::finishSchema();
    if (rc != 0) return rc;  // the transaction rolls back as it goes
    return tran.commitTran();
}

int schemaTableCount() {
    int count = static_cast<int>(unownedTables().size());
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) ++count;
    return count;
}

}  // namespace mmdb::embedded
