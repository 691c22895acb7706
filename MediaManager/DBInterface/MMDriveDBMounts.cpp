// MMDriveDB: mount status, its times, file markers, cached mounts and the procedures that change
// the mount status of many drives at once.
#include <vector>

#include "Db/Proc/MMS2GetCacheMountExpiredDriveList.h"
#include "Db/Proc/MMS2SetAllDrivesAsStuckForMountAndUnmount.h"
#include "Db/Proc/MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted.h"
#include "Db/Proc/MMS2SetAllMountTimedOutOccupiedDrivesAsStuck.h"
#include "Db/Proc/MMS2SetAllMountedDrivesAsStuckForLibraryController.h"
#include "Db/Proc/MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting.h"
#include "Db/Proc/MMS2SetMountStatusAsStuckForDrvController.h"
#include "Db/Proc/MMS2SetMountStatusAsStuckForHost.h"
#include "Db/Proc/MMS2SetMountStatusAsStuckForLibraryController.h"
#include "Db/Proc/MMS2SetMountStatusAsStuckForLibraryHost.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

namespace {

// These are the MountStatus values this file relies on: 2 for mounting, 3 for unmounting and 4 for
// occupied.
constexpr int kDriveMountingStatus = 2;
constexpr int kDriveUnmountingStatus = 3;
constexpr int kDriveOccupiedMountStatus = 4;
// The selector the bulk procedures are always given.
constexpr int kDriveBulkProcedureInput = 2;

// Returns the current time in whole seconds as long long, to match the %lld used in the update
// texts.
long long driveMountsNow() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

// ---- Mount status ---------------------------------------------------------------------------------

MmStatus MMDriveDB::setMountStatus(int driveId, int mountStatus, DBtran* tran) {
    // If a stand-alone drive is asked to go to status 4 (occupied), it is left unchanged and 0 is
    // returned. Otherwise MountStatus and LastUseTime are written in one update. If the
    // stand-alone lookup fails, the result is -1.
    bool standAlone = false;
    if (isStandAloneDrive(driveId, standAlone) != 0) return -1;
    if (standAlone && mountStatus == kDriveOccupiedMountStatus) return 0;
    return updateDrive(driveId, MMDBsprintfSized("MountStatus = %d, LastUseTime = %lld", mountStatus, driveMountsNow()),
                       tran);
}

MmStatus MMDriveDB::getMountStatus(int driveId, int& mountStatus, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    mountStatus = row.MountStatus;
    return 0;
}

// findVolume finds the drive row that holds the volume, so this fails when no drive has the volume
// loaded.
MmStatus MMDriveDB::getMountStatusByVolumeId(int volumeId, int& mountStatus, DBtran* tran) {
    MMDrive_t row;
    if (findVolume(volumeId, row, tran) != 0) return -1;
    mountStatus = row.MountStatus;
    return 0;
}

MmStatus MMDriveDB::getMountingUnmountingDriveCount(int masterPoolId, int& count, DBtran* tran) {
    // Only drives named in some MMResource row are counted. A drive counts if that row's MediaId
    // differs from the drive's current MediaId, or if the drive is mounting (2) or unmounting (3).
    return countWhere(MMDBsprintfSized("MasterPoolId = %d AND DriveId IN (SELECT R.DriveId FROM MMResource AS R, MMDrive "
                                       "AS D WHERE (R.DriveId = D.DriveId AND ((R.MediaId != D.MediaId) OR "
                                       "(D.MountStatus = %d OR D.MountStatus = %d))))",
                                       masterPoolId, kDriveMountingStatus, kDriveUnmountingStatus),
                      count, tran);
}

// ---- Times ----------------------------------------------------------------------------------------

MmStatus MMDriveDB::setLastLogicalUnmountTime(int driveId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("LastLogicalUnmountTime = %lld", driveMountsNow()), tran);
}

MmStatus MMDriveDB::resetLastLogicalUnmountTime(int driveId, DBtran* tran) {
    // Writing 0 makes "now minus LastLogicalUnmountTime" equal to the current time.
    // getOccupiedNotReserveDriveList then treats the drive as idle past any idle threshold smaller
    // than that.
    return updateDrive(driveId, MMDBsprintfSized("LastLogicalUnmountTime = %d", 0), tran);
}

