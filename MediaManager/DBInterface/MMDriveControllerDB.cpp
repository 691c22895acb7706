/*
 * Reads and changes drive-controller rows by building each WHERE or SET text with
 * MMDBsprintfSized, which returns a std::string, and passing it to the generic row templates bound
 * to MMDriveController. Single-row reads go through readWhere and lists through listWhere. Both
 * take the text by value, so its buffer can be handed on as a writable char*. Updates go through
 * executeUpdateQuery, and most callers drop its database code. The text-based add and set methods
 * check their arguments before any statement. The two drive-pool methods use EXISTS and NOT EXISTS
 * subqueries with the same conditions, so within a pool they see complementary sets of rows.
 */
#include "MediaManager/DBInterface/MMDriveControllerDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// The standby paths of a drive: not active, enabled and accessible, on a soft-enabled and
// enabled host; the first form also wants the controller soft-enabled.
constexpr const char* kAliveByDrive =
    "DriveControllerId in (select DC.DriveControllerId from  MMDriveController AS DC, MMHost as H where "
    "DC.DriveId = %d and DC.DriveControllerActive = %d and DC.DriveControllerSoftState = %d and "
    "DC.DriveControllerEnabled = %d and DC.DriveAccessible = %d and DC.ClientId = H.ClientId  and "
    "H.MmHostSoftState = %d and H.MmHostEnabled = %d)";
// Leaves out DC.DriveControllerSoftState, so it takes six numbers where kAliveByDrive takes seven.
constexpr const char* kAliveByDriveIgnoreSoftState =
    "DriveControllerId in (select DC.DriveControllerId from  MMDriveController AS DC, MMHost as H where "
    "DC.DriveId = %d and DC.DriveControllerActive = %d and DC.DriveControllerEnabled = %d and "
    "DC.DriveAccessible = %d and DC.ClientId = H.ClientId  and H.MmHostSoftState = %d and H.MmHostEnabled = %d)";
// Controllers of the pool whose drive has another controller in some other pool.
constexpr const char* kPoolPathsWithOtherPaths =
    "DrivePoolId = %d AND EXISTS (SELECT DC2.DriveControllerId FROM MMDriveController DC2 WHERE DC2.DrivePoolId <> "
    "%d AND DC2.DriveId = MMDriveController.DriveId)";
// Controllers of the pool whose drive has no controller in any other pool.
constexpr const char* kPoolPathsWithoutOtherPaths =
    "DrivePoolId = %d AND NOT EXISTS (SELECT DC2.DriveId FROM MMDriveController DC2 WHERE DC2.DrivePoolId <> %d "
    "AND DC2.DriveId = MMDriveController.DriveId)";

}  // namespace

MMDriveControllerDB::MMDriveControllerDB(MMDebug& logger) { initBase(logger, "MMDriveControllerDB"); }

MMDriveControllerDB::~MMDriveControllerDB() = default;

// ---- One controller -------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::readWhere(std::string where, MMDriveController_t& row, DBtran* tran) {
    // The database code is discarded here. Only getInfoForActiveCtrl, which calls getRowForQuery
    // itself, looks at it.
    int dbCode = 0;
    return getRowForQuery(where.data(), row, dbCode, tran);
}

MmStatus MMDriveControllerDB::getInfo(int controllerId, MMDriveController_t& row, DBtran* tran) {
    return readWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId), row, tran);
}

MmStatus MMDriveControllerDB::getInfo(const char* name, MMDriveController_t& row, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return readWhere(MMDBsprintfSized("%s = '%s'", "DriveControllerName", name), row, tran);
}

MmStatus MMDriveControllerDB::getInfoByDrivePool(int drivePoolId, int driveId, MMDriveController_t& row,
                                                 DBtran* tran) {
    return readWhere(MMDBsprintfSized("DrivePoolId = %d and DriveId = %d", drivePoolId, driveId), row, tran);
}

MmStatus MMDriveControllerDB::getInfoByDrvAndPoolId(int driveId, int drivePoolId, MMDriveController_t& row,
                                                    DBtran* tran) {
    return readWhere(MMDBsprintfSized("%s = %d AND %s = %d", "DriveId", driveId, "DrivePoolId", drivePoolId), row, tran);
}

MmStatus MMDriveControllerDB::getInfoForActiveCtrl(int driveId, MMDriveController_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized("DriveId = %d AND DriveControllerActive = %d", driveId, 1);
    int dbCode = 0;
    // On success the database code is never examined.
    if (getRowForQuery(where.data(), row, dbCode, tran) == 0) return 0;
    // Callers tell "the drive has no active path" (277) from a failed read (261).
    if (dbCode == 100) setErrorCode(MM_STATUS_NO_ACTIVE_CONTROLLER);
    return -1;
}

// ---- Online test ----------------------------------------------------------------------------------

