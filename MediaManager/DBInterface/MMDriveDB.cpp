// MMDriveDB: the object, its checks, the look-ups of one drive, the lists and the counts.
#include "MediaManager/DBInterface/MMDriveDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// Length of a text field that may lack its terminator: the field's size then, which is over any
// limit the checks apply.
template <std::size_t N>
std::size_t fieldLength(const char (&field)[N]) {
    return strnlen(field, N);
}

// Clause for drives whose master pool belongs to the library; its one %d takes the library id, as
// in getList.
constexpr const char* kInLibrary =
    "MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d)";

}  // namespace

// Registers this object with the logger under the class name.
MMDriveDB::MMDriveDB(MMDebug& logger) { initBase(logger, "MMDriveDB"); }

MMDriveDB::~MMDriveDB() = default;

// Checks run in a fixed order and stop at the first failure. Length failures set
// MM_STATUS_STRING_TOO_LONG, bad ids set MM_STATUS_INVALID_ARGUMENT, and a checkString failure
// returns -1 with whatever error checkString set.
MmStatus MMDriveDB::checkValues(const MMDrive_t& row) {
    auto tooLong = [this] {
        setErrorCode(MM_STATUS_STRING_TOO_LONG);
        setErrorFlag(true);
        return -1;
    };
    auto invalid = [this] {
        setErrorCode(MM_STATUS_INVALID_ARGUMENT);
        setErrorFlag(true);
        return -1;
    };
    // checkString measures up to the terminator; a field without one is too long by itself.
    if (fieldLength(row.DriveName) > 1024) return tooLong();
    if (checkString(row.DriveName, 1024) != 0) return -1;
    // AliasName is only length-checked and never passed to checkString.
    if (fieldLength(row.AliasName) > 4096) return tooLong();
    if (fieldLength(row.DriveVendor) > 16) return tooLong();
    if (checkString(row.DriveVendor, 16) != 0) return -1;
    if (fieldLength(row.DriveModel) > 32) return tooLong();
    if (checkString(row.DriveModel, 32) != 0) return -1;
    if (fieldLength(row.FirmwareRevision) > 32 || fieldLength(row.SerialNumber) > 32 ||
        fieldLength(row.WWNNumber) > 64 || fieldLength(row.ExternalGUID) > 33)
        return tooLong();
    // A non-zero DriveId, a negative MediaId, or a zero MasterPoolId or DriveTypeId is rejected.
    // MediaId 0 passes.
    if (row.DriveId != 0 || row.MediaId < 0 || row.MasterPoolId == 0 || row.DriveTypeId == 0) return invalid();
    return 0;
}

// ---- One drive --------------------------------------------------------------------------------------

