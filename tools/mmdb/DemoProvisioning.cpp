// Demo step: storage provisioning, from the offered storage to a LUN removed again.
#include <cstdio>

#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMLUN.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SProvActionDB.h"
#include "MediaManager/DBInterface/SProvArrayCapabilitiesDB.h"
#include "MediaManager/DBInterface/SProvArrayDB.h"
#include "MediaManager/DBInterface/SProvArrayVolumeDB.h"
#include "MediaManager/DBInterface/SProvCriteriaDB.h"
#include "MediaManager/DBInterface/SProvLUNDB.h"
#include "MediaManager/DBInterface/SProvProtocolDB.h"
#include "MediaManager/DBInterface/SProvStoragePoolDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Inserts the inventory rows first because their drawn ids key every provisioning row after them.
// It then offers the array, pool and volume, links a criterion and a protocol to the array,
// provisions a LUN and removes it again in one transaction.
int provisioningStep() {
    MMDebug logger;
    SProvArrayDB arrays(logger);
    SProvStoragePoolDB pools(logger);
    SProvArrayVolumeDB volumes(logger);
    SProvProtocolDB protocols(logger);
    SProvCriteriaDB criteria(logger);
    SProvArrayCapabilitiesDB capabilities(logger);
    SProvLUNDB luns(logger);
    SProvActionDB actions(logger);

    // The inventory rows of the array volume and the LUN.
    int rc = 0;
    // Inserted with default fields. The insert fills inventoryVolume.Id, and the inventory LUN,
    // the offered volume and the provisioned LUN all reuse it.
    SMArrayVolume_t inventoryVolume;
    SMArrayVolume* volumeSelector = nullptr;
    demoStep("inventory: an array volume", volumes.baseRowInsert(volumeSelector, inventoryVolume, rc, nullptr),
             volumes);
    SMLUN_t inventoryLun;
    inventoryLun.ArrayVolumeId = inventoryVolume.Id;
    SMLUN* lunSelector = nullptr;
    demoStep("inventory: a LUN on it", luns.baseRowInsert(lunSelector, inventoryLun, rc, nullptr), luns);

    SProvArray_t array;
    array.ArrayNum = 1;
    demoStep("offer array 1", arrays.addArray(array, nullptr), arrays);
    SProvStoragePool_t pool;
    pool.StoragePoolId = 11;
    pool.ArrayNum = 1;
    // Pool 11 names array 1, and the volume and LUN below name both 11 and 1, so these numbers
    // must stay in step.
    demoStep("offer pool 11 of it", pools.addStoragePool(pool, nullptr), pools);
    SProvArrayVolume_t volume;
    volume.VolumeId = inventoryVolume.Id;
    volume.StoragePoolId = 11;
    volume.ArrayNum = 1;
    demoStep("offer the array volume", volumes.addVolume(volume, nullptr), volumes);

    SProvProtocol_t protocol;
    protocol.ProtocolId = 1;
    std::snprintf(protocol.Name, sizeof protocol.Name, "iSCSI");
    int protocolId = 0;
    demoStep("add protocol iSCSI", protocols.addProtocol(protocol, protocolId, nullptr), protocols);
    SProvCriteria_t criterion;
    criterion.CriteriaId = 1;
    std::snprintf(criterion.Name, sizeof criterion.Name, "gold");
    int criterionId = 0;
    demoStep("add criterion gold", criteria.addCriteria(criterion, criterionId, nullptr), criteria);
    SProvArrayCapabilities_t capability;
    capability.ArrayNum = 1;
    // The capability uses the ids the add calls answered, not the 1 set on the records before
    // those calls.
    capability.Critieria = criterionId;
    capability.ProtocolId = protocolId;
    int capabilityId = 0;
    demoStep("array 1 offers gold over iSCSI", capabilities.addArrayCapabilities(capability, capabilityId, nullptr),
             capabilities);

    SProvLUN_t lun;
    // The provisioned LUN is given the inventory LUN's id.
    lun.LUNId = inventoryLun.Id;
    lun.VolumeId = inventoryVolume.Id;
    lun.StoragePoolId = 11;
    lun.ArrayNum = 1;
    lun.UserId = 9;
    lun.Criteria = criterionId;
    lun.ExpirationDate.year = 2027;
    lun.ExpirationDate.month = 6;
    lun.ExpirationDate.day = 30;
    int lunId = 0;
    demoStep("provision the LUN for user 9, expiring 2027-06-30", luns.addLUN(lun, lunId, nullptr), luns);
    SProvAction_t action;
    action.LUNId = lunId;
    action.HostId = 6;
    action.UserId = 9;
    action.OpType = 1;
    int actionId = 0;
    demoStep("record the user's action", actions.addAction(action, actionId, nullptr), actions);
    demoStep("set its status", actions.updateStatus(actionId, 2, nullptr), actions);

    lun.HighWaterMark = 90;
    lun.WarningWaterMark = 75;
    // lun still holds every field set before addLUN, so rewriting the whole record keeps the
    // expiration alongside the new marks; the read-back shows both.
    demoStep("rewrite the LUN with its water marks", luns.updateLUN(lun, nullptr), luns);
    SProvLUN_t read;
    // The answer of getInfo is not checked; read is printed as the call left it.
    luns.getInfo(lunId, read, nullptr);
    std::printf("      expires %04d-%02d-%02d, marks %d/%d\n", read.ExpirationDate.year, read.ExpirationDate.month,
                read.ExpirationDate.day, read.WarningWaterMark, read.HighWaterMark);

    DBtran tran;
    tran.startTran();
    // Dependent rows go first: the LUN's actions, then its mounts, then its provisioning row, then
    // the inventory row. Each later delete runs only while the chain's answer is still 0, and any
    // nonzero answer rolls the whole transaction back.
    int answer = actions.deleteByLUNId(lunId, &tran);
    // A LUN without mounts has nothing to remove there: that delete answers -1 by design.
    luns.deleteMountLUNByLUNId(lunId, &tran);
    if (answer == 0) answer = luns.deleteLUN(lunId, &tran);
    if (answer == 0) answer = luns.deleteSMLUN(lunId, &tran);
    // The commit's own answer becomes the step's answer, so a failed commit is reported too.
    if (answer == 0) answer = tran.commitTran();
    else tran.rollbackTran();
    // On failure, the status and database code printed are those of luns, whichever object's call
    // broke the chain.
    demoStep("remove the LUN (its actions, mounts, provisioning and inventory rows) in one transaction", answer, luns);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(110, "Storage provisioning (SProvLUNDB, SProvArrayDB, …)", mmdb::tool::provisioningStep);
