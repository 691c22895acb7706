// MMLibraryDB: the library behind a key the caller holds, and the lists of libraries that
// background work walks. Names, aliases, serial numbers and GUIDs are formatter arguments inside
// quoted literals, so a quote in them is data.
#include "MediaManager/DBInterface/MMLibraryDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "Platform/Util/TimeSource.h"

// Each lookup formats a WHERE clause into a 4096-byte stack buffer and passes it either to
// getRowForQuery for one record or to GetListForQuery for a list and count. Both return 0 on
// success and -1 with the error set otherwise. Lookups by a text key refuse a null pointer before
// any query runs. Lookups by a related id resolve the owning library through a subquery, e.g.
// drive pool to master pool to library. The list queries filter by controller, type, state or
// subtype, and the two is-library checks only compare type ids.
template <class... Args>
MmStatus MMLibraryDB::lookUp(DBtran* tran, MMLibrary_t& rec, const char* format, Args... args) {
    char where[4096];
    // The formatter is given one byte less than the buffer holds.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, args...);
    return getRowForQuery(where, rec, tran);
}

// Same formatting as lookUp, but the clause selects many rows, returned through list and count;
// the other files free such lists with DeleteList.
template <class... Args>
MmStatus MMLibraryDB::listOf(DBtran* tran, MMLibrary_t*& list, int& count, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, args...);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

namespace {

// Returns true and sets MM_STATUS_NULL_ARGUMENT for a null key, so callers read it as "refused,
// return -1".
bool refuseNull(MMLibraryDB& self, const void* key) {
    if (key != nullptr) return false;
    self.setError(MM_STATUS_NULL_ARGUMENT);
    return true;
}

}  // namespace

MmStatus MMLibraryDB::getInfo(int libraryId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec, "%s = %d", "LibraryId", libraryId);
}

MmStatus MMLibraryDB::getInfo(const char* libraryName, MMLibrary_t& rec, DBtran* tran) {
    if (refuseNull(*this, libraryName)) return -1;
    // Names are matched in a plain quoted literal, while alias and serial number use the N'%b'
    // form.
    return lookUp(tran, rec, "%s = '%s'", "LibraryName", libraryName);
}

MmStatus MMLibraryDB::getInfoByAliasName(const char* aliasName, MMLibrary_t& rec, DBtran* tran) {
    if (refuseNull(*this, aliasName)) return -1;
    return lookUp(tran, rec, "%s = N'%b'", "AliasName", aliasName);
}

MmStatus MMLibraryDB::getInfoBySerialNumber(const char* serialNumber, MMLibrary_t& rec, DBtran* tran) {
    if (refuseNull(*this, serialNumber)) return -1;
    // The column is written into the format itself rather than passed as an argument, with the
    // same resulting clause.
    return lookUp(tran, rec, "SerialNumber = N'%b'", serialNumber);
}

MmStatus MMLibraryDB::getInfoByLibCtrlId(int libraryControllerId, MMLibrary_t& rec, DBtran* tran) {
    // Controller id 0 is refused before querying; the other id lookups pass any value through and
    // leave a missing row to getRowForQuery.
    if (libraryControllerId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return lookUp(tran, rec,
                  "LibraryId = (select LC.LibraryId from MMLibraryController as LC where LC.LibraryControllerId = %d)",
                  libraryControllerId);
}

MmStatus MMLibraryDB::getInfoByGUID(const char* guid, MMLibrary_t& rec, DBtran* tran) {
    if (refuseNull(*this, guid)) return -1;
    // GUIDs of 34 characters or more are refused; 33 characters still reach the query.
    if (std::strlen(guid) >= 34) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return lookUp(tran, rec, "%s = '%s'", "ExternalGUID", guid);
}

MmStatus MMLibraryDB::getInfoByDrvPoolId(int drivePoolId, MMLibrary_t& rec, DBtran* tran) {
    // The scalar subquery joins the drive pool to its master pool to reach the library id.
    return lookUp(tran, rec,
                  "LibraryId = (select MP.LibraryId from MMMasterPool as MP, MMDrivePool as DP where MP.MasterPoolId = "
                  "DP.MasterPoolId AND DP.DrivePoolId = %d)",
                  drivePoolId);
}

MmStatus MMLibraryDB::getInfoBySpareGrpId(int spareGroupId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec,
                  "LibraryId = (select SP.LibraryId from MMSpareGroup as SP where SP.SpareGroupId = %d)",
                  spareGroupId);
}

