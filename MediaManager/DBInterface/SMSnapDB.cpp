/*
 * Implements the snap class on top of the catalogue frame for two tables: SMSnap and the mount
 * rows of SMMountSnap. SMSnap reads and deletes build a WHERE text from the key or a quoted text
 * value. Writes either replace the whole row or set one column through setIntValueForField,
 * setText or updateWhere. Mount rows use the same frame helpers with the SMMountSnap binding named
 * explicitly. In those rows the mount job's id is kept in ReserveField4.
 */
#include "MediaManager/DBInterface/SMSnapDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"
#include "Platform/Util/TimeSource.h"

// The explicit instantiation compiles the frame's members from SMCatalogueDBOps.h for SMSnapDB in
// this unit.
template class SMCatalogueDB<SMSnapDB, SMSnapDBTraits>;

SMSnapDB::SMSnapDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMSnapDB::~SMSnapDB() = default;

// This overload frees mount-snap lists, and it forwards the caller's file and line to the list
// log.
void SMSnapDB::DeleteList(SMMountSnap_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Snaps: reads -------------------------------------------------------------------------------

MmStatus SMSnapDB::readByText(const char* whereFormat, const char* value, SMSnap_t& row, DBtran* tran) {
    // A null value is refused with the null-argument status before any WHERE text is formatted.
    if (value == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return readWhere(row, tran, nullptr, whereFormat, value);
}

MmStatus SMSnapDB::getInfoByUniqueID(const char* uniqueId, SMSnap_t& row, DBtran* tran) {
    // Each of these text look-ups puts the value inside quotes in the WHERE format and reads a
    // single row through readByText.
    return readByText("UniqueIdentifier = '%s'", uniqueId, row, tran);
}

MmStatus SMSnapDB::getInfoByShadowCopyId(const char* shadowCopyId, SMSnap_t& row, DBtran* tran) {
    return readByText("ShadowCopyId = '%s'", shadowCopyId, row, tran);
}

MmStatus SMSnapDB::getInfoBySnapSourceDevice(const char* device, SMSnap_t& row, DBtran* tran) {
    return readByText("SnapSourceDevice = '%s'", device, row, tran);
}

MmStatus SMSnapDB::getInfoBySnapDevice(const char* device, SMSnap_t& row, DBtran* tran) {
    return readByText("SnapDevice = '%s'", device, row, tran);
}

MmStatus SMSnapDB::getDeletedInfo(int snapId, SMSnapDeleted_t& row, DBtran* tran) {
    // The record is reset first, then read through the SMSnapDeleted binding rather than SMSnap.
    row = SMSnapDeleted_t();
    return readWhere<SMSnapDeleted>(row, tran, nullptr, "SMSnapId = %d", snapId);
}

MmStatus SMSnapDB::getListBySnapEngineId(int engineId, SMSnap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SnapShotEngineId = %d", engineId);
}

MmStatus SMSnapDB::getListByControlHostId(int controlHostId, SMSnap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "ControlHostId = %d", controlHostId);
}

MmStatus SMSnapDB::getListBySnapType(int snapType, SMSnap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SnapType = %d", snapType);
}

MmStatus SMSnapDB::getListBySnapStatus(int snapStatus, SMSnap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SnapStatus = %d", snapStatus);
}

// ---- Snaps: writes ------------------------------------------------------------------------------

MmStatus SMSnapDB::checkValues(const SMSnap_t& row) {
    // The checks run in order and stop at the first failure: first a zero engine id, then an empty
    // source device, then a unique identifier longer than 4096 characters (112).
    if (row.SnapShotEngineId == 0)
        return refuse(MM_STATUS_INVALID_ARGUMENT, __LINE__, ":%s:%d: SnapShotEngineId is not set.");
    if (row.SnapSourceDevice[0] == '\0')
        return refuse(MM_STATUS_INVALID_ARGUMENT, __LINE__, ":%s:%d: SnapSourceDevice is not set.");
    return checkString(row.UniqueIdentifier, 4096);
}

MmStatus SMSnapDB::addSnapRow(SMSnap_t& row, DBtran* tran) { return insertChecked(row, tran); }

MmStatus SMSnapDB::addSnap(SMSnap_t& row, int& newId, DBtran* tran) {
    // A time of 0 or below is replaced by the current time in seconds. A set time such as 5 is
    // kept as it is.
    if (row.CreationTime < 1) row.CreationTime = static_cast<long long>(mmdb::nowSeconds());
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMSnapDB::updateSnap(SMSnap_t& row, DBtran* tran) {
    // The whole-row write runs in the caller's transaction when one is given; otherwise
    // runInTransaction supplies one.
    return runInTransaction(tran, [&](DBtran* in) { return wholeRowUpdate<SMSnap>(row, in); });
}

MmStatus SMSnapDB::deleteSnap(int snapId, DBtran* tran) {
    // A snap id of 0 matches no row, so snap 0 is never deleted and the call succeeds.
    return deleteWhere(tran, "SMSnapId = %d AND SMSnapId <> 0", snapId);
}

MmStatus SMSnapDB::cleanSnap(DBtran* tran) {
    // This delete does not touch metadata. cleanMetaData removes the kind-2 rows of these snaps,
    // but only when it runs after this delete, because it checks against SMSnap.
    return deleteWhere(tran, "SMSnapId not in (select SMSnapId from SMVolSnapMap) AND SMSnapId <> 0");
}

MmStatus SMSnapDB::setSnapType(int snapId, int type, DBtran* tran) {
    return setIntValueForField(snapId, "SnapType", type, tran);
}

MmStatus SMSnapDB::setSnapStatus(int snapId, int status, DBtran* tran) {
    // Both writes share one transaction, so the status and its update time go in together. If the
    // status write fails, the time is never written.
    return runInTransaction(tran, [&](DBtran* in) {
        if (setIntValueForField(snapId, "SnapStatus", status, in) != 0) return -1;
        // A 64-bit column: the time goes in whole.
        return updateWhere(sql("SnapStatusUpdateTime = %lld", static_cast<long long>(mmdb::nowSeconds())), in,
                           "SMSnapId = %d", snapId);
    });
}

MmStatus SMSnapDB::setRetryCount(int, int, DBtran*) {
    // Writing the count into another column would corrupt data that others own.
    setError(MM_STATUS_UPDATE_FAILED, "SMSnap has no column RetryCount; the retry count of a snap is not stored");
    return -1;
}

// A null value stops here, and the length check then refuses values over the limit. For example, a
// 161-character ShadowCopyId exceeds the limit of 160 and answers 112 without writing anything.
MmStatus SMSnapDB::setText(int snapId, const char* column, const char* value, int limit, DBtran* tran) {
    if (value == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(value, limit) != 0) return -1;
    return updateWhere(sql("%s = '%s'", column, value), tran, "SMSnapId = %d", snapId);
}

MmStatus SMSnapDB::setSnapDevice(int snapId, const char* value, DBtran* tran) {
    return setText(snapId, "SnapDevice", value, 4096, tran);
}

MmStatus SMSnapDB::setUniqueIdentifier(int snapId, const char* value, DBtran* tran) {
    return setText(snapId, "UniqueIdentifier", value, 4096, tran);
}

MmStatus SMSnapDB::setShadowCopyId(int snapId, const char* value, DBtran* tran) {
    return setText(snapId, "ShadowCopyId", value, 160, tran);
}

// ---- Mounts of snaps ----------------------------------------------------------------------------

MmStatus SMSnapDB::getMountSnapInfo(int id, SMMountSnap_t& row, DBtran* tran) {
    // This look-up uses the mount row's own Id. The two-key overload below pairs the mount job
    // with the snap instead.
    return readWhere<SMMountSnap>(row, tran, nullptr, "Id = %d", id);
}

MmStatus SMSnapDB::getMountSnapInfo(int mountJobId, int snapId, SMMountSnap_t& row, DBtran* tran) {
    // The mount job's id is matched against ReserveField4.
    return readWhere<SMMountSnap>(row, tran, nullptr, "ReserveField4 = %d AND SMSnapId = %d", mountJobId, snapId);
}

MmStatus SMSnapDB::getMountSnapList(int mountJobId, SMMountSnap_t*& list, int& count, DBtran* tran) {
    return listWhere<SMMountSnap>(list, count, tran, "ReserveField4 = %d", mountJobId);
}

MmStatus SMSnapDB::checkValues(const SMMountSnap_t& row) {
    // A zero snap id is the only value this check refuses.
    if (row.SMSnapId == 0) return refuse(MM_STATUS_INVALID_ARGUMENT, __LINE__, ":%s:%d: SMSnapId is not set.");
    return 0;
}

// The insert goes through the SMMountSnap binding.
MmStatus SMSnapDB::addMountSnap(SMMountSnap_t& row, DBtran* tran) { return insertChecked<SMMountSnap>(row, tran); }

MmStatus SMSnapDB::updateMountSnap(SMMountSnap_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // Unlike updateSnap, this update is not wrapped in runInTransaction. It runs only after
    // checkValues accepts the row.
    return wholeRowUpdate<SMMountSnap>(row, tran, "SMSnapDB::updateMountSnap", "SMSnapDB", __LINE__);
}

MmStatus SMSnapDB::deleteBySMMountSnapId(int id, DBtran* tran) {
    return deleteWhere<SMMountSnap>(tran, "Id = %d", id);
}

MmStatus SMSnapDB::deleteMountSnap(int mountJobId, int snapId, DBtran* tran) {
    // This deletes only the one snap's row under that mount job.
    return deleteWhere<SMMountSnap>(tran, "ReserveField4 = %d AND SMSnapId = %d", mountJobId, snapId);
}

MmStatus SMSnapDB::deleteMountSnaps(int mountJobId, DBtran* tran) {
    // This deletes every mount row of the job, whatever snap each row names.
    return deleteWhere<SMMountSnap>(tran, "ReserveField4 = %d", mountJobId);
}
