// MMVolumeDB: bulk maintenance, silo status and deduplication-store links.
#include <string>

#include "Db/Proc/ArchDeleteInvalidChunks.h"
#include "Db/Proc/MMIsVolumePartOfSILO.h"
#include "Db/Proc/MMMarkInactiveMagneticVolumesFull.h"
#include "Db/Proc/MMS2CleanupFullMediaInScratch.h"
#include "Db/Proc/MMS2MarkAssignedMediaFull.h"
#include "Db/Proc/MMSetSiloStatus.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Shared SET clause for the bulk full markings; its three %d fields take the new flag, the full
// reason and the full time, in that order.
constexpr const char* kSetFull = "VolumeFlags = %d, VolumeFullReason = %d, VolumeFullTime = %d";

// Current time from mmdb::nowSeconds, narrowed to int because the %d fields of the SET clauses
// expect an int.
int nowInt() { return static_cast<int>(mmdb::nowSeconds()); }

}  // namespace

// ---- Bulk full marking ---------------------------------------------------------------------------

MmStatus MMVolumeDB::markAllMagneticVolumesFull(DBtran* tran) {
    char where[4096];
    char set[4096];
    // The WHERE picks only disk-format volumes whose flag is active or appendable, so volumes
    // already full, idle, bad or read only keep their state. The reason written is fixed to the
    // all-magnetic-full reason.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId = %d and (VolumeFlags = %d or VolumeFlags = %d)", mmdb::volume::kMagneticFormat,
                      VOLUME_FLAG_ACTIVE, VOLUME_FLAG_APPENDABLE);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetFull, VOLUME_FLAG_FULL,
                      mmdb::volume::kReasonAllMagneticFull, nowInt());
    // executeUpdateQuery applies the SET clause to every row matching the WHERE clause in a single
    // update inside tran.
    return executeUpdateQuery(where, set, tran);
}

// Uses the same selection as the one-argument form, narrowed to volumes last backed up at or
// before lastBackupBefore. LastBackupTime > 0 keeps out volumes that were never backed up. For
// example, with lastBackupBefore 1000, times 500 and 1000 match, while 0 and 1001 do not.
MmStatus MMVolumeDB::markAllMagneticVolumesFull(int reason, DBtran* tran, int lastBackupBefore) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "RecordingFormatId = %d and (VolumeFlags = %d or VolumeFlags = %d) and LastBackupTime <= %d AND "
                      "LastBackupTime > 0",
                      mmdb::volume::kMagneticFormat, VOLUME_FLAG_ACTIVE, VOLUME_FLAG_APPENDABLE, lastBackupBefore);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetFull, VOLUME_FLAG_FULL, reason, nowInt());
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMVolumeDB::markActiveMagneticVolumesFullForLibrary(int libraryId, int reason, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Volumes are tied to a library only through their media: the subquery collects every MediaId
    // whose MMMedia row carries this LibraryId.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in (SELECT DISTINCT MediaId FROM MMMedia WHERE LibraryId = %d) and RecordingFormatId = "
                      "%d and VolumeFlags in (%d,%d) ",
                      libraryId, mmdb::volume::kMagneticFormat, VOLUME_FLAG_ACTIVE, VOLUME_FLAG_APPENDABLE);
    // Unlike the other bulk markings, this SET also ORs the full attribute bit into Attributes, so
    // the bits already set there stay set.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "VolumeFlags = %d, VolumeFullReason = %d, VolumeFullTime = %d, Attributes = (Attributes | %d)",
                      VOLUME_FLAG_FULL, reason, nowInt(), mmdb::volume::kAttributeFull);
    return executeUpdateQuery(where, set, tran);
}