void MMDriveControllerDB::isControllerOnline(const MMDriveController_t& row, bool& online) {
    // Each of the four fields must be exactly 1. For example, a controller with DriveAccessible =
    // 2 counts as offline even though the value is non-zero.
    online = row.DriveControllerSoftState == 1 && row.DriveControllerActive == 1 &&
             row.DriveControllerEnabled == 1 && row.DriveAccessible == 1;
}

MmStatus MMDriveControllerDB::isControllerOnline(int controllerId, bool& online, DBtran* tran) {
    MMDriveController_t row;
    // A failed read returns before the flag is written, so online keeps whatever the caller held.
    if (getInfo(controllerId, row, tran) != 0) return -1;
    isControllerOnline(row, online);
    return 0;
}

// ---- Lists ----------------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::listWhere(std::string where, MMDriveController_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDriveControllerDB::getList(MMDriveController_t*& list, int& count, DBtran* tran) {
    // Matches every controller numbered above 0. Rows numbered 0 or below never appear in this
    // list.
    return listWhere("DriveControllerId > 0", list, count, tran);
}

MmStatus MMDriveControllerDB::getListByDriveId(int driveId, MMDriveController_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("DriveId = %d", driveId), list, count, tran);
}

MmStatus MMDriveControllerDB::getListByHostId(int hostId, MMDriveController_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("%s = %d", "ClientId", hostId), list, count, tran);
}

MmStatus MMDriveControllerDB::getListByHstAndDrvId(int hostId, int driveId, MMDriveController_t*& list, int& count,
                                                   DBtran* tran) {
    return listWhere(MMDBsprintfSized("ClientId = %d and DriveId = %d", hostId, driveId), list, count, tran);
}

MmStatus MMDriveControllerDB::getListByDrvPoolId(int drivePoolId, MMDriveController_t*& list, int& count,
                                                 DBtran* tran) {
    return listWhere(MMDBsprintfSized("%s = %d", "DrivePoolId", drivePoolId), list, count, tran);
}

MmStatus MMDriveControllerDB::getListOfActiveByHostId(int hostId, MMDriveController_t*& list, int& count,
                                                      DBtran* tran) {
    return listWhere(MMDBsprintfSized("%s = %d and %s = %d", "ClientId", hostId, "DriveControllerActive", 1), list,
                     count, tran);
}

MmStatus MMDriveControllerDB::getListOfAliveByDriveId(int driveId, MMDriveController_t*& list, int& count,
                                                      DBtran* tran) {
    // The values fill the placeholders in order: the drive, active 0, soft state 1, enabled 1,
    // accessible 1, host soft state 1, host enabled 1.
    return listWhere(MMDBsprintfSized(kAliveByDrive, driveId, 0, 1, 1, 1, 1, 1), list, count, tran);
}

MmStatus MMDriveControllerDB::getListOfAliveByDriveIdIgnoreSoftState(int driveId, MMDriveController_t*& list,
                                                                     int& count, DBtran* tran) {
    // The values fill the placeholders in order: the drive, active 0, enabled 1, accessible 1,
    // host soft state 1, host enabled 1.
    return listWhere(MMDBsprintfSized(kAliveByDriveIgnoreSoftState, driveId, 0, 1, 1, 1, 1), list, count, tran);
}

// ---- Changes --------------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::addController(MMDriveController_t& row, int& controllerId, DBtran* tran) {
    // Overwrites whatever the caller put in these two fields, for both addController forms.
    row.RMStatus = -1;
    row.RMStatusUpdateTime = 0;
    if (insertRow<MMDriveController>(row, tran) != 0) return -1;
    // controllerId is written only after a successful insert. On failure it keeps the caller's
    // value.
    controllerId = row.DriveControllerId;
    return 0;
}

