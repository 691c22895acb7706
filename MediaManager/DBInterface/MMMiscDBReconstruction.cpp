// MMMiscDB: the prune status of reconciled chunks and the checks of deduplication-database
// reconstruction jobs (jobs of opType 80 in the own installation; their job option 1777365717
// names the store they rebuild).
#include <cstdio>

#include "Db/Proc/MMIsReconRunningForStoreAndSubStore.h"
#include "Db/Tbl/ArchCopySIDBStore.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/IdxSIDBStore.h"
#include "Db/Tbl/JMJobInfo.h"
#include "Db/Tbl/MMVolReconChunkList.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Events/EvEvent.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kReconstructionOpType = 80;
constexpr int kReconstructedStoreOption = 1777365717;
constexpr long kReconOwnTarrovin = 2;
// The link-flag bit that isReconstructionRunningForCopy requires on a copy-to-store link.
constexpr int kStoreCountsForCopyCheck = 4;
// The bit of the copy's dedupeFlags that is reported as autoReconstruct.
constexpr int kCopyAutoReconstruct = 0x2000000;
// Stores whose Version is below this return success without looking up the copy.
constexpr int kLowestAutoReconstructVersion = 2;
constexpr const char* kAllowSealedReconstruct = "MMCONFIG_ALLOW_SIDB_RECONSTRUCT_FOR_SEALEDSTORES";

}  // namespace