// Runs the procedure with no transaction. It has two failure paths: a failed call, reported by the
// driver return code, and a procedure that ran but set its own o_retCode.
MmStatus MMVolumeDB::markInactiveMagneticVolumesFull() {
    MMMarkInactiveMagneticVolumesFull call(nullptr);
    call.setValues();
    const int returnCode = getOneRow(call, false, -1, 0);
    MMDebug* log = getLogger();
    const char* function = "MMVolumeDB::markInactiveMagneticVolumesFull()";
    if (returnCode != mmdb::db::kOk) {
        if (log)
            log->Error(function, "MMMarkInactiveMagneticVolumesFull failed with error - RetCode [%d], ErrorString [%s]",
                       returnCode, call.getErrorStr(returnCode));
        return -1;
    }
    // A procedure that ran to the end but reported a nonzero o_retCode is treated as a failure as
    // well.
    if (call.getDataPtr()->o_retCode != 0) {
        if (log) log->Error(function, "MMMarkInactiveMagneticVolumesFull returned error code [%d]", call.getDataPtr()->o_retCode);
        return -1;
    }
    return 0;
}

MmStatus MMVolumeDB::updateVolumeFullReasonForVolId(int volumeId, int reason, DBtran* tran) {
    // The single-column update goes through runInTransaction, which hands the transaction to write
    // with into the lambda as use.
    return runInTransaction(tran, [&](DBtran* use) {
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "VolumeFullReason", reason);
        return updateById(volumeId, set, use);
    });
}

MmStatus MMVolumeDB::markVolumePhysicallyDeleted(int volumeId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        // The attribute is written first; if that fails, the size, refresh-time and error columns
        // are left as they were.
        if (setVolumeAttribute(volumeId, mmdb::volume::kAttributePhysicallyDeleted, use) != 0) return -1;
        char set[4096];
        // Zeroing RMSpareStatusUpdateTime means setPhysicalBytesToBeUpdated will treat the volume
        // as having no size refresh scheduled.
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "PhysicalBytesMB", 0,
                          "RMSpareStatusUpdateTime", 0, "FailureErrorCode", 0);
        return updateById(volumeId, set, use);
    });
}

MmStatus MMVolumeDB::deleteInvalidChunks(int volumeId, DBtran* tran, int option) {
    ArchDeleteInvalidChunks call(tran);
    call.setValues(volumeId, option);
    const int returnCode = getOneRow(call, false, -1, 0);
    // kNoData counts as success, so a volume with no invalid chunks still returns 0.
    return returnCode == mmdb::db::kOk || returnCode == mmdb::db::kNoData ? 0 : -1;
}

// The tran argument is ignored; both procedures run with no transaction, and this method reports
// no result.
void MMVolumeDB::recycleDanglingVolumes(DBtran*) {
    {
        MMS2MarkAssignedMediaFull call(nullptr);
        call.setValues(kOwnInstallation);
        // A failure of the first procedure is only logged at debug level; the cleanup below still
        // runs.
        if (getOneRow(call, false, -1, 0) != mmdb::db::kOk)
            if (MMDebug* log = getLogger())
                log->Debug("MMVolumeDB::recycleDanglingVolumes", "Failed to mark dangling volume full... continue");
    }
    MMS2CleanupFullMediaInScratch call(nullptr);
    call.setValues(kOwnInstallation);
    getOneRow(call, false, -1, 0);  // the number of media affected is not used; a failure is not reported
}