MmStatus MMDriveDB::setLastUseTime(int driveId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("LastUseTime = %lld", driveMountsNow()), tran);
}

MmStatus MMDriveDB::getLastLogicalUnmountTime(int driveId, MDTime& time, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    // The stored value is in whole seconds, as written by setLastLogicalUnmountTime.
    time.init(row.LastLogicalUnmountTime);
    return 0;
}

MmStatus MMDriveDB::getLastUseTime(int driveId, MDTime& time, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    time.init(row.LastUseTime);
    return 0;
}

// ---- File markers ---------------------------------------------------------------------------------

MmStatus MMDriveDB::setFileMarker(int volumeId, int fileMarker, int cacheType, DBtran* tran) {
    // The update is keyed on VolumeId, not DriveId, so it changes every drive row that holds the
    // volume. When no row holds it, nothing changes.
    std::string where = MMDBsprintfSized("VolumeId = %d", volumeId);
    std::string set = MMDBsprintfSized("CurrentFileMarker = %d, FileMarkerCacheType = %d", fileMarker, cacheType);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMDriveDB::getFileMarker(int volumeId, int& fileMarker, int& cacheType, DBtran* tran) {
    MMDrive_t row;
    if (findVolume(volumeId, row, tran) != 0) return -1;
    fileMarker = row.CurrentFileMarker;
    cacheType = row.FileMarkerCacheType;
    return 0;
}

// ---- Cached mounts --------------------------------------------------------------------------------

MmStatus MMDriveDB::getCacheMountDriveListByLibraryId(int libraryId, bool reservedOnly, MMDrive_t*& list, int& count,
                                                      DBtran* tran) {
    // Both variants pick drives with a positive id, a non-magnetic type, a positive VolumeId and a
    // positive MountStatus, in any master pool of the library. reservedOnly also requires that
    // either the drive or its volume appears in MMResource.
    const char* format =
        reservedOnly
            ? "DriveId > %d AND DriveTypeId <> %d AND VolumeId > %d AND MountStatus > %d AND (MasterPoolId in (SELECT "
              "MasterPoolId FROM MMMasterPool WHERE LibraryId = %d)) AND ((DriveId in (SELECT DriveId FROM MMResource)) "
              "OR (VolumeId in (SELECT VolumeId FROM MMResource)))"
            : "DriveId > %d AND DriveTypeId <> %d AND VolumeId > %d AND MountStatus > %d AND (MasterPoolId in (SELECT "
              "MasterPoolId FROM MMMasterPool WHERE LibraryId = %d))";
    return listWhere(MMDBsprintfSized(format, 0, kMagneticDriveTypeId, 0, 0, libraryId), nullptr, list, count, tran);
}

MmStatus MMDriveDB::getCacheMountFreeDriveListByMasterPoolId(int masterPoolId, MMDrive_t*& list, int& count,
                                                             DBtran* tran) {
    // This is the counterpart of the reserved list, limited to one master pool. Neither the drive
    // nor its volume may appear in MMResource.
    return listWhere(MMDBsprintfSized("DriveId > %d AND DriveTypeId <> %d AND VolumeId > %d AND MountStatus > %d AND "
                                      "MasterPoolId = %d AND ((DriveId NOT in (SELECT DriveId FROM MMResource)) AND "
                                      "(VolumeId NOT in (SELECT VolumeId FROM MMResource)))",
                                      0, kMagneticDriveTypeId, 0, 0, masterPoolId),
                     nullptr, list, count, tran);
}

// The procedure runs on its own rather than in the caller's transaction, and the DBtran argument
// is ignored. count is set to 0 first, so a failed fetch or allocation still reports 0 entries. On
// an empty result, list is not allocated or touched.
MmStatus MMDriveDB::getCacheMountExpiredDriveList(MMDrive_t*& list, int& count, DBtran*) {
    MMS2GetCacheMountExpiredDriveList call(nullptr);
    call.setIsolationType(4);
    call.setValues(kDriveBulkProcedureInput);
    std::vector<MMS2GetCacheMountExpiredDriveList_t> rows;
    count = 0;
    if (fetchAllRows(call, rows) != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    if (rows.empty()) return 0;
    if (allocateDBList(list, static_cast<int>(rows.size()), __FILE__, __LINE__) != 0) return -1;
    count = static_cast<int>(rows.size());
    // Only the status, pool, media and volume columns the procedure returns are copied. The other
    // fields of each entry stay as allocateDBList left them.
    for (int i = 0; i < count; ++i) {
        const MMS2GetCacheMountExpiredDriveList_t& from = rows[static_cast<std::size_t>(i)];
        MMDrive_t& to = list[i];
        to.DriveId = from.DriveId;
        to.DriveSoftState = from.DriveSoftState;
        to.DriveEnabled = from.DriveEnabled;
        to.DriveBroken = from.DriveBroken;
        to.CleaningRequired = from.CleaningRequired;
        to.DriveOccupied = from.DriveOccupied;
        to.MediaId = from.MediaId;
        to.MasterPoolId = from.MasterPoolId;
        to.VolumeId = from.VolumeId;
        to.MountStatus = from.MountStatus;
    }
    return 0;
}

// ---- Bulk mount-status procedures -----------------------------------------------------------------

template <class Binding>
MmStatus MMDriveDB::runMountStatusProcedure(int input) {
    // Never the caller's transaction: the change stands whatever the caller does afterwards.
    Binding call(nullptr);
    call.setIsolationType(4);
    call.setValues(input);
    const int rc = getOneRow(call, false, -1, 0);
    // kNoData counts as success, so a procedure that changes no drives or returns no row is not an
    // error. Every other code becomes MM_STATUS_UPDATE_FAILED.
    if (rc == 0 || rc == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

// Like the wrappers below, this ignores its DBtran argument and passes only the id to its
// procedure.
MmStatus MMDriveDB::setMountStatusAsStuckForLibraryHost(int id, DBtran*) {
    return runMountStatusProcedure<MMS2SetMountStatusAsStuckForLibraryHost>(id);
}

MmStatus MMDriveDB::setMountStatusAsStuckForHost(int id, DBtran*) {
    return runMountStatusProcedure<MMS2SetMountStatusAsStuckForHost>(id);
}

MmStatus MMDriveDB::setMountStatusAsStuckForLibraryController(int libraryControllerId, DBtran*) {
    return runMountStatusProcedure<MMS2SetMountStatusAsStuckForLibraryController>(libraryControllerId);
}

MmStatus MMDriveDB::setMountStatusAsStuckForDrvController(int driveControllerId, DBtran*) {
    return runMountStatusProcedure<MMS2SetMountStatusAsStuckForDrvController>(driveControllerId);
}

MmStatus MMDriveDB::setAllMountedDrivesAsStuckForLibraryController(int libraryControllerId, DBtran*) {
    return runMountStatusProcedure<MMS2SetAllMountedDrivesAsStuckForLibraryController>(libraryControllerId);
}

// Procedures that apply to all drives take no id and always receive kDriveBulkProcedureInput.
MmStatus MMDriveDB::setAllDrivesAsStuckForMountAndUnmount(DBtran*) {
    return runMountStatusProcedure<MMS2SetAllDrivesAsStuckForMountAndUnmount>(kDriveBulkProcedureInput);
}

MmStatus MMDriveDB::setAllStdAlnDrivesAsNotMountedForMountingAndUnmounting(DBtran*) {
    return runMountStatusProcedure<MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting>(
        kDriveBulkProcedureInput);
}

MmStatus MMDriveDB::setAllMountTimedOutNotOccupiedDrivesAsNotMounted(DBtran*) {
    return runMountStatusProcedure<MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted>(kDriveBulkProcedureInput);
}

// Whatever rows the fetch left in rows are appended to driveIds before rc is checked, so the
// vector can grow even when -1 is returned. Existing entries are kept. With nullptr, no ids are
// collected.
MmStatus MMDriveDB::setAllMountTimedOutOccupiedDrivesAsStuck(std::vector<int>* driveIds, DBtran*) {
    MMS2SetAllMountTimedOutOccupiedDrivesAsStuck call(nullptr);
    call.setIsolationType(4);
    call.setValues(kDriveBulkProcedureInput);
    std::vector<MMS2SetAllMountTimedOutOccupiedDrivesAsStuck_t> rows;
    const int rc = fetchAllRows(call, rows);
    if (driveIds != nullptr)
        for (const MMS2SetAllMountTimedOutOccupiedDrivesAsStuck_t& row : rows) driveIds->push_back(row.DriveId);
    if (rc == 0) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}