MmStatus MMMiscDB::setMagLibVolReconPruneStatus(int volumeId, long long chunkId, int pruneStatus, int pruneTime,
                                                DBtran* tran) {
    MMVolReconChunkList chunks(tran);
    char where[4096];
    // A chunkId of 0 or below updates every chunk of the volume. Volume 12 with chunkId 0 builds
    // "VolumeId = 12"; with chunkId 9 it builds "VolumeId = 12 and ChunkId = 9".
    if (chunkId <= 0) MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d", volumeId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d and ChunkId = %lld", volumeId,
                          chunkId);
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "PruneStatus = %d, PruneTime = %d", pruneStatus,
                      pruneTime);
    chunks.setWhere(where);
    // The isolation level is set only outside a caller transaction.
    if (tran == nullptr) chunks.setIsolationType(4);
    const int rc = chunks.rowUpdate(set);
    // Volumes or chunks with no rows count as success. Any other result records the update-failed
    // status.
    if (rc == 0 || rc == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

MmStatus MMMiscDB::getAutoSIDBReconstructFlag(int volumeId, int& copyId, bool& autoReconstruct, DBtran* tran) {
    static constexpr const char* kLabel = "MMMiscDB::getAutoSIDBReconstructFlag";
    // Outputs are reset, so each early success below reports copy 0 with autoReconstruct false.
    copyId = 0;
    autoReconstruct = false;
    MMDebug& log = *getLogger();

    int allowSealed = 0;
    MMConfigsDB configs(log);
    // When the parameter can't be read, sealed stores are treated as not allowed.
    if (configs.getConfigParamValue(kAllowSealedReconstruct, allowSealed, nullptr) != 0) {
        log.DebugMM(3, 0, "VOLUMEDB", -1, 0,
                    "Did not find config param to allow reconstruct of sealed stores, so default to false.");
        allowSealed = 0;
    }

    int storeId = 0;
    bool sealed = false;
    MMVolumeDB volumes(log);
    // A failed check copies the volume object's error code and text into this object, then returns
    // -1.
    if (volumes.isVolumeOfSealedStore(volumeId, storeId, sealed, nullptr) != 0) {
        getErrCodeAndString(volumes);
        log.Error(kLabel,
                  ":%s:%d: Unable to check whether volume [%d] is part of sealed store, due to error [%d, %s].. "
                  "continue to next vol..",
                  "MMMiscDB", __LINE__, volumeId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // A sealed store, unless the parameter allows it, ends the call with success and
    // autoReconstruct false.
    if (sealed && allowSealed == 0) {
        log.DebugMM(3, 0, "VOLUMEDB", -1, 0,
                    "Volume [%d] is for Store [%d] that is sealed so do not add anything in tempdeletedaf..", volumeId,
                    storeId);
        return 0;
    }

    IDXSIDBStoreDB stores(log);
    IdxSIDBStore_t store;
    // Store info is needed for its Version. A failed lookup copies that object's error and returns
    // -1.
    if (stores.getInfo(storeId, store, nullptr) != 0) {
        getErrCodeAndString(stores);
        log.Error(kLabel, ":%s:%d: Unable to get SIDB Store info for SIDB [%d], due to error [%d, %s].. continue to "
                          "next vol..",
                  "MMMiscDB", __LINE__, storeId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // Stores below the lowest version end with success and no copy.
    if (store.Version < kLowestAutoReconstructVersion) {
        log.DebugMM(3, 0, "VOLUMEDB", -1, 0,
                    "Volume [%d] is for Store [%d] that is sealed so do not add anything in tempdeletedaf..", volumeId,
                    storeId);
        return 0;
    }

    ArchGroupCopy copies(tran);
    // Only the first copy linked to the volume's store is read.
    copies.setTop(1);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id in (select CopyId from archCopySIDBStore where SIDBStoreId = (SELECT SIDBStoreId FROM "
                      "MMVolume WHERE VolumeId = %d))",
                      volumeId);
    ArchGroupCopy_t copy;
    int returnCode = 0;
    if (baseGetRowForQuery(copy, copies, returnCode, where) != 0) {
        // A missing copy records explanatory error text, while other failures are only logged.
        // Both return -1 with the outputs still reset.
        if (returnCode == mmdb::db::kNoData) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "No ArchGroupCopy record found for VolumeId[%d] via SIDBStoreId[%d]. Copy may have been "
                          "deleted.",
                          volumeId, storeId);
            setErrorText(text);
            log.Debug(kLabel, "%s", text);
        } else {
            log.Debug(kLabel, "Failed to get archfilecopy info for VolumeId[%d] via SIDBStoreId[%d]", volumeId,
                      storeId);
        }
        return -1;
    }
    copyId = copy.id;
    // autoReconstruct is true when bit 0x2000000 of the copy's dedupeFlags is set.
    autoReconstruct = (copy.dedupeFlags & kCopyAutoReconstruct) != 0;
    return 0;
}

MmStatus MMMiscDB::isReconstructionRunningForStore(int SIDBStoreId, bool& running) {
    EvEvent event;
    JMJobInfo jobs(nullptr);
    jobs.setIsolationType(4);
    // One matching row is enough: a reconstruction job of the own installation whose store option
    // equals SIDBStoreId.
    jobs.setTop(1);
    jobs.setWhere("dbo.GetJobOption(jobId, %d) = %d AND tarrovinId = %ld AND opType = %d", kReconstructedStoreOption,
                  SIDBStoreId, kReconOwnTarrovin, kReconstructionOpType);
    const int rc = getOneRow(jobs, false, -1, 0);
    // Found means running and no data means not running, both with success. On any other result
    // running is left as it was.
    if (rc == 0 || rc == mmdb::db::kNoData) {
        running = rc == 0;
        return 0;
    }
    event.Debug("MMMiscDB::isReconstructionRunningForStore", "Encountered a DB error for SIDBStoreId [%d]: %s",
                SIDBStoreId, jobs.getErrorStr(rc));
    return -1;
}

MmStatus MMMiscDB::isReconstructionRunningForCopy(int copyId, bool& running) {
    ArchCopySIDBStore links(nullptr);
    links.setIsolationType(4);
    links.setTop(1);
    // Looks for one link of the copy with bit 4 of its flags set whose store is named by a
    // reconstruction job of the own installation.
    links.setWhere(
        "copyId = %d AND flags & %d > 0 AND EXISTS(SELECT 1 FROM JMJobInfo WITH(READUNCOMMITTED) WHERE "
        "dbo.GetJobOption(jobId, %d) = SIDBStoreId AND tarrovinId = %ld AND opType = %d)",
        copyId, kStoreCountsForCopyCheck, kReconstructedStoreOption, kReconOwnTarrovin, kReconstructionOpType);
    const int rc = getOneRow(links, false, -1, 0);
    // The database result is recorded even when it is success or no data.
    setDBError(rc);
    if (rc == 0 || rc == mmdb::db::kNoData) {
        running = rc == 0;
        return 0;
    }
    getLogger()->Debug("isReconstructionRunningForCopy", "Encountered a DB error for copy [%d]: %s", copyId,
                       links.getErrorStr(rc));
    return -1;
}

MmStatus MMMiscDB::isReconstructionRunningForStoreAndSubStore(int SIDBStoreId, int subStoreId, bool& running) {
    EvEvent event;
    MMIsReconRunningForStoreAndSubStore call(nullptr);
    // The procedure takes the store and sub-store and reports a count-like output.
    call.setIsolationType(4);
    call.setValues(SIDBStoreId, subStoreId);
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        event.Debug("MMMiscDB::isReconstructionRunningForStore", "DB error for SIDBStoreId[%d] SubStore[%d]: Err[%d, %s]",
                    SIDBStoreId, subStoreId, rc, call.getErrorStr(rc));
        return -1;
    }
    // Any output of 1 or more counts as running. On a failed call, running is left unchanged.
    running = call.getDataPtr()->o_isReconRunning >= 1;
    return 0;
}

std::pair<int, std::vector<JMJobInfo_t>> MMMiscDB::getRunningDDBReconJobListForACopy(int copyId) {
    char where[4096];
    // Matches reconstruction jobs whose store option is any store linked to the copy. Unlike
    // isReconstructionRunningForCopy, it applies no link-flag filter.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "dbo.GetJobOption(jobId, %d) IN (SELECT sidbstoreid FROM archCopySIDBStore (READUNCOMMITTED) "
                      "WHERE CopyId = %d) AND tarrovinId = %ld AND opType = %d ",
                      kReconstructedStoreOption, copyId, kReconOwnTarrovin, kReconstructionOpType);
    // vectorForQuery's pair is returned as it comes, with no ordering and no caller transaction.
    return vectorForQuery<JMJobInfo, JMJobInfo_t>(where, nullptr, nullptr);
}
