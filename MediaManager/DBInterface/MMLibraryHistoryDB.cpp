/*
 * Records library usage history. Each public update routes its one amount to report, which fills
 * that single column of a fresh row through a pointer to member. addLibraryHistory then stamps the
 * row with the current UTC time and validates it. updateDailyLibraryInfo performs the insert, so
 * nothing is written when validation fails.
 */
#include "MediaManager/DBInterface/MMLibraryHistoryDB.h"

#include <ctime>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

MMLibraryHistoryDB::MMLibraryHistoryDB(MMDebug& logger) { initBase(logger, "MMLibraryHistoryDB"); }

MMLibraryHistoryDB::~MMLibraryHistoryDB() = default;

template <class Amount>
MmStatus MMLibraryHistoryDB::report(int libraryId, Amount MMLibraryHistory_t::*column, Amount amount, DBtran* tran) {
    MMLibraryHistory_t row;
    row.LibraryId = libraryId;
    row.*column = amount;
    return addLibraryHistory(row, tran);
}

MmStatus MMLibraryHistoryDB::updateSoftErrors(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfSoftErrors, count, tran);
}
MmStatus MMLibraryHistoryDB::updateHardErrors(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfHardErrors, count, tran);
}
MmStatus MMLibraryHistoryDB::updateMediaUsed(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfMediaUsed, count, tran);
}
MmStatus MMLibraryHistoryDB::updateMediaFreed(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfMediaFreed, count, tran);
}
MmStatus MMLibraryHistoryDB::updateDataWritten(int libraryId, long long amount, DBtran* tran) {
    return report<long long>(libraryId, &MMLibraryHistory_t::DataWritten, amount, tran);
}
MmStatus MMLibraryHistoryDB::updateDataRead(int libraryId, long long amount, DBtran* tran) {
    return report<long long>(libraryId, &MMLibraryHistory_t::DataRead, amount, tran);
}
MmStatus MMLibraryHistoryDB::updateBackups(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfBackups, count, tran);
}
MmStatus MMLibraryHistoryDB::updateRestores(int libraryId, int count, DBtran* tran) {
    return report(libraryId, &MMLibraryHistory_t::NumberOfRestores, count, tran);
}
MmStatus MMLibraryHistoryDB::updateCapacityFreedMB(int libraryId, long long amount, DBtran* tran) {
    return report<long long>(libraryId, &MMLibraryHistory_t::CapacityFreedMB, amount, tran);
}

MmStatus MMLibraryHistoryDB::addLibraryHistory(MMLibraryHistory_t& row, DBtran* tran) {
    const std::time_t now = mmdb::nowSeconds();
    std::tm utc{};
    // gmtime_r converts to UTC into a local tm.
    gmtime_r(&now, &utc);
    tagTIMESTAMP_STRUCT stamp{};
    baseSetDBTime(stamp, utc);
    // Zeroing fraction keeps the stamp to the whole second. TimeStart and Modified then get the
    // same value.
    stamp.fraction = 0;
    row.TimeStart = stamp;
    row.Modified = stamp;
    // Validation runs before the insert. Example: updateHardErrors with count -1 sets
    // NumberOfHardErrors to -1, fails here, and writes nothing.
    if (checkValues(row) != 0) return -1;
    return updateDailyLibraryInfo(row, tran);
}

MmStatus MMLibraryHistoryDB::checkValues(const MMLibraryHistory_t& row) {
    // Every counter is checked, not only the one just set, so a caller's own row for
    // addLibraryHistory must also be non-negative throughout.
    if (row.LibraryId > 0 && row.NumberOfSoftErrors >= 0 && row.NumberOfHardErrors >= 0 && row.NumberOfMediaUsed >= 0 &&
        row.NumberOfMediaFreed >= 0 && row.DataWritten >= 0 && row.DataRead >= 0 && row.NumberOfBackups >= 0 &&
        row.NumberOfRestores >= 0 && row.CapacityFreedMB >= 0)
        return 0;
    setError(MM_STATUS_INVALID_ARGUMENT);
    return -1;
}

MmStatus MMLibraryHistoryDB::updateDailyLibraryInfo(MMLibraryHistory_t& row, DBtran* tran) {
    // Inserts the row through the table template, inside tran when one is given.
    return insertRow<MMLibraryHistory>(row, tran);
}
