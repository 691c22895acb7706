// Demo step: the records beside the mount paths: state history, scale-out disks, performance
// history and RP stores.
#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMDiskHWInfoDB.h"
#include "MediaManager/DBInterface/MMDiskPerfHistoryDB.h"
#include "MediaManager/DBInterface/MMMountPathStateHistoryDB.h"
#include "MediaManager/DBInterface/MMRPStoreConfigDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Only a failed setup statement ends the step early with 1; later calls report through demoStep
// and the step carries on.
int diskStoresStep() {
    MMDebug logger;

    // A disk library's media, its side and a mount path on it, controlled by data mover 501.
    const char* setup[] = {
        "INSERT INTO MMMedia (MediaId, LibraryId) VALUES (9001, 901)",
        "INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (9101, 9001)",
        "INSERT INTO MMMountPath (MountPathId, MediaSideId) VALUES (9201, 9101)",
        "INSERT INTO MMHost (ClientId) VALUES (501)",
        "INSERT INTO MMLibraryController (LibraryId, ClientId, LibraryControllerActive) VALUES (901, 501, 1)",
    };
    // Ordered so the side, mount path and library controller rows find the media, side and host
    // rows they name.
    for (const char* text : setup)
        if (db::executeSql(text) != 0) return 1;

    MMMountPathStateHistoryDB history(logger);
    MMMountPathStateHistory_t row;
    // Each entry pairs a state with its label; the repeated state 1 in the middle is the case the
    // second label describes.
    const struct {
        int state;
        const char* what;
    } changes[] = {{1, "record mount path 9201 offline (two rows)"},
                   {1, "record it offline again (a repeat: no row)"},
                   {0, "record it online (two rows)"}};
    for (const auto& change : changes) {
        // One row is refilled on each pass, and the state number doubles as the offline reason:
        // offline is 1 with reason 1, online is 0 with reason 0.
        history.setValues(row, 9201, change.state, static_cast<MountPathOfflineReason>(change.state));
        demoStep(change.what, history.updateState(row), history);
    }
    MMMountPathStateHistory_t* rows = nullptr;
    int count = 0;
    char where[] = "MountPathId = 9201";
    // Reads every history row of mount path 9201; with none, count stays 0 and nothing is printed
    // before the list is handed to DeleteList.
    history.GetListForQuery(where, nullptr, rows, count, nullptr, __FILE__, __LINE__);
    for (int i = 0; i < count; ++i)
        std::printf("      media %d  client %d  state %d\n", rows[i].MediaId, rows[i].ClientId, rows[i].State);
    history.DeleteList(rows, __FILE__, __LINE__);

    MMDiskHWInfoDB disks(logger);
    MMDiskHWInfo_t disk;
    disk.hostId = 501;
    disk.deviceId = 1;
    std::snprintf(disk.deviceOSPath, sizeof disk.deviceOSPath, "/dev/sdb");
    demoStep("add scale-out disk /dev/sdb of host 501", disks.addDiskHWInfo(disk, nullptr), disks);
    // flags and deviceLocation are the only fields changed between the add and the update that
    // passes the mask.
    disk.flags = 1;
    std::snprintf(disk.deviceLocation, sizeof disk.deviceLocation, "rack 4, slot 2");
    demoStep("update its flags and location by mask", disks.updateDiskHWInfo(disk, 0x10 | 0x20, nullptr), disks);
    bool inGluster = false;
    demoStep("isHostPartOfGluster 501", disks.isHostPartOfGluster(501, inGluster, nullptr), disks);
    std::printf("      %s\n", inGluster ? "yes" : "no");

    MMDiskPerfHistoryDB perf(logger);
    // EntityId 9201, EntityType 1 and TarrovinId 2 stay the same for both writes and for the read
    // at 206, so the printed IOPS shows whether the second write, 1500, replaced the first, 1200.
    MMDiskPerfHistory_t figures;
    figures.EntityId = 9201;
    figures.EntityType = 1;
    figures.TarrovinId = 2;
    figures.IOPS = 1200;
    std::snprintf(figures.VolumePath, sizeof figures.VolumePath, "/mnt/store1");
    demoStep("write the mount path's performance (insert)", perf.setDiskPerfHistoryInfo(figures, nullptr), perf);
    figures.IOPS = 1500;
    demoStep("write it again (update)", perf.setDiskPerfHistoryInfo(figures, nullptr), perf);
    MMDiskPerfHistory_t latest;
    demoStep("getLatestInfoForEntity", perf.getLatestInfoForEntity(9201, 1, 2, latest, nullptr), perf);
    std::printf("      IOPS %d on %s\n", latest.IOPS, latest.VolumePath);

    MMRPStoreConfigDB stores(logger);
    MMRPStoreConfig_t store;
    store.LibraryId = 901;
    store.currMountPathId = 9201;
    std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "rp store");
    int id = 0;
    demoStep("add an RP store on mount path 9201", stores.addRPStoreConfig(store, id, nullptr), stores);
    // The new name holds an apostrophe. RPSTORE_NAME is passed as the field selector, and the row
    // is read back by mount path 9201 so the stored name can be printed.
    std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "finance's rp store");
    demoStep("rename it", stores.updateRPStoreConfig(store, RPSTORE_NAME, nullptr), stores);
    MMRPStoreConfig_t read;
    demoStep("getRPStoreForMP 9201", stores.getRPStoreForMP(9201, read, nullptr), stores);
    std::printf("      %d \"%s\"\n", read.RPStoreId, read.RPStoreName);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(95, "Mount-path state history, scale-out disks, performance and RP stores", mmdb::tool::diskStoresStep);
