/*
 * Reads and updates library type rows, and answers two fixed yes/no rules from tables indexed by
 * type number. getInfo and getList ignore their transaction argument and always read with none.
 * setTimeouts and setThresholds each build a WHERE text that matches both number and name, plus a
 * SET text of their columns. Both then pass these through executeUpdateQuery to updateForQuery in
 * the caller's transaction.
 */
#include "MediaManager/DBInterface/MMLibraryTypeDB.h"

#include <iterator>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// A row matches only when both its number and its name agree with the given row.
constexpr const char* kByNumberAndName = "LibraryTypeId = %d AND LibraryTypeName = '%s'";

// The two rules over type numbers 0 to 8; any other number (negative ones compared as unsigned)
// needs neither.
constexpr bool kDefaultGroups[] = {false, true, true, false, true, true, false, false, true};
// Both tables are indexed by type number, so entry 4 is the answer for type 4.
constexpr bool kCleaningGroup[] = {false, true, false, false, true, false, false, false, true};

bool rule(const bool (&table)[9], int libraryTypeId) {
    // Casting to unsigned turns a negative number into a very large one, so the single bound check
    // also rejects it. For example, -1 fails index < 9 and gives false, while 4 reads entry 4 and
    // gives true.
    const auto index = static_cast<unsigned int>(libraryTypeId);
    return index < std::size(table) && table[index];
}

}  // namespace

MMLibraryTypeDB::MMLibraryTypeDB(MMDebug& logger) { initBase(logger, "MMLibraryTypeDB"); }

MMLibraryTypeDB::~MMLibraryTypeDB() = default;

MmStatus MMLibraryTypeDB::getInfo(int libraryTypeId, MMLibraryType_t& row, DBtran*) {
    char where[4096];
    // For example, type 5 gives "LibraryTypeId = 5".
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryTypeId", libraryTypeId);
    // The tran argument is discarded and the read runs without a transaction.
    return rowForQuery<MMLibraryType>(where, row, nullptr);
}

MmStatus MMLibraryTypeDB::getList(MMLibraryType_t*& list, int& count, DBtran*) {
    // Only types numbered above 0. The array is writable because GetListForQuery takes char*, and
    // no order is given.
    char where[] = "LibraryTypeId > 0";
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMLibraryTypeDB::setTimeouts(MMLibraryType_t& row, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByNumberAndName, row.LibraryTypeId,
                      row.LibraryTypeName);
    // All five time-out columns are written in one statement from the row's values.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d, %s = %d, %s = %d",
                      "ExportTimeoutSec", row.ExportTimeoutSec, "ImportTimeoutSec", row.ImportTimeoutSec,
                      "MountTimeoutSec", row.MountTimeoutSec, "UnmountTimeoutSec", row.UnmountTimeoutSec,
                      "CacheMountTimeSec", row.CacheMountTimeSec);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMLibraryTypeDB::setThresholds(MMLibraryType_t& row, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByNumberAndName, row.LibraryTypeId,
                      row.LibraryTypeName);
    // The four error thresholds are written together, in the same way as the time-outs.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d, %s = %d",
                      "SoftErrsSinceFixThreshold", row.SoftErrsSinceFixThreshold, "SoftErrsLifeTimeThreshold",
                      row.SoftErrsLifeTimeThreshold, "HardErrsSinceFixThreshold", row.HardErrsSinceFixThreshold,
                      "HardErrsLifeTimeThreshold", row.HardErrsLifeTimeThreshold);
    return executeUpdateQuery(where, set, tran);
}

void MMLibraryTypeDB::areDefaultGroupsNeeded(int libraryTypeId, bool& needed) {
    // For example, type 3 reads entry 3, which is false, and type 9 is out of range, which is also
    // false.
    needed = rule(kDefaultGroups, libraryTypeId);
}

void MMLibraryTypeDB::isCleaningGrpNeeded(int libraryTypeId, bool& needed) {
    // Types 2 and 5 need default groups but no cleaning group.
    needed = rule(kCleaningGroup, libraryTypeId);
}

MmStatus MMLibraryTypeDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMLibraryType>(where, set, tran);
}

MmStatus MMLibraryTypeDB::GetListForQuery(char* where, char* orderBy, MMLibraryType_t*& list, int& count,
                                          DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryType>(where, orderBy, list, count, tran, file, line);
}

void MMLibraryTypeDB::DeleteList(MMLibraryType_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
