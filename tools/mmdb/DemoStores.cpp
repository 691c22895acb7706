// Demo step: the road of one request, on deduplication stores.
#include <cstdio>
#include <string>

#include "Db/Tbl/ArchCopySIDBStore.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

int storesStep() {
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);

    // Each slot takes the row's SIDBStoreId after its insert, whatever the answer; later calls
    // address the first and second stores through them.
    int ids[3] = {};
    // The third name carries an apostrophe and a percent sign. It is copied through "%s", so the
    // percent sign is copied as text and never read as a format.
    const char* names[3] = {"primary store", "offsite copy", "it's 100% archive"};
    for (int i = 0; i < 3; ++i) {
        IdxSIDBStore_t row;
        std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "%s", names[i]);
        row.ClientId = 10 + i;
        const int answer = stores.addIdxSIDBStoreRow(row, nullptr);
        ids[i] = row.SIDBStoreId;
        // The temporary string lives to the end of the full expression, so its c_str() stays valid
        // throughout the demoStep call.
        demoStep(("add store \"" + std::string(names[i]) + "\"").c_str(), answer, stores);
        std::printf("      new SIDBStoreId %d, TarrovinId %d\n", row.SIDBStoreId, row.TarrovinId);
    }

    IdxSIDBStore_t read;
    demoStep("getInfo of the second store", stores.getInfo(ids[1], read, nullptr), stores);
    std::printf("      name \"%s\", client %d\n", read.SIDBStoreName, read.ClientId);

    // The query call fills list and count, and the list goes back through DeleteList. A count of 0
    // prints no lines.
    IdxSIDBStore_t* list = nullptr;
    int count = 0;
    char order[] = "SIDBStoreName";
    demoStep("list every store, by name",
             stores.GetListForQuery(nullptr, order, list, count, nullptr, __FILE__, __LINE__), stores);
    for (int i = 0; i < count; ++i) std::printf("      %d  %s\n", list[i].SIDBStoreId, list[i].SIDBStoreName);
    stores.DeleteList(list, __FILE__, __LINE__);

    char where[4096];
    char set[4096];
    // Each buffer is given one byte less than its 4096. The same where text later serves the
    // delete.
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", ids[0]);
    // 0x100 is ORed into the existing flags, so the printed flags keep their earlier bits with
    // 0x100 added.
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d, flags = flags | %d", 1, 0x100);
    demoStep("update the first store (Status, flags)", stores.executeUpdateQuery(where, set, nullptr), stores);
    // The answer of this re-read is not shown; it only refreshes read so that the print shows
    // Status 1.
    stores.getInfo(ids[0], read, nullptr);
    std::printf("      Status %d, flags 0x%x\n", read.Status, read.flags);

    demoStep("delete the first store", stores.deleteRowForQuery(where, nullptr), stores);
    // The row was deleted just before, so this call shows the missing-row answer.
    demoStep("getInfo of the deleted store (missing row)", stores.getInfo(ids[0], read, nullptr), stores);

    // A storage-policy copy linked to a store, twice: the second insert meets the key.
    ArchCopySIDBStore_t link;
    link.CopyId = 5;
    link.SIDBStoreId = ids[1];
    link.TarrovinId = 2;
    ArchCopySIDBStore* selector = nullptr;
    int returnCode = 0;
    // returnCode receives the insert's code. The identical second insert below is the one that
    // meets the key.
    demoStep("link copy 5 to the second store", stores.baseRowInsert(selector, link, returnCode, nullptr), stores);
    demoStep("link copy 5 to the second store again (duplicate key)",
             stores.baseRowInsert(selector, link, returnCode, nullptr), stores);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 10 places the stores step before every step with a higher rank.
MMDB_DEMO_STEP(10, "Deduplication stores (IDXSIDBStoreDB)", mmdb::tool::storesStep);