MmStatus MMLibraryDB::getInfoByReservationId(int reservationId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec, "LibraryId = ( SELECT LibraryId FROM MMResource WHERE ReservationId = %d )",
                  reservationId);
}

MmStatus MMLibraryDB::getInfoByMountPathId(int mountPathId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec, "LibraryId = (select MP.LibraryId from MMMountPath as MP where MP.MountPathId = %d)",
                  mountPathId);
}

MmStatus MMLibraryDB::getInfoByMasterPoolId(int masterPoolId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec, "LibraryId = (select MP.LibraryId from MMMasterPool as MP where MP.MasterPoolId = %d)",
                  masterPoolId);
}

MmStatus MMLibraryDB::getInfoByDriveId(int driveId, MMLibrary_t& rec, DBtran* tran) {
    // `distinct` makes the subquery yield one value when the drive's master pools name the same
    // library more than once.
    return lookUp(tran, rec,
                  "LibraryId = (select distinct MP.LibraryId from MMMasterPool as MP where MP.MasterPoolId IN ( SELECT "
                  "MD.MasterPoolId FROM MMDrive as MD WHERE MD.DriveId = %d))",
                  driveId);
}

MmStatus MMLibraryDB::getInfoBySlot(int slotId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec,
                  "LibraryId = (SELECT LibraryId from MMBay as B, MMSlot as S where B.BayId = S.BayId and S.SlotId = %d)",
                  slotId);
}

MmStatus MMLibraryDB::getInfoByDeviceId(int deviceId, MMLibrary_t& rec, DBtran* tran) {
    return lookUp(tran, rec,
                  "LibraryId =  (select ML.LibraryId from MMLibrary ML inner join MMMountPath MP on MP.LibraryId = "
                  "ML.LibraryId inner join MMMountPathToStorageDevice MSD on MSD.MountPathId = MP.MountPathId where "
                  "MSD.DeviceId = %d)",
                  deviceId);
}

MmStatus MMLibraryDB::getInfoByMedGrpId(int mediaGroupId, MMLibrary_t& rec, DBtran* tran) {
    // The media group is read first, with no transaction, so a group without a drive pool gets its
    // own status instead of a not-found from the library query.
    MMMediaGroupDB groups(*getLogger());
    MMMediaGroup_t group;
    if (groups.getInfo(mediaGroupId, group, nullptr) != 0) {
        getErrCodeAndString(groups);
        return -1;
    }
    if (group.DrivePoolId <= 0) {
        setError(mmdb::library::kStatusGroupWithoutDrivePool);
        return -1;
    }
    return lookUp(tran, rec,
                  "LibraryId = (select MP.LibraryId from MMMasterPool as MP, MMDrivePool as DP, MMMediaGroup as MG "
                  "where MP.MasterPoolId = DP.MasterPoolId AND DP.DrivePoolId = MG.DrivePoolId AND MG.MediaGroupId = "
                  "%d)",
                  mediaGroupId);
}

MmStatus MMLibraryDB::getListOnLibAgent(int clientId, MMLibrary_t*& list, int& count, DBtran* tran) {
    // Returns every library that has a controller on the given client.
    return listOf(tran, list, count,
                  "LibraryId IN (select LC.LibraryId from MMLibraryController as LC where LC.ClientId = %d)", clientId);
}

MmStatus MMLibraryDB::getListOfRsmLibraryOnLibAgent(int clientId, MMLibrary_t*& list, int& count, DBtran* tran) {
    // Restricts to controllers of type 2 on the given client.
    return listOf(tran, list, count,
                  "LibraryId IN (select LC.LibraryId from MMLibraryController as LC, MMHost as H where "
                  "LC.LibraryControllerType = %d AND LC.ClientId = %d)",
                  2, clientId);
}

