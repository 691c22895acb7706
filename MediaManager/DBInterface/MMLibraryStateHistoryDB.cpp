/*
 * Records library state changes as rows keyed by the pair of library and host (ClientId).
 * updateState uses host 0, and updateStateForLibraryController uses the host found for the
 * controller. Each then stamps the row with the current UTC time to the second and calls
 * addLibraryStateHistory. That method validates the row and hands it to the shared addIfChanged
 * helper, which compares it with the newest row of the same pair and writes only when State
 * differs. isRowPresent and updateDailyLibraryInfo do the same check and insert as two separate
 * calls, so the caller runs isRowPresent first and passes its answer on.
 */
#include "MediaManager/DBInterface/MMLibraryStateHistoryDB.h"

#include <ctime>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMStateHistory.h"
#include "Platform/Util/TimeSource.h"

namespace {
// The ordering given to the helpers, so the first row read for a pair is its most recent one.
constexpr const char* kNewestFirst = "StateChangeTime DESC";

// Only State decides whether a report repeats the newest row, so a report with a new Reason but
// the same State is not written.
bool sameLibraryState(const MMLibraryStateHistory_t& newest, const MMLibraryStateHistory_t& report) {
    return newest.State == report.State;
}
}

MMLibraryStateHistoryDB::MMLibraryStateHistoryDB(MMDebug& logger) { initBase(logger, "MMLibraryStateHistoryDB"); }

MMLibraryStateHistoryDB::~MMLibraryStateHistoryDB() = default;

void MMLibraryStateHistoryDB::stampNow(MMLibraryStateHistory_t& row) {
    // Whole seconds, converted to broken-down UTC time below and copied into the database time
    // structure.
    const std::time_t now = mmdb::nowSeconds();
    std::tm utc{};
    gmtime_r(&now, &utc);
    tagTIMESTAMP_STRUCT stamp{};
    baseSetDBTime(stamp, utc);
    // The fraction is zeroed so every stamp is exact to the second, and setWhereQuery then prints
    // ".0" for it.
    stamp.fraction = 0;
    row.StateChangeTime = stamp;
}

// Builds the text that selects one library and host pair; for example, LibraryId 7 and ClientId 0
// give "LibraryId = 7 AND ClientId = 0".
void MMLibraryStateHistoryDB::pairWhere(char (&where)[4096], const MMLibraryStateHistory_t& row) {
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d AND ClientId = %d", row.LibraryId,
                      row.ClientId);
}

MmStatus MMLibraryStateHistoryDB::updateState(MMLibraryStateHistory_t& row) {
    // Host 0 overwrites whatever the caller set, so all rows from this path share the pair
    // (LibraryId, 0).
    row.ClientId = 0;
    stampNow(row);
    return addLibraryStateHistory(row);
}

MmStatus MMLibraryStateHistoryDB::updateStateForLibraryController(MMLibraryController_t& controller,
                                                                  MMLibraryStateHistory_t& row) {
    // A separate host reader that shares this object's logger.
    MMHostDB hosts(*getLogger());
    MMHost_t host;
    // When the lookup fails, the host reader's error is carried into this object and the row is
    // neither stamped nor written.
    if (hosts.getInfoByLmsId(controller.LibraryControllerId, host, nullptr) != 0) {
        getErrCodeAndString(hosts);
        return -1;
    }
    row.ClientId = host.ClientId;
    stampNow(row);
    return addLibraryStateHistory(row);
}

MmStatus MMLibraryStateHistoryDB::addLibraryStateHistory(MMLibraryStateHistory_t& row) {
    // Invalid values end the call before any text is built or any query runs.
    if (checkValues(row) != 0) return -1;
    char where[4096];
    pairWhere(where, row);
    return mmdb::statehistory::addIfChanged<MMLibraryStateHistory>(
        *this, "MMLibraryStateHistoryDB::addLibraryStateHistory",
        mmdb::statehistory::subjectOf("MMLibraryStateHistory", {row.LibraryId, row.ClientId}), row, where,
        kNewestFirst, sameLibraryState);
}

// Value-initialising the record first leaves ClientId at 0 and StateChangeTime empty until
// stampNow or the caller sets them.
MmStatus MMLibraryStateHistoryDB::setValues(MMLibraryStateHistory_t& row, int libraryId, int state, int reason) {
    row = MMLibraryStateHistory_t();
    row.LibraryId = libraryId;
    row.State = state;
    row.Reason = reason;
    return 0;
}

// The time fields print as plain integers with no zero padding, so month 3 appears as "3". The
// caller's size is reduced by one for the terminator.
void MMLibraryStateHistoryDB::setWhereQuery(char* buffer, int size, const MMLibraryStateHistory_t& row) {
    const DB_DATETIME& t = row.StateChangeTime;
    MMCallMMDBsprintf(__FILE__, __LINE__, buffer, static_cast<unsigned long>(size - 1),
                      "LibraryId = %d AND ClientId = %d AND State = %d AND StateChangeTime = '%d/%d/%d  %d:%d:%d.%d'",
                      row.LibraryId, row.ClientId, row.State, static_cast<int>(t.year), static_cast<int>(t.month),
                      static_cast<int>(t.day), static_cast<int>(t.hour), static_cast<int>(t.minute),
                      static_cast<int>(t.second), static_cast<int>(t.fraction));
}

MmStatus MMLibraryStateHistoryDB::checkValues(const MMLibraryStateHistory_t& row) {
    // The library must be positive, while host, state and reason may be 0 but not negative; for
    // example, LibraryId 0 or State -1 fails.
    if (row.LibraryId > 0 && row.ClientId >= 0 && row.State >= 0 && row.Reason >= 0) return 0;
    setError(MM_STATUS_INVALID_ARGUMENT);
    return -1;
}

MmStatus MMLibraryStateHistoryDB::isRowPresent(const MMLibraryStateHistory_t& row, bool& present) {
    char where[4096];
    pairWhere(where, row);
    // Runs the same newest-row comparison as addLibraryStateHistory without writing; present
    // becomes true when the pair's newest row has the same State.
    return mmdb::statehistory::newestStateIs<MMLibraryStateHistory>(*this, nullptr, where, kNewestFirst, row, sameLibraryState,
                                                                    present);
}

MmStatus MMLibraryStateHistoryDB::updateDailyLibraryInfo(MMLibraryStateHistory_t& row, bool present) {
    // The caller passes in the answer from isRowPresent. When it is true, nothing is inserted and
    // the call succeeds; otherwise the row is inserted with no caller transaction.
    if (present) return 0;
    return insertRow<MMLibraryStateHistory>(row, nullptr);
}

MmStatus MMLibraryStateHistoryDB::GetListForQuery(char* where, char* orderBy, MMLibraryStateHistory_t*& list,
                                                  int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryStateHistory>(where, orderBy, list, count, tran, file, line);
}

void MMLibraryStateHistoryDB::DeleteList(MMLibraryStateHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
