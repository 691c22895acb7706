// Demo step: partitions of a deduplication store, their DDB backup, resync and usage history.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBUsageHistoryDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Xml/AppMessages.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Writes the supporting rows in SQL, adds a two-partition dedup store, lists the host's partitions
// to back up, records two snapshot backups, marks stores for resync while catching its events,
// then adds two usage samples and lists them.
int dedupPartitionsStep() {
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IDXSIDBSubStoreDB partitions(logger);
    // 41 is also the ClientId in the MMHost and IdxAccessPath rows written below, so those rows
    // and the partitions refer to one host.
    constexpr int kHost = 41;

    // A host, an installation domain and a copy with automatic reconstruction.
    db::executeSql("INSERT INTO MMHost (ClientId, Attribute, MmHostSoftState, MmHostEnabled) VALUES (41, 0, 1, 1)");
    // The NOT EXISTS guard skips the insert when a row with id 2 is already present, so running it
    // never duplicates that id.
    db::executeSql("INSERT INTO APP_Tarrovin (id, number, qwGUID) SELECT 2, 1, 'QW-DEMO-GUID' "
                   "WHERE NOT EXISTS (SELECT 1 FROM APP_Tarrovin WHERE id = 2)");
    db::executeSql("INSERT INTO archGroupCopy (id, dedupeFlags) VALUES (4100, 33554432)");
    // The two access paths 4100 and 4101 are the ones the partitions take as 4100 + i.
    db::executeSql("INSERT INTO IdxAccessPath (IdxAccessPathId, ClientId, Path) VALUES (4100, 41, '/ddb/part1'), "
                   "(4101, 41, '/ddb/part2')");

    IdxSIDBStore_t store;
    std::snprintf(store.SIDBStoreName, sizeof store.SIDBStoreName, "demo dedup store");
    store.SubStoreCount = 2;
    store.Version = 2;
    int storeId = 0;
    demoStep("add a store with two partitions", stores.addIdxSIDBStore(store, storeId, nullptr), stores);
    // The store id is known only after the add, so this link between copy 4100 and the store is
    // written after it.
    db::executeSql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (4100, " +
                   std::to_string(storeId) + ", 2, 4)");
    std::vector<int> ids;
    for (int i = 0; i < 2; ++i) {
        IdxSIDBSubStore_t part;
        part.SIDBStoreId = storeId;
        part.tarrovinId = 2;
        part.ClientId = kHost;
        part.IdxAccessPathId = 4100 + i;
        int id = 0;
        // ids keeps the partitions in order: ids[0] is partition 1 and ids[1] is partition 2; the
        // add's result is not checked.
        partitions.addIdxSIDBSubStore(part, id, nullptr);
        ids.push_back(id);
    }

    IdxSIDBSubStore_t* list = nullptr;
    int count = 0;
    demoStep("partitions the host backs up", partitions.getSIDBSubStoresToBackupOnMA(kHost, 700, list, count, nullptr),
             partitions);
    for (int i = 0; i < count; ++i) std::printf("      partition %d of store %d\n", list[i].SubStoreId, list[i].SIDBStoreId);
    partitions.DeleteList(list, __FILE__, __LINE__);

    App::GenericEntityNode node;
    // The entity list pairs partition 1's id with a log sequence text; its serialized XML goes
    // with both snapshot records.
    node.entities().push_back({ids[0], "LSN-000123"});
    std::string xml;
    node.serialize(xml, false);
    demoStep("record a snapshot backup (job 700)", partitions.setLastSnapTimeForSubStores(ids, 2, 1700000000, 700, nullptr, xml),
             partitions);
    // Partition 2's status is changed between the two snapshot records, which is the case the next
    // title calls corrupt.
    partitions.updateSubStoreStatus(1, {ids[1]}, nullptr);
    demoStep("record the next snapshot with partition 2 corrupt (846)",
             partitions.setLastSnapTimeForSubStores(ids, 2, 1700003600, 701, nullptr, xml), partitions);
    IdxSIDBSubStoreBackupInfo_t previous;
    demoStep("history of partition 1", partitions.getPreviousDDBBackupInfo(storeId, ids[0], previous, nullptr),
             partitions);
    std::printf("      job %d at %d, path %s, sequence %s\n", previous.LastSnapJobId, previous.LastSnapTime,
                previous.SIDBSnapPath, previous.SnapLogSequence);

    auto collector = std::make_shared<EventCollector>();
    // The collector is installed only around MarkStoresForResync, so its list holds that call's
    // events alone, and the earlier sink comes back right after.
    auto before = events::installEventSink(collector);
    int marked = 0;
    demoStep("mark stores for resync", stores.MarkStoresForResync(&marked), stores);
    events::installEventSink(before);
    std::printf("      %d store(s) marked", marked);
    for (const auto& event : collector->events) std::printf("; event 0x%08X: %s", event.messageId, event.text.c_str());
    std::printf("\n");

    IDXSIDBUsageHistoryDB usage(logger);
    IdxSIDBUsageHistory_t sample;
    sample.SIDBStoreId = storeId;
    sample.SubStoreId = ids[0];
    sample.TarrovinId = 2;
    sample.HistoryType = 1;
    sample.PrimaryEntries = 1000;
    demoStep("usage sample", usage.add(sample, nullptr), usage);
    sample.PrimaryEntries = 1500;
    // The same sample is added again with 1500 entries; the row count and first row printed below
    // show what the second add left.
    demoStep("usage sample again within the hour", usage.add(sample, nullptr), usage);
    IdxSIDBUsageHistory_t* rows = nullptr;
    usage.getListForSubStore(storeId, ids[0], 2, rows, count, nullptr);
    // The count > 0 check keeps an empty list from being read; count is the variable reused from
    // the partition listing.
    std::printf("      %d row(s); primary entries %lld\n", count, count > 0 ? rows[0].PrimaryEntries : 0LL);
    usage.DeleteList(rows, __FILE__, __LINE__);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 115 puts this step after the catalogue step (100) in demo()'s stable sort.
MMDB_DEMO_STEP(115, "Deduplication partitions, DDB backups and usage history", mmdb::tool::dedupPartitionsStep);
