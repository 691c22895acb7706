/*
 * Reads at most one row of each catalogue table in turn, through a fresh binding, and skips every
 * other kind of object. An empty table is passed over. The first row found ends the search with
 * code 0, and any other answer ends it with that code and the binding's error text. A database
 * with no rows yields an empty name.
 */
#include "tools/mmdb/EmptyDatabase.h"

#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::tool {

TableWithRows firstTableWithRows() {
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
        if (entry.desc->kind != db::ObjectKind::Table) continue;
        const std::unique_ptr<DBtable> binding = entry.newBinding(nullptr);
        binding->setTop(1);
        const int rc = getOneRow(*binding, false, -1, 0);
        if (rc == db::kNoData) continue;
        if (rc == db::kOk) return {entry.desc->name, 0, {}};
        return {entry.desc->name, rc, binding->getErrorStr(rc)};
    }
    return {};
}

}  // namespace mmdb::tool
