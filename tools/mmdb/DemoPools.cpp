// Demo step: a library's master pool and the drive pools of two data movers, a copy's data paths
// with their default, its promotion when the default goes, a failover, and the removal events.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Collects every posted event in memory while it is installed as the sink, and drops alerts, so
// the walk can print the events each call caused. print writes them out and clears the list, so
// each print shows only the events posted since the previous one.
class PoolEvents : public events::EventSink {
public:
    void postEvent(const events::EventRecord& event) override { posted.push_back(event); }
    void sendAlert(const events::AlertRecord&) override {}
    void print() {
        for (const events::EventRecord& e : posted) std::printf("      event 0x%08X: %s\n", e.messageId, e.text.c_str());
        posted.clear();
    }
    std::vector<events::EventRecord> posted;
};

// A client that is a data mover; answers its id.
int addDataMover(MMBaseDB& db, const char* name) {
    APP_Client_t client;
    zkstrcpy(client.name, name, sizeof client.name);
    zkstrcpy(client.net_hostname, name, sizeof client.net_hostname);
    APP_Client* clientSelector = nullptr;
    int rc = 0;
    // A failed client insert answers 0, and the caller then uses that 0 as the data mover id.
    // client.id is read only after baseRowInsert has filled it.
    if (db.baseRowInsert(clientSelector, client, rc, nullptr) != 0) return 0;
    MMHost_t host;
    host.ClientId = client.id;
    host.MmHostSoftState = 1;
    host.MmHostEnabled = 1;
    MMHost* hostSelector = nullptr;
    // The host row's answer is not checked, so the client id is returned even when this insert
    // fails.
    db.baseRowInsert(hostSelector, host, rc, nullptr);
    return client.id;
}

void printPaths(MMDataPathDB& paths, int copyId) {
    MMDataPath_t* list = nullptr;
    int count = 0;
    // Prints nothing when the list cannot be read. The default path is the one whose Flag has the
    // MM_DATAPATH_DEFAULT bit set.
    if (paths.getListByCopy(copyId, list, count, nullptr) != 0) return;
    for (int i = 0; i < count; ++i)
        std::printf("      path %d: drive pool %d, data mover %d, flag %d%s\n", list[i].DataPathId,
                    list[i].DrivePoolId, list[i].HostClientId, list[i].Flag,
                    (list[i].Flag & MM_DATAPATH_DEFAULT) != 0 ? " (default)" : "");
    paths.DeleteList(list, __FILE__, __LINE__);
}