MmStatus MMDriveDB::readWhere(std::string where, MMDrive_t& row, DBtran* tran) {
    // where is taken by value, so data() gives the mutable buffer that getRowForQuery needs.
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDriveDB::getInfo(int driveId, MMDrive_t& row, DBtran* tran) {
    char where[4096];
    // The formatted clause is limited to sizeof where - 1, that is 4095 characters.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDriveDB::getInfo(int elementAddress, int libraryId, MMDrive_t& row, DBtran* tran) {
    // The drive number comes from the element address relative to the library's BaseAddress. For
    // example, address 260 with BaseAddress 256 gives DriveNumber 5. The master-pool filter keeps
    // the match inside the same library.
    return readWhere(MMDBsprintfSized("DriveNumber = (select (%d - BaseAddress + 1) from MMLibrary where LibraryId = %d) "
                                   "And MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where "
                                   "MP.LibraryId = %d)",
                                   elementAddress, libraryId, libraryId),
                     row, tran);
}

MmStatus MMDriveDB::getInfo(const char* serialNumber, int libraryId, MMDrive_t& row, DBtran* tran) {
    return readWhere(MMDBsprintfSized("SerialNumber = '%s' And MasterPoolId IN (select MP.MasterPoolId from MMMasterPool "
                                   "as MP where MP.LibraryId = %d)",
                                   serialNumber, libraryId),
                     row, tran);
}

MmStatus MMDriveDB::getInfo(const char* driveName, MMDrive_t& row, DBtran* tran) {
    // A null name is rejected before any formatting.
    if (driveName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return readWhere(MMDBsprintfSized("DriveName = '%s'", driveName), row, tran);
}

MmStatus MMDriveDB::getInfoByAliasName(const char* alias, MMDrive_t& row, DBtran* tran) {
    if (alias == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return readWhere(MMDBsprintfSized("AliasName = N'%b'", alias), row, tran);
}

MmStatus MMDriveDB::getInfoByGUID(const char* guid, MMDrive_t& row, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // 33 is the same limit checkValues applies to ExternalGUID. A longer value is refused before
    // any query.
    if (std::strlen(guid) > 33) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return readWhere(MMDBsprintfSized("ExternalGUID = '%s'", guid), row, tran);
}

MmStatus MMDriveDB::getInfoByMid(int mediaId, MMDrive_t& row, DBtran* tran) {
    // The list queries treat MediaId 0 as a drive without media, so a lookup by 0 is refused.
    if (mediaId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return readWhere(MMDBsprintfSized("MediaId = %d", mediaId), row, tran);
}

MmStatus MMDriveDB::getInfoByDrvCtrlId(int driveControllerId, MMDrive_t& row, DBtran* tran) {
    // Zero is refused. Otherwise, the subquery turns the controller id into its drive's id.
    if (driveControllerId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return readWhere(MMDBsprintfSized("DriveId = (select DriveId from MMDriveController as DC where "
                                   "DC.DriveControllerId = %d)",
                                   driveControllerId),
                     row, tran);
}

MmStatus MMDriveDB::getInfoByVolumeAndDrivePool(int volumeId, int drivePoolId, MMDrive_t& row, DBtran* tran) {
    return readWhere(MMDBsprintfSized("MediaId in (select MediaId from MMVolume where VolumeId = %d) AND MasterPoolId in "
                                   "(select MasterPoolId from MMDrivePool where DrivePoolId = %d)",
                                   volumeId, drivePoolId),
                     row, tran);
}

// ---- Lists ------------------------------------------------------------------------------------------

MmStatus MMDriveDB::listWhere(std::string where, const char* order, MMDrive_t*& list, int& count, DBtran* tran) {
    // orderBy keeps the ORDER BY text alive for the call; a null order is passed on as null, so
    // the query has no ordering.
    std::string orderBy = order != nullptr ? order : "";
    return GetListForQuery(where.data(), order != nullptr ? orderBy.data() : nullptr, list, count, tran, __FILE__,
                           __LINE__);
}

MmStatus MMDriveDB::getListOnDriveAgent(int hostClientId, MMDrive_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("MasterPoolId IN (select DP.MasterPoolId from MMDrivePool as DP where "
                                   "DP.ClientId = %d)",
                                   hostClientId),
                     nullptr, list, count, tran);
}

MmStatus MMDriveDB::getListOnAllDriveAgents(MMDrive_t*& list, int& count, DBtran* tran) {
    // Only drives in pools of clients with id above 1 are included, and magnetic drive types are
    // left out.
    return listWhere(MMDBsprintfSized("DriveTypeId != %d and MasterPoolId in (select DP.MasterPoolId from MMDrivePool as "
                                   "DP where DP.ClientId > 1)",
                                   kMagneticDriveTypeId),
                     nullptr, list, count, tran);
}

MmStatus MMDriveDB::getOccupiedDriveList(int libraryId, MMDrive_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND "
                                   "DriveOccupied = %d AND DriveTypeId != %d",
                                   libraryId, 1, kMagneticDriveTypeId),
                     nullptr, list, count, tran);
}

MmStatus MMDriveDB::getOccupiedListWithMedia(int libraryId, MMDrive_t*& list, int& count, DBtran* tran) {
    // Same filter as getOccupiedDriveList, plus MediaId != 0, with results sorted by MediaId.
    return listWhere(MMDBsprintfSized("MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND "
                                   "DriveOccupied = %d AND MediaId != 0 AND DriveTypeId != %d",
                                   libraryId, 1, kMagneticDriveTypeId),
                     "MediaId", list, count, tran);
}

MmStatus MMDriveDB::getOccupiedListForMP(int masterPoolId, MMDrive_t*& list, int& count, DBtran* tran) {
    // Unlike the library-wide lists, this one has no drive-type filter.
    return listWhere(MMDBsprintfSized("MasterPoolId = %d And DriveOccupied = 1 And MediaId != 0", masterPoolId), nullptr,
                     list, count, tran);
}

MmStatus MMDriveDB::getOccupiedListForDP(int drivePoolId, MMDrive_t*& list, int& count, DBtran* tran) {
    // A drive is included if any of its controller rows lies in the drive pool.
    return listWhere(MMDBsprintfSized("DriveOccupied = 1 And MediaId != 0 AND DriveId IN (Select DriveId from "
                                   "MMDriveController WHERE DrivePoolId = %d)",
                                   drivePoolId),
                     nullptr, list, count, tran);
}

MmStatus MMDriveDB::getOccupiedListWithMediaForStandAlone(int libraryId, MMDrive_t*& list, int& count,
                                                          DBtran* tran) {
    // No DriveOccupied test here: any drive in the library holding media is listed.
    return listWhere(MMDBsprintfSized("MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND "
                                   "MediaId != 0",
                                   libraryId),
                     "MediaId", list, count, tran);
}

MmStatus MMDriveDB::getList(int libraryId, MMDrive_t*& list, int& count, DBtran* tran) {
    // Sorted by DriveNumber, so drives come out in slot order.
    return listWhere(MMDBsprintfSized(kInLibrary, libraryId), "DriveNumber", list, count, tran);
}

MmStatus MMDriveDB::getListInMasterPool(int masterPoolId, MMDrive_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("MasterPoolId = %d", masterPoolId), "DriveNumber", list, count, tran);
}

MmStatus MMDriveDB::getNonReservedListForDP(int drivePoolId, MMDrive_t*& list, int& count, DBtran* tran) {
    // A drive qualifies only if it is enabled, not broken, absent from MMResource and has a
    // controller in the pool.
    return listWhere(MMDBsprintfSized("DriveEnabled = 1 And DriveBroken = 0 AND DriveId NOT IN (Select DriveId from "
                                   "MMResource) AND DriveId IN (Select DriveId from MMDriveController WHERE "
                                   "DrivePoolId = %d)",
                                   drivePoolId),
                     nullptr, list, count, tran);
}

MmStatus MMDriveDB::getListByRequestId(int requestId, MMDrive_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("RequestId = %d", requestId), nullptr, list, count, tran);
}

