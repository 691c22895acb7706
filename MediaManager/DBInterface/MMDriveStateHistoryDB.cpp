/*
 * Records drive state changes in the MMDriveStateHistory table. Each entry point fills in the host
 * (a client row id, or 0 for all hosts) and the current UTC time, then hands the row to
 * addDriveStateHistory. That method validates the row, opens a locked write, reads the newest
 * stored row for the same drive and host, and inserts only when the state differs. isRowPresent
 * and updateDailyDriveInfo offer the read and the insert separately, with no lock and no
 * transaction.
 */
#include "MediaManager/DBInterface/MMDriveStateHistoryDB.h"

#include "Db/Tbl/APP_Client.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMStateHistory.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

MMDriveStateHistoryDB::MMDriveStateHistoryDB(MMDebug& logger) { initBase(logger, "MMDriveStateHistoryDB"); }

MMDriveStateHistoryDB::~MMDriveStateHistoryDB() = default;

MmStatus MMDriveStateHistoryDB::updateStateForDriveController(MMDriveController_t& controller,
                                                              MMDriveStateHistory_t& row) {
    // The controller's ClientId is passed as the host id to look up, and the stored ClientId
    // becomes that client's row id.
    return updateStateForHost(controller.ClientId, row);
}

MmStatus MMDriveStateHistoryDB::updateStateForHost(int hostId, MMDriveStateHistory_t& row) {
    MMMiscDB misc(*getLogger());
    APP_Client_t client;
    if (misc.getClientInfo(hostId, client, nullptr) != 0) {
        // Copies the look-up's error code and text into this object, so the caller sees why the
        // look-up failed.
        getErrCodeAndString(misc);
        return -1;
    }
    // ClientId must be set before the row is added, because the lock subject and the newest-row
    // query are both keyed on drive and ClientId.
    row.ClientId = client.id;
    row.StateChangeTime = utcStampNow();
    return addDriveStateHistory(row);
}

MmStatus MMDriveStateHistoryDB::updateStateForAllDriveControllers(int driveId, int state, int reason) {
    MMDriveStateHistory_t row;
    row.DriveId = driveId;
    row.State = state;
    row.Reason = reason;
    return updateState(row);
}

MmStatus MMDriveStateHistoryDB::updateState(MMDriveStateHistory_t& row) {
    row.StateChangeTime = utcStampNow();
    // With ClientId 0 the repeat check compares only against earlier all-host rows of the drive,
    // never against per-host rows.
    row.ClientId = 0;
    return addDriveStateHistory(row);
}

MmStatus MMDriveStateHistoryDB::setValues(MMDriveStateHistory_t& row, int driveId, int state,
                                          DriveOfflineReasons reason) {
    // Resetting first keeps any ClientId or time from an earlier use of the row out of the new
    // row.
    row = MMDriveStateHistory_t();
    row.DriveId = driveId;
    row.State = state;
    row.Reason = reason;
    return 0;
}

MmStatus MMDriveStateHistoryDB::addDriveStateHistory(MMDriveStateHistory_t& row) {
    // Validation runs before the lock is taken, so a rejected row costs no database work.
    if (checkValues(row) != 0) return -1;

    mmdb::statehistory::LockedWrite write(
        *this, "MMDriveStateHistoryDB::addDriveStateHistory",
        mmdb::statehistory::subjectOf("MMDriveStateHistory", {row.DriveId, row.ClientId}));
    if (write.begin() != 0) return -1;
    bool present = false;
    MmStatus answer = newestStateMatches(row, present, write.tran());
    // The insert runs only when the read answered 0; a failed read leaves answer at -1 and skips
    // it. Both steps use the same transaction, so the check and the insert happen under one lock.
    if (answer == 0) answer = insertUnlessPresent(row, present, write.tran());
    return write.finish(answer);
}

MmStatus MMDriveStateHistoryDB::isRowPresent(const MMDriveStateHistory_t& row, bool& present) {
    return newestStateMatches(row, present, nullptr);
}

MmStatus MMDriveStateHistoryDB::newestStateMatches(const MMDriveStateHistory_t& row, bool& present, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d AND ClientId = %d", row.DriveId,
                      row.ClientId);
    return mmdb::statehistory::newestStateIs<MMDriveStateHistory>(
        *this, tran, where, "StateChangeTime DESC", row,
        [](const MMDriveStateHistory_t& newest, const MMDriveStateHistory_t& row) {
            return newest.State == row.State;
        },
        present);
}

MmStatus MMDriveStateHistoryDB::updateDailyDriveInfo(MMDriveStateHistory_t& row, bool present) {
    // Unlike addDriveStateHistory, this inserts without checkValues, the named lock or a
    // transaction.
    return insertUnlessPresent(row, present, nullptr);
}

MmStatus MMDriveStateHistoryDB::insertUnlessPresent(MMDriveStateHistory_t& row, bool present, DBtran* tran) {
    if (present) return 0;
    return insertRow<MMDriveStateHistory>(row, tran);
}

MmStatus MMDriveStateHistoryDB::checkValues(const MMDriveStateHistory_t& row) {
    // All four fields must be 0 or more; for example, DriveId 3 with ClientId -1 fails.
    if (row.DriveId >= 0 && row.ClientId >= 0 && row.State >= 0 && row.Reason >= 0) return 0;
    setErrorCode(MM_STATUS_INVALID_ARGUMENT);
    setErrorFlag(true);
    return -1;
}

void MMDriveStateHistoryDB::setWhereQuery(char* buffer, int size, const MMDriveStateHistory_t& row) {
    const DB_DATETIME& t = row.StateChangeTime;
    // Date and time parts are printed unpadded (minute 5 gives 5, not 05), with two spaces between
    // date and time, and the fraction is printed as a plain integer.
    MMCallMMDBsprintf(__FILE__, __LINE__, buffer, static_cast<unsigned long>(size - 1),
                      "DriveId = %d AND ClientId = %d AND State = %d AND StateChangeTime = '%d/%d/%d  %d:%d:%d.%d'",
                      row.DriveId, row.ClientId, row.State, static_cast<int>(t.year), static_cast<int>(t.month),
                      static_cast<int>(t.day), static_cast<int>(t.hour), static_cast<int>(t.minute),
                      static_cast<int>(t.second), static_cast<int>(t.fraction));
}

MmStatus MMDriveStateHistoryDB::GetListForQuery(char* where, char* orderBy, MMDriveStateHistory_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMDriveStateHistory>(where, orderBy, list, count, tran, file, line);
}

void MMDriveStateHistoryDB::DeleteList(MMDriveStateHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