int poolsStep() {
    MMDebug logger;
    MMMasterPoolDB masterPools(logger);
    MMDrivePoolDB drivePools(logger);
    MMDataPathDB paths(logger);
    auto collector = std::make_shared<PoolEvents>();
    // installEventSink answers the sink it replaces, and the end of the step puts that sink back.
    // A return added before that point would leave the collector installed.
    auto previous = events::installEventSink(collector);

    MMLibrary_t library;
    zkstrcpy(library.LibraryName, "PoolLib", sizeof library.LibraryName);
    zkstrcpy(library.AliasName, "Pool library", sizeof library.AliasName);
    MMLibrary* librarySelector = nullptr;
    int rc = 0;
    // Any MMBaseDB object can insert a plain row; paths does it here and again for the clients,
    // the policy and the copy below.
    demoStep("add library \"Pool library\"", paths.baseRowInsert(librarySelector, library, rc, nullptr), paths);

    MMMasterPool_t master;
    zkstrcpy(master.MasterPoolName, "Pool", sizeof master.MasterPoolName);
    master.LibraryId = library.LibraryId;
    int masterId = 0;
    demoStep("create master pool \"Pool\"", masterPools.createMasterPool(master, masterId, nullptr), masterPools);
    // The name is read from master after the call, so it shows what createMasterPool left there.
    std::printf("      master pool %d is named \"%s\"\n", masterId, master.MasterPoolName);

    const int east = addDataMover(paths, "pool-mover-east");
    const int west = addDataMover(paths, "pool-mover-west");
    MMDrivePool_t tape;
    zkstrcpy(tape.DrivePoolName, "Tape pool", sizeof tape.DrivePoolName);
    tape.ClientId = east;
    tape.MasterPoolId = masterId;
    int tapeId = 0;
    demoStep("create drive pool \"Tape pool\" for the east data mover", drivePools.createDrvPool(tape, tapeId, nullptr),
             drivePools);
    std::printf("      drive pool %d is named \"%s\"\n", tapeId, tape.DrivePoolName);
    MMDrivePool_t disk;
    zkstrcpy(disk.DrivePoolName, "Disk pool", sizeof disk.DrivePoolName);
    disk.ClientId = west;
    disk.MasterPoolId = masterId;
    disk.DrivePoolType = mmdb::drivepool::kMagneticPoolType;
    int diskId = 0;
    demoStep("create magnetic drive pool for the west data mover (protection call included)",
             drivePools.createDrvPool(disk, diskId, nullptr), drivePools);
    std::printf("      drive pool %d is named \"%s\"\n", diskId, disk.DrivePoolName);

    ArchGroup_t policy;
    zkstrcpy(policy.name, "Demo policy", sizeof policy.name);
    policy.type = 1;
    ArchGroup* policySelector = nullptr;
    // Neither insert's answer is checked. policy.id and copy.id are read after baseRowInsert has
    // filled them.
    paths.baseRowInsert(policySelector, policy, rc, nullptr);
    ArchGroupCopy_t copy;
    zkstrcpy(copy.name, "Primary", sizeof copy.name);
    copy.archGroupId = policy.id;
    ArchGroupCopy* copySelector = nullptr;
    paths.baseRowInsert(copySelector, copy, rc, nullptr);

    struct Wanted { int pool; int host; int priority; };
    // Three paths for the copy: the tape pool through east with priority 1, the disk pool through
    // west with priority 2, and the tape pool again through west with priority 3.
    for (const Wanted w : {Wanted{tapeId, east, 1}, Wanted{diskId, west, 2}, Wanted{tapeId, west, 3}}) {
        MMDataPath_t path;
        path.CopyId = copy.id;
        path.DrivePoolId = w.pool;
        path.HostClientId = w.host;
        path.Priority = w.priority;
        demoStep("add a data path (the copy's first becomes its default)", paths.addCF(path, nullptr), paths);
    }
    printPaths(paths, copy.id);

    demoStep("switch the tape pool off", drivePools.setDisabled(tapeId, nullptr), drivePools);
    // The events caused by the disable are printed right away, before the failover posts more.
    collector->print();
    MMDataPath_t selected;
    // With the tape pool off, the disk pool path is the only one of the three whose drive pool is
    // still enabled.
    demoStep("fail the copy over: the first enabled path on line", paths.doCopyFailover(0, copy.id, selected, nullptr),
             paths);
    std::printf("      failed over to path %d (flag %d)\n", selected.DataPathId, selected.Flag);
    // The tape pool is switched back on before the default is read, so the removals below work
    // with both pools enabled.
    demoStep("switch the tape pool on again", drivePools.setEnabled(tapeId, nullptr), drivePools);
    collector->print();

    MMDataPath_t current;
    // current receives the default row, so removeCF below is given the exact path to delete.
    demoStep("read the copy's default data path", paths.getDefaultCandidate(copy.id, current, nullptr), paths);
    demoStep("remove the default data path: the next takes over", paths.removeCF(current, nullptr), paths);
    printPaths(paths, copy.id);
    collector->print();

    // According to the labels, the disk pool path is the default by now, so deleting its pool
    // removes that path and moves the default to the tape path that remains.
    demoStep("remove the disk pool: its default path goes, the tape path takes over",
             drivePools.deleteDrivePool(diskId, nullptr), drivePools);
    printPaths(paths, copy.id);
    collector->print();

    // Puts back the sink that was installed before the step.
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(70, "Master pools, drive pools and data paths", mmdb::tool::poolsStep);