// ---- Counts -----------------------------------------------------------------------------------------

MmStatus MMDriveDB::countWhere(std::string where, int& count, DBtran* tran) {
    // Counts MMDrive rows matching the clause; where is taken by value for a mutable buffer.
    return countForQuery<MMDrive>(where.data(), count, tran);
}

MmStatus MMDriveDB::getTotalDrives(int libraryId, int& count, DBtran* tran) {
    return countWhere(MMDBsprintfSized("MasterPoolId IN (select MasterPoolId from MMMasterPool as MP where "
                                    "MP.LibraryId = %d)",
                                    libraryId),
                      count, tran);
}

MmStatus MMDriveDB::getOccupiedDrives(int libraryId, int& count, DBtran* tran) {
    return countWhere(MMDBsprintfSized("MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND "
                                    "DriveOccupied = %d",
                                    libraryId, 1),
                      count, tran);
}

// ---- Online test ------------------------------------------------------------------------------------

void MMDriveDB::isDriveOnline(const MMDrive_t& row, bool& online) {
    // All three conditions must hold. For example, soft state 1, enabled 1 and broken 1 gives
    // offline.
    online = row.DriveSoftState == 1 && row.DriveEnabled == 1 && row.DriveBroken == 0;
}

MmStatus MMDriveDB::isDriveOnline(int driveId, bool& online, DBtran* tran) {
    MMDrive_t row;
    // On a failed read, online is left unchanged and -1 is returned.
    if (getInfo(driveId, row, tran) != 0) return -1;
    isDriveOnline(row, online);
    return 0;
}

// ---- State-history hooks ----------------------------------------------------------------------------

void MMDriveDB::updateStateHistory(int, int, DriveOfflineReasons, bool) {}

// Empty body; calls to it change nothing.
void MMDriveDB::updateStateForHost(int, int, int, DriveOfflineReasons) {}

// ---- Wrappers ---------------------------------------------------------------------------------------

MmStatus MMDriveDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // The wrappers below only forward to the shared templates, with MMDrive as the row type.
    return updateForQuery<MMDrive>(where, set, tran);
}

MmStatus MMDriveDB::getRowForQuery(char* where, MMDrive_t& row, DBtran* tran) {
    return rowForQuery<MMDrive>(where, row, tran);
}

MmStatus MMDriveDB::GetListForQuery(char* where, char* orderBy, MMDrive_t*& list, int& count, DBtran* tran,
                                    const char* file, int line) {
    return listForQuery<MMDrive>(where, orderBy, list, count, tran, file, line);
}

// Forwards to BaseDeleteList with the caller's file and line.
void MMDriveDB::DeleteList(MMDrive_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
