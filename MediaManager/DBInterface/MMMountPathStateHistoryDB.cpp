/*
 * Stores mount path state changes as MMMountPathStateHistory rows. setValues prepares a row;
 * updateState fills in its media and client from MMMediaDB and MMHostDB and passes it twice to
 * addMountPathStateHistory. That method runs checkValues, then isRowPresent, then
 * updateDailyMountPathInfo, in that order, and stops at the first -1. The list and delete members
 * hand their work to the shared base templates.
 */
#include "MediaManager/DBInterface/MMMountPathStateHistoryDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMStateHistory.h"

// The logger and name go to initBase; the class keeps no fields of its own.
MMMountPathStateHistoryDB::MMMountPathStateHistoryDB(MMDebug& logger) { initBase(logger, "MMMountPathStateHistoryDB"); }

MMMountPathStateHistoryDB::~MMMountPathStateHistoryDB() = default;

MmStatus MMMountPathStateHistoryDB::setValues(MMMountPathStateHistory_t& row, int mountPathId, int state,
                                              MountPathOfflineReason reason) {
    row = MMMountPathStateHistory_t();
    row.MountPathId = mountPathId;
    row.State = state;
    row.Reason = reason;
    return 0;
}

MmStatus MMMountPathStateHistoryDB::updateState(MMMountPathStateHistory_t& row) {
    MMMediaDB mediaDB(*getLogger());
    MMMedia_t media;
    if (mediaDB.getInfoByMountPathId(row.MountPathId, media, nullptr) != 0) {
        getErrCodeAndString(mediaDB);
        // The DB error of the failed lookup is copied too, so callers see it on this object.
        setDBError(mediaDB.getDBError());
        return -1;
    }
    MMHostDB hostDB(*getLogger());
    MMHost_t host;
    if (hostDB.getInfoForActiveHost(media.LibraryId, host, nullptr) != 0) {
        getErrCodeAndString(hostDB);
        setDBError(hostDB.getDBError());
        return -1;
    }
    row.MediaId = media.MediaId;
    row.ClientId = host.ClientId;
    row.StateChangeTime = utcStampNow();
    // A first add that fails returns at once, leaving the host's ClientId and the first time in
    // row.
    if (addMountPathStateHistory(row) != 0) return -1;
    row.ClientId = 0;
    row.StateChangeTime = utcStampNow();
    return addMountPathStateHistory(row);
}

MmStatus MMMountPathStateHistoryDB::addMountPathStateHistory(MMMountPathStateHistory_t& row) {
    bool present = false;
    if (checkValues(row) != 0 || isRowPresent(row, present) != 0) return -1;
    return updateDailyMountPathInfo(row, present);
}

MmStatus MMMountPathStateHistoryDB::checkValues(const MMMountPathStateHistory_t& row) {
    if (row.MediaId > 0 && row.ClientId >= 0 && row.MountPathId > 0 && row.State >= 0 && row.Reason >= 0) return 0;
    setErrorCode(MM_STATUS_INVALID_ARGUMENT);
    setErrorFlag(true);
    return -1;
}

MmStatus MMMountPathStateHistoryDB::isRowPresent(const MMMountPathStateHistory_t& row, bool& present) {
    // State is left out of the key, so the newest row of any state is the one compared.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d AND ClientId = %d AND MountPathId = %d",
                      row.MediaId, row.ClientId, row.MountPathId);
    return mmdb::statehistory::newestStateIs<MMMountPathStateHistory>(
        *this, nullptr, where, "StateChangeTime DESC", row,
        [](const MMMountPathStateHistory_t& newest, const MMMountPathStateHistory_t& row) {
            // Returning true sets present, which makes updateDailyMountPathInfo skip the insert.
            return newest.State == row.State;
        },
        present);
}

MmStatus MMMountPathStateHistoryDB::updateDailyMountPathInfo(MMMountPathStateHistory_t& row, bool present) {
    // present means the newest stored row already has this state, so the call succeeds without
    // writing.
    if (present) return 0;
    return insertRow<MMMountPathStateHistory>(row, nullptr);
}

void MMMountPathStateHistoryDB::setWhereQuery(char* buffer, int size, const MMMountPathStateHistory_t& row) {
    const DB_DATETIME& t = row.StateChangeTime;
    // Each time field is widened to int, and fraction is printed as its raw integer value.
    MMCallMMDBsprintf(__FILE__, __LINE__, buffer, static_cast<unsigned long>(size - 1),
                      "MediaId = %d AND ClientId = %d AND MountPathId = %d AND State = %d AND StateChangeTime = "
                      "'%d/%d/%d  %d:%d:%d.%d'",
                      row.MediaId, row.ClientId, row.MountPathId, row.State, static_cast<int>(t.year),
                      static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                      static_cast<int>(t.minute), static_cast<int>(t.second), static_cast<int>(t.fraction));
}

MmStatus MMMountPathStateHistoryDB::GetListForQuery(char* where, char* orderBy, MMMountPathStateHistory_t*& list,
                                                    int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMMountPathStateHistory>(where, orderBy, list, count, tran, file, line);
}

void MMMountPathStateHistoryDB::DeleteList(MMMountPathStateHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