void MMVolumeDB::recycleEmptyNonActiveVolume(DBtran* tran) {
    char where[4096];
    // The subquery keeps idle volumes that no archchunk row names, so only volumes holding no
    // chunks are picked.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "VolumeId in (select V.VolumeId from MMVolume as V where V.VolumeId not in (select volumeId from "
                      "archchunk) AND (V.VolumeFlags <> %d AND V.VolumeFlags = %d))",
                      VOLUME_FLAG_ACTIVE, VOLUME_FLAG_IDLE);
    MMVolume_t* list = nullptr;
    int count = 0;
    GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);  // a failed read: nothing to walk
    MMMediaGroupDB groups(*getLogger());
    for (int i = 0; i < count; ++i) {
        MMMediaGroup_t group;
        // A volume is recycled only when its media group row can be read; otherwise it is skipped.
        // The recycle answer is ignored, so one failure does not stop the rest of the list.
        if (groups.getInfoByVolId(list[i].VolumeId, group, tran) == 0)
            recycleRegularVolume(list[i].VolumeId, mmdb::volume::kReasonEmptyRecycled, 0, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
}

// ---- Silo status ---------------------------------------------------------------------------------------

MmStatus MMVolumeDB::setSiloStatus(std::vector<int>& volumeIds, int siloStatus, int second, DBtran* tran) {
    MMDebug* log = getLogger();
    auto debug = [&](const char* format, auto... values) {
        if (log) log->DebugMM(1, 0, "VOLUMEDB", -1, 0, format, values...);
    };
    // An empty id list is a success, and nothing is sent to the database.
    if (volumeIds.empty()) {
        if (log) log->DebugMM(1, 0, "VOLUMEDB", -1, 0, "No volumes specified for SILO status update.");
        return 0;
    }
    const int count = static_cast<int>(volumeIds.size());
    debug("Updating SILO status to [%d] for [%d] volumes.", siloStatus, count);
    // The ids reach the procedure as one XML string. For example, ids 7 and 9 give
    // <SiloStatus><volIds volumeId="7"/><volIds volumeId="9"/></SiloStatus>.
    std::string xml = "<SiloStatus>";
    for (int id : volumeIds) xml += "<volIds volumeId=\"" + std::to_string(id) + "\"/>";
    xml += "</SiloStatus>";

    // A caller's transaction is the caller's to start and end; the own one is bracketed here.
    DBtran local(false);
    // use points at the caller's tran when one is given. Otherwise it points at local, and only in
    // that case is a transaction started here.
    DBtran* use = tran;
    int returnCode = 0;
    if (use == nullptr) {
        use = &local;
        returnCode = local.startTran();
        if (returnCode != 0) {
            setError(MM_STATUS_START_TRAN_FAILED);
            return -1;
        }
    }
    // fail records the update error and rolls back only the local transaction; a caller's
    // transaction is left for the caller to end.
    auto fail = [&] {
        setErrorCode(MM_STATUS_UPDATE_FAILED);
        if (use == &local) local.rollbackTran();
        return -1;
    };
    MMSetSiloStatus call(use);
    call.setValues(siloStatus, second, xml.c_str());
    returnCode = getOneRow(call, false, -1, 0);
    // kNoData is not a failure: it skips the result check below and goes straight on to the
    // commit.
    if (returnCode != mmdb::db::kOk && returnCode != mmdb::db::kNoData) {
        debug("Failed to update SILO status due to DB Err [%d, %s].", returnCode, call.getErrorStr(returnCode));
        return fail();
    }
    if (returnCode == mmdb::db::kOk) {
        const MMSetSiloStatus_t& result = *call.getDataPtr();
        setDBError(result.o_DbErrorCode);
        // Success needs a DB error code of 0 or less and at least one row changed. For example,
        // DbErrorCode 0 with RowCount 0 fails.
        if (!(result.o_DbErrorCode <= 0 && result.o_RowCount > 0)) {
            debug("Unable to update SILO status due to DB Err [%d].", result.o_DbErrorCode);
            return fail();
        }
    }
    if (use == &local) {
        // Only the transaction started here is committed; if the commit fails, it is rolled back
        // and the status is set to commit failed.
        returnCode = local.commitTran(false);
        if (returnCode != 0) {
            setError(MM_STATUS_COMMIT_FAILED);
            local.rollbackTran();
            return -1;
        }
    }
    debug("Updated SILO status to [%d] for [%d] volumes.", siloStatus, count);
    return 0;
}

MmStatus MMVolumeDB::isVolumePartOfSILO(int volumeId, bool& partOfSilo, DBtran* tran) {
    // partOfSilo is cleared first, so it reads false on every failure path.
    partOfSilo = false;
    MMIsVolumePartOfSILO call(tran);
    call.setValues(volumeId, 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    setDBError(returnCode);
    if (returnCode != mmdb::db::kOk) {
        setError(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    // Any positive value from the procedure counts as part of a silo.
    partOfSilo = call.getDataPtr()->o_isPartOfSILO > 0;
    return 0;
}

MmStatus MMVolumeDB::updateSIDBStoreIdByVolId(int volumeId, int sourceVolumeId, DBtran* tran) {
    // An id below 1 on either side makes the call a successful no-op that writes nothing.
    if (volumeId < 1 || sourceVolumeId < 1) return 0;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId  = %d", volumeId);
    // The store id is copied from the source volume's row inside the update itself. ISNULL turns a
    // missing source row or a null store id into 0.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "SIDBStoreId = ISNULL(( SELECT SIDBStoreId FROM MMVolume WHERE VolumeId = %d ), 0)",
                      sourceVolumeId);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMVolumeDB::isVolumeOfSealedStore(int volumeId, int& storeId, bool& sealed, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, tran) != 0) return -1;
    IDXSIDBStoreDB stores(*getLogger());
    IdxSIDBStore_t store;
    // The store is found by the volume's store id together with its origin TR id. On failure the
    // store lookup's error is copied into this object, and storeId and sealed stay unwritten.
    if (stores.getInfoByStoreIdAndTarrovinId(volume.SIDBStoreId, volume.origTRtarrovinID, store, nullptr) != 0) {
        getErrCodeAndString(stores);
        if (MMDebug* log = getLogger())
            log->Debug("MMVolumeDB::isVolumeOfSealedStore", "Unable to get store info for SIDBStoreId [%d], TRId [%d].",
                       volume.SIDBStoreId, volume.origTRtarrovinID);
        return -1;
    }
    storeId = volume.SIDBStoreId;
    // A store counts as sealed when its SealedTime is positive.
    sealed = store.SealedTime > 0;
    return 0;
}

MmStatus MMVolumeDB::getSiloVolumesForLibrary(int libraryId, int siloStatus, MMVolume_t*& list, int& count,
                                              DBtran* tran) {
    char where[4096];
    // A siloStatus of 1 or more selects that exact status; 0 or less selects any positive status.
    // For example, 2 gives SiloStatus = 2, while -1 gives SiloStatus > 0.
    if (siloStatus >= 1)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "SiloStatus = %d AND MediaId IN (SELECT MediaId FROM MMMedia WITH (NOLOCK) WHERE LibraryId =  "
                          "%d)",
                          siloStatus, libraryId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "SiloStatus > 0 AND MediaId IN (SELECT MediaId FROM MMMedia WITH (NOLOCK) WHERE LibraryId =  "
                          "%d)",
                          libraryId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// found is reset first. One row is then fetched into a scratch record that is thrown away, and the
// outcome is read from getDBError: kOk sets found, kNoData returns 0 with found false, and
// anything else returns -1.
MmStatus MMVolumeDB::existsForQuery(char* where, bool& found, DBtran* tran) {
    found = false;
    MMVolume binding(tran);
    // Only existence matters, so the fetch is limited to the top row.
    binding.setTop(1);
    MMVolume_t scratch;
    int returnCode = 0;
    baseGetRowForQuery(scratch, binding, returnCode, where);
    if (getDBError() == mmdb::db::kOk) {
        found = true;
        return 0;
    }
    return getDBError() == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMVolumeDB::getHasSiloDataForLibrary(int libraryId, bool& found, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SiloStatus > 0 AND MediaId IN (SELECT MediaId FROM MMMedia WITH (NOLOCK) WHERE LibraryId =  %d)",
                      libraryId);
    return existsForQuery(where, found, tran);
}

MmStatus MMVolumeDB::getHasVolumeForStore(int storeId, bool& found, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId =  %d", storeId);
    return existsForQuery(where, found, tran);
}

MmStatus MMVolumeDB::getHasVolumeForActiveStoresOfCopy(int copyId, bool& found, DBtran* tran) {
    char where[4096];
    // Keeps stores of this copy whose archCopySIDBStore flags include the bit 4; any volume on one
    // of them sets found.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WITH(READUNCOMMITTED) WHERE copyId = "
                      "%d AND flags & %d > 0)",
                      copyId, 4);
    return existsForQuery(where, found, tran);
}
