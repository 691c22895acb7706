// Demo step: a snapshot engine, a control host whose login comes from the credential manager,
// and a snapshot record moved into the deleted history.
#include <cstdio>
#include <cstring>
#include <string>

#include "MediaManager/DBInterface/SMControlHostDB.h"
#include "MediaManager/DBInterface/SMDeletedSnapShotDB.h"
#include "MediaManager/DBInterface/SMSnapShotDB.h"
#include "MediaManager/DBInterface/SMSnapShotEngineDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// A credential of the store and its association (id 502), as the credential manager's writers
// keep them; the demo runs on a fresh database.
int addCredentialAssociation() {
    // Writes the credential and its association directly, and answers the association id 502, or
    // -1 when either insert fails.
    if (db::executeSql("INSERT INTO APP_Credentials (credentialId, credentialName, userName, password) VALUES "
                       "(501, 'array login', 'array-admin', 'demo-secret')") != 0)
        return -1;
    if (db::executeSql("INSERT INTO APP_CredentialAssoc (id, credentialId, entityId, entityType) VALUES "
                       "(502, 501, 0, 0)") != 0)
        return -1;
    return 502;
}

int snapshotsStep() {
    MMDebug logger;
    SMSnapShotEngineDB engines(logger);
    SMSnapShotEngine_t engine;
    engine.SnapShotEngineId = 31;
    std::strcpy(engine.SnapVendorName, "HDS");
    std::strcpy(engine.SnapEngineName, "HDS ShadowImage");
    int engineId = 0;
    // engineId, as answered by the add, ties the control host and the snapshot record to this
    // engine.
    demoStep("add snapshot engine 31 (vendor \"HDS\")", engines.addSnapShotEngine(engine, engineId, nullptr), engines);

    SMControlHostDB hosts(logger);
    // A failed association answers -1, which is printed and then used as the host's CredentialId.
    const int assocId = addCredentialAssociation();
    std::printf("      credential association %d created\n", assocId);
    SMControlHost_t host;
    host.SnapShotEngineId = engineId;
    // The host's vendor name differs from the engine's, while its engine name equals the engine's
    // vendor string, which is the string the listing below queries by.
    std::strcpy(host.SnapVendorName, "Hitachi Vantara");
    std::strcpy(host.SnapShotEngineName, "HDS");
    std::strcpy(host.SMHostName, "array-ctl-01");
    std::strcpy(host.SMHostUserName, "stored-user");
    host.CredentialId = assocId;
    int hostId = 0;
    demoStep("add control host array-ctl-01", hosts.addControlHost(host, hostId, nullptr), hosts);

    SMControlHost_t* list = nullptr;
    int count = 0;
    demoStep("list control hosts by the old vendor name \"HDS\"",
             hosts.getListBySnapEngineVendorName("HDS", list, count, nullptr), hosts);
    for (int i = 0; i < count; ++i)
        std::printf("      host %d %s, vendor \"%s\", user \"%s\" (password not shown)\n", list[i].ControlHostId,
                    list[i].SMHostName, list[i].SnapVendorName, list[i].SMHostUserName);
    hosts.DeleteList(list, __FILE__, __LINE__);

    // An archive file under a storage policy whose default snapshot copy is 12.
    db::executeSql("INSERT INTO archGroup (id, name, defaultSnapCopy) VALUES (901, 'snap policy', 12)");
    // The answers of these inserts are not checked. The print below expects addSnapShot to take
    // CopyId from the policy's default snapshot copy, 12, and JobId from the archive file, 4711.
    db::executeSql("INSERT INTO archFile (id, tarrovinId, archGroupId, jobId) VALUES (902, 2, 901, 4711)");
    SMSnapShotDB snapshots(logger);
    SMSnapShot_t snap;
    snap.SnapShotEngineId = engineId;
    snap.ControlHostId = hostId;
    snap.ArchFileId = 902;
    std::strcpy(snap.ExternalSnapId, "snap-0001");
    int snapId = 0;
    demoStep("add a snapshot record of archive file 902", snapshots.addSnapShot(snap, snapId, nullptr), snapshots);
    // snap.CopyId and snap.JobId were never set here, so they show what addSnapShot wrote back.
    std::printf("      SnapShotId %d, copy %d and job %d from the archive file and its policy\n", snapId, snap.CopyId,
                snap.JobId);
    demoStep("set its mount status to 1", snapshots.setMountStatus(snapId, 1, nullptr), snapshots);
    // getInfo reloads snap, so the history row below is built from the stored record, not from the
    // one passed to the add.
    snapshots.getInfo(snapId, snap, nullptr);
    std::printf("      MountStatus %d at %lld\n", snap.MountStatus, snap.LastMountStatusUpdateTime);

    SMDeletedSnapShotDB history(logger);
    SMDeletedSnapShot_t gone;
    // Only these fields are carried into the history row; the rest keep their defaults.
    gone.SnapShotId = snap.SnapShotId;
    gone.SnapShotEngineId = snap.SnapShotEngineId;
    gone.ArchFileId = snap.ArchFileId;
    gone.CopyId = snap.CopyId;
    gone.JobId = snap.JobId;
    std::strcpy(gone.ExternalSnapId, snap.ExternalSnapId);
    int goneId = 0;
    // The history row is written before the live record is removed. demoStep does not stop the
    // walk, so the removal runs even if this add fails.
    demoStep("move it to the deleted history", history.addDeletedSnapShot(gone, goneId, nullptr), history);
    demoStep("remove the live record", snapshots.removeSnapShot(snapId, nullptr), snapshots);
    gone.PruneFlags = 1;
    // gone still holds every copied field, so the rewrite changes only PruneFlags; getInfo then
    // reads the row back by goneId.
    demoStep("rewrite its history row (PruneFlags 1)", history.updateDeletedSnapShotRow(gone, nullptr), history);
    history.getInfo(goneId, gone, nullptr);
    std::printf("      history row of snapshot %d: copy %d, job %d, PruneFlags %d\n", gone.SnapShotId, gone.CopyId,
                gone.JobId, gone.PruneFlags);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(100, "Snapshot engines, control hosts and snapshot records", mmdb::tool::snapshotsStep);