MmStatus MMDriveControllerDB::addController(int hostId, const char* name, DrvControllerType type, int driveId,
                                            int drivePoolId, const char* accessPath, const char* scsiId,
                                            int& controllerId, DBtran* tran) {
    if (name == nullptr || accessPath == nullptr || scsiId == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Each length is measured once and reused below, both for the checks and for the copy sizes.
    const std::size_t nameLength = std::strlen(name);
    const std::size_t scsiLength = std::strlen(scsiId);
    const std::size_t pathLength = std::strlen(accessPath);
    // Length is checked before emptiness. Example: an empty name with a 70-character access path
    // answers 112, not 111.
    if (nameLength > 144 || scsiLength > 32 || pathLength > 64) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    if (nameLength == 0 || scsiLength == 0 || pathLength == 0) {
        setError(MM_STATUS_EMPTY_STRING);
        return -1;
    }
    MMDriveController_t row;
    // Each copy includes the terminating zero (length + 1), so every field ends exactly where its
    // input does.
    std::memcpy(row.DriveControllerName, name, nameLength + 1);
    std::memcpy(row.SCSIId, scsiId, scsiLength + 1);
    std::memcpy(row.AccessPath, accessPath, pathLength + 1);
    row.ClientId = hostId;
    row.DriveControllerType = static_cast<int>(type);
    row.DriveId = driveId;
    row.DrivePoolId = drivePoolId;
    // Only soft state, enabled, accessible and the reservation flag are set here. The remaining
    // fields keep what a default-built row holds.
    row.DriveControllerSoftState = 1;
    row.DriveControllerEnabled = 1;
    row.DriveAccessible = 1;
    row.HasScsiReserved = 0;
    // Goes through the row form, which also sets RMStatus and RMStatusUpdateTime before the
    // insert.
    return addController(row, controllerId, tran);
}

MmStatus MMDriveControllerDB::removeController(int controllerId, DBtran* tran) {
    std::string where = MMDBsprintfSized("DriveControllerId = %d", controllerId);
    // Calls the template directly, without the executeUpdateQuery-style wrapper, so no database
    // code is collected.
    return deleteForQuery<MMDriveController>(where.data(), tran);
}

MmStatus MMDriveControllerDB::updateHostIdForDrivePool(int drivePoolId, int hostId, DBtran* tran) {
    std::string where = MMDBsprintfSized("DrivePoolId = %d", drivePoolId);
    std::string set = MMDBsprintfSized("%s = %d", "ClientId", hostId);
    int dbCode = 0;
    // Changes every controller of the pool in one statement, and the database code is dropped.
    return executeUpdateQuery(where.data(), set.data(), dbCode, tran);
}

MmStatus MMDriveControllerDB::updateText(int controllerId, const char* column, const char* text, int allowed,
                                         DBtran* tran) {
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // checkString gets the allowed length from the caller (32 or 64). A non-zero answer returns
    // before any statement is built.
    if (checkString(text, allowed) != 0) return -1;
    std::string where = MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId);
    // column comes only from setSCSIId and setAccessPath, which pass fixed names, while text is
    // quoted as data.
    std::string set = MMDBsprintfSized("%s = '%s'", column, text);
    int dbCode = 0;
    return executeUpdateQuery(where.data(), set.data(), dbCode, tran);
}

MmStatus MMDriveControllerDB::setSCSIId(int controllerId, const char* scsiId, DBtran* tran) {
    return updateText(controllerId, "SCSIId", scsiId, 32, tran);
}

MmStatus MMDriveControllerDB::setAccessPath(int controllerId, const char* accessPath, DBtran* tran) {
    return updateText(controllerId, "AccessPath", accessPath, 64, tran);
}

MmStatus MMDriveControllerDB::setDriveId(int controllerId, int driveId, DBtran* tran) {
    // A drive of 0 passes this check; only negative values are refused.
    if (driveId < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    std::string where = MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId);
    std::string set = MMDBsprintfSized("DriveId = %d", driveId);
    int dbCode = 0;
    return executeUpdateQuery(where.data(), set.data(), dbCode, tran);
}

// ---- Drive-pool clean-up --------------------------------------------------------------------------

MmStatus MMDriveControllerDB::deleteByDrvPoolId(int drivePoolId, DBtran* tran) {
    if (drivePoolId < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // The pool id is used twice: once to pick the pool's rows, and once to exclude that pool
    // inside the subquery. Example: drive 7 has controllers in pools 3 and 5, and drive 8 only in
    // pool 3. Cleaning pool 3 deletes drive 7's pool-3 controller and keeps drive 8's.
    std::string where = MMDBsprintfSized(kPoolPathsWithOtherPaths, drivePoolId, drivePoolId);
    return deleteForQuery<MMDriveController>(where.data(), tran);
}

MmStatus MMDriveControllerDB::checkDrivePoolForRequiredControllers(int drivePoolId, bool& required, int& driveId,
                                                                   DBtran* tran) {
    MMDriveController_t* list = nullptr;
    int count = 0;
    // Lists exactly the pool's rows that deleteByDrvPoolId would leave in place. On failure no
    // array is handed back, so there is nothing to free.
    if (listWhere(MMDBsprintfSized(kPoolPathsWithoutOtherPaths, drivePoolId, drivePoolId), list, count, tran) != 0)
        return -1;
    required = count > 0;
    // Only the first listed row's drive is reported, even when several drives depend on the pool.
    if (required) driveId = list[0].DriveId;
    // The array is freed before returning, so callers receive only the flag and the drive number.
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// ---- Wrappers -------------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran) {
    // Passes the address of dbCode so the template can store the database return code in it.
    return updateForQuery<MMDriveController>(where, set, tran, &dbCode);
}

MmStatus MMDriveControllerDB::GetListForQuery(char* where, char* orderBy, MMDriveController_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMDriveController>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDriveControllerDB::getRowForQuery(char* where, MMDriveController_t& row, int& dbCode, DBtran* tran) {
    // Passes the address of dbCode so the template can store the database return code in it.
    return rowForQuery<MMDriveController>(where, row, tran, &dbCode);
}

void MMDriveControllerDB::DeleteList(MMDriveController_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