MmStatus MMLibraryDB::getListOnAllLibAgents(MMLibrary_t*& list, int& count, DBtran* tran) {
    // A fixed clause needs no formatting step, so the list query is called directly.
    char where[] = "LibraryId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryDB::getListOfNonMagneticLibrary(MMLibrary_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, "LibraryId > 0 and LibraryTypeId != %d", mmdb::library::kTypeMagnetic);
}

MmStatus MMLibraryDB::getListOfOfflineLibrary(MMLibrary_t*& list, int& count, int intervalMinutes, DBtran* tran) {
    // Current time is truncated to int for the formatter.
    const int now = static_cast<int>(mmdb::nowSeconds());
    // Offline means: at least one inactive controller, no active controller, enabled, type 1 or 2,
    // and a next check time that is either 0 or older than now minus the interval. An interval of
    // 10 minutes compares against now - 600.
    return listOf(tran, list, count,
                  "LibraryId in (select libraryid from MMLibraryController where librarycontrolleractive = 0) and "
                  "LibraryId not in (select libraryid from MMLibraryController where librarycontrolleractive = 1) and "
                  "LibraryId > 0 and LibraryEnabled = %d and ((LibraryTypeId = %d) or (LibraryTypeId = %d)) AND ( "
                  "(StdAlnNextChkTime = 0) OR (StdAlnNextChkTime > 0 AND StdAlnNextChkTime < (%d - %d)) )",
                  1, 1, 2, now, intervalMinutes * 60);
}

MmStatus MMLibraryDB::getListOfLibForRemoveStuckMedia(int clientId, MMLibrary_t*& list, int& count, DBtran* tran) {
    // clientId is used three times: a positive id limits controllers to that client, and 0 makes
    // "%d = 0" true for every controller. The result is then intersected with active controllers
    // in soft state 1. The remaining filters exclude magnetic, disabled, broken and some
    // media-type ranges.
    return listOf(tran, list, count,
                  "LibraryId IN (select libraryid from MMLibraryController where ((%d > 0) and clientid = %d) or %d = 0 "
                  "intersect select libraryid from MMLibraryController where LibraryControllerActive = 1 and "
                  "LibraryControllerSoftState = 1) and LibraryTypeId <> %d and LibraryEnabled = 1 and LibrarySoftState "
                  "= 1 and LibraryBroken = 0 and (BarCodeReaderPresent = 1  or InventoryInProgress = %d) and "
                  "LibraryAttribute & %d > 0 and ExtendedAttributes & %d = 0 and DefaultMediaTypeId NOT BETWEEN %d "
                  "and %d",
                  clientId, clientId, clientId, mmdb::library::kTypeMagnetic, 0, 64, 4096, 11001, 11999);
}

MmStatus MMLibraryDB::getListOfOpticalLibraryForHost(int clientId, MMLibrary_t*& list, int& count, DBtran* tran) {
    // Limits to libraries of type 2, 5 or 7 with a controller on the given client.
    return listOf(tran, list, count,
                  "LibraryId > 0 and LibraryTypeId IN (%d, %d, %d)and LibraryId IN (select LC.LibraryId from "
                  "MMLibraryController as LC where LC.ClientId = %d)",
                  2, 5, 7, clientId);
}

MmStatus MMLibraryDB::getListOfLSLibrary(MMLibrary_t*& list, int& count, DBtran* tran) {
    // Lists every library of the library-server subtype, with no filter on id.
    return listOf(tran, list, count, "LibrarySubType = %d", mmdb::library::kSubTypeLibraryServer);
}

void MMLibraryDB::isLibraryStandAlone(int libraryTypeId, bool& result) {
    // No database access; true for either of the two stand-alone type ids.
    result = libraryTypeId == mmdb::library::kTypeStandAlone || libraryTypeId == mmdb::library::kTypeStandAloneOptical;
}

void MMLibraryDB::isLibraryMagnetic(int libraryTypeId, bool& result) {
    result = libraryTypeId == mmdb::library::kTypeMagnetic;
}
