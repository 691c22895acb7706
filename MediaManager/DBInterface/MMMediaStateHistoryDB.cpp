/*
 * Records changes of media and volume states, writing a row only when its states differ from the
 * newest row stored for the same media and volume. A writer fills a row with setValues, which does
 * no database access, and hands it to addMediaStateHistory. That method stamps the row, validates
 * it, and then, inside a LockedWrite tied to the table and the (MediaId, VolumeId) pair, asks
 * isRowPresent about the newest row. It inserts through the private updateDailyMediaInfo in the
 * write's transaction. finish closes the write with the answer of the check or the insert, while
 * the list methods and setWhereQuery serve readers.
 */
#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"

#include <cstring>
#include <ctime>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMStateHistory.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

MMMediaStateHistoryDB::MMMediaStateHistoryDB(MMDebug& logger) { initBase(logger, "MMMediaStateHistoryDB"); }

MMMediaStateHistoryDB::~MMMediaStateHistoryDB() = default;

MmStatus MMMediaStateHistoryDB::addMediaStateHistory(MMMediaStateHistory_t& row) {
    // The stamp is set before validation, so even a row that checkValues refuses has its time
    // replaced.
    row.StateChangeTime = utcStampNow();

    if (checkValues(row) != 0) return -1;

    mmdb::statehistory::LockedWrite write(
        *this, "MMMediaStateHistoryDB::addMediaStateHistory",
        mmdb::statehistory::subjectOf("MMMediaStateHistory", {row.MediaId, row.VolumeId}));
    if (write.begin() != 0) return -1;
    bool present = false;
    // A failed presence check skips the insert, and finish receives that failure as the answer.
    MmStatus answer = isRowPresent(row, present);
    if (answer == 0) answer = updateDailyMediaInfo(row, present, write.tran());
    return write.finish(answer);
}

MmStatus MMMediaStateHistoryDB::updateState(MMMediaStateHistory_t& row) { return addMediaStateHistory(row); }

MmStatus MMMediaStateHistoryDB::setValues(MMMediaStateHistory_t& row, int mediaId, int volumeId, int mediaState,
                                          int volumeState, int reason, const char* barCode, const char* uniqueId,
                                          int lastWriteLibrary) {
    // Resetting first drops every field of a reused row, so a null barcode or unique id leaves
    // that field empty.
    row = MMMediaStateHistory_t();
    row.MediaId = mediaId;
    row.VolumeId = volumeId;
    row.MediaState = mediaState;
    row.VolumeState = volumeState;
    row.Reason = reason;
    row.LastWriteLibrary = lastWriteLibrary;
    if (barCode != nullptr) {
        // A 256-character barcode is accepted and 257 is refused, after the ids, states, reason
        // and library have already been filled in.
        if (std::strlen(barCode) > 256) {
            setError(MM_STATUS_STRING_TOO_LONG);
            return -1;
        }
        zkstrcpy(row.BarCode, barCode, sizeof row.BarCode);
    }
    if (uniqueId != nullptr) {
        if (std::strlen(uniqueId) > 300) {
            setError(MM_STATUS_STRING_TOO_LONG);
            return -1;
        }
        zkstrcpy(row.UniqueId, uniqueId, sizeof row.UniqueId);
    }
    return 0;
}

MmStatus MMMediaStateHistoryDB::checkValues(const MMMediaStateHistory_t& row) {
    auto refuse = [this](int status) {
        setError(status);
        return -1;
    };
    // strnlen is bounded by the field size, so a field without a terminator is measured only
    // within itself.
    if (strnlen(row.UniqueId, sizeof row.UniqueId) > 300) return refuse(MM_STATUS_STRING_TOO_LONG);
    if (strnlen(row.BarCode, sizeof row.BarCode) > 256) return refuse(MM_STATUS_STRING_TOO_LONG);
    if (row.MediaId < 0 || row.VolumeId < 0 || row.LastWriteLibrary < 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    // Example: MediaId 7 with MediaState 0 is refused, MediaId 0 with MediaState 0 passes, and a
    // volume row with VolumeState 0 passes too.
    if (row.MediaId != 0 && row.MediaState <= 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (row.VolumeId != 0 && row.VolumeState < 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    if (row.Reason < 0) return refuse(MM_STATUS_INVALID_ARGUMENT);
    return 0;
}

MmStatus MMMediaStateHistoryDB::isRowPresent(const MMMediaStateHistory_t& row, bool& present) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d AND VolumeId = %d", row.MediaId,
                      row.VolumeId);
    // Rows of the key are ordered by StateChangeTime descending, and the comparator sets present
    // from MediaState and VolumeState alone, so a change of reason, barcode or library by itself
    // writes nothing.
    return mmdb::statehistory::newestStateIs<MMMediaStateHistory>(
        *this, nullptr, where, "StateChangeTime DESC", row,
        [](const MMMediaStateHistory_t& newest, const MMMediaStateHistory_t& row) {
            return newest.MediaState == row.MediaState && newest.VolumeState == row.VolumeState;
        },
        present);
}

MmStatus MMMediaStateHistoryDB::updateDailyMediaInfo(MMMediaStateHistory_t& row, bool present) {
    return updateDailyMediaInfo(row, present, nullptr);
}

MmStatus MMMediaStateHistoryDB::updateDailyMediaInfo(MMMediaStateHistory_t& row, bool present, DBtran* tran) {
    if (present) return 0;
    return insertRow<MMMediaStateHistory>(row, tran);
}

void MMMediaStateHistoryDB::setWhereQuery(char* buffer, int size, const MMMediaStateHistory_t& row) {
    // Date and time parts are printed as plain integers without zero padding, with two spaces
    // between date and time and the fraction after a dot.
    const DB_DATETIME& t = row.StateChangeTime;
    MMCallMMDBsprintf(__FILE__, __LINE__, buffer, static_cast<unsigned long>(size - 1),
                      "MediaId = %d AND VolumeId = %d AND MediaState = %d AND VolumeState = %d AND StateChangeTime = "
                      "'%d/%d/%d  %d:%d:%d.%d'",
                      row.MediaId, row.VolumeId, row.MediaState, row.VolumeState, static_cast<int>(t.year),
                      static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                      static_cast<int>(t.minute), static_cast<int>(t.second), static_cast<int>(t.fraction));
}

MmStatus MMMediaStateHistoryDB::GetListForQuery(char* where, char* orderBy, MMMediaStateHistory_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMMediaStateHistory>(where, orderBy, list, count, tran, file, line);
}

void MMMediaStateHistoryDB::DeleteList(MMMediaStateHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
