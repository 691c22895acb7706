/*
 * Reads and changes the bays of libraries in table MMBay. Each operation formats its WHERE and SET
 * texts into 4,096-byte buffers and passes them to this class's wrappers, which forward to the
 * generic row operations of MMBaseDB. Operations that take a bay name refuse a null name before
 * building any text. Adding or updating by name first counts the matching bays, then updates or
 * inserts. removeAllBays lists a library's bays, removes each bay's slots through MMSlotDB and
 * then deletes the bays, all inside one transaction.
 */
#include "MediaManager/DBInterface/MMBayDB.h"

#include <cstdio>
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMSlotDB.h"

namespace {
// The bay name goes between the quotes exactly as the caller gave it.
constexpr const char* kByLibraryAndName = "LibraryId = %d AND BayName = '%s'";
}

MMBayDB::MMBayDB(MMDebug& logger) { initBase(logger, "MMBayDB"); }

MMBayDB::~MMBayDB() = default;

// Answers true with status 109 on a null name, so callers can return -1 before formatting
// anything.
bool MMBayDB::refuseNullName(const char* bayName) {
    if (bayName != nullptr) return false;
    setError(MM_STATUS_NULL_ARGUMENT);
    return true;
}

MmStatus MMBayDB::getInfo(int bayId, MMBay_t& row, DBtran* tran) {
    char where[4096];
    // The capacity passed is 4,095 characters, leaving the last byte of the 4,096 for the
    // terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "BayId", bayId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMBayDB::getInfo(int libraryId, const char* bayName, MMBay_t& row, DBtran* tran) {
    if (refuseNullName(bayName)) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = '%s'", "LibraryId", libraryId,
                      "BayName", bayName);
    return getRowForQuery(where, row, tran);
}

MmStatus MMBayDB::getList(int libraryId, MMBay_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMBayDB::getBayStatus(int libraryId, const char* bayName, bool& exists, DBtran* tran) {
    if (refuseNullName(bayName)) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByLibraryAndName, libraryId, bayName);
    int count = 0;
    // exists is written only after a successful count; any count above 0 means the bay exists.
    if (countForQuery<MMBay>(where, count, tran) != 0) return -1;
    exists = count != 0;
    return 0;
}

MmStatus MMBayDB::setBayAccessible(int bayId, int accessible, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "BayId = %d", bayId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "BayAccessible = %d", accessible);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMBayDB::setBayAccessible(int libraryId, const char* bayName, int accessible, DBtran* tran) {
    if (refuseNullName(bayName)) return -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByLibraryAndName, libraryId, bayName);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "BayAccessible = %d", accessible);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMBayDB::enableBayById(int bayId, DBtran* tran) { return setBayAccessible(bayId, 1, tran); }

MmStatus MMBayDB::disableBayById(int bayId, DBtran* tran) { return setBayAccessible(bayId, 0, tran); }

MmStatus MMBayDB::enableBayByName(int libraryId, const char* bayName, DBtran* tran) {
    return setBayAccessible(libraryId, bayName, 1, tran);
}

MmStatus MMBayDB::disableBayByName(int libraryId, const char* bayName, DBtran* tran) {
    return setBayAccessible(libraryId, bayName, 0, tran);
}

MmStatus MMBayDB::updateBay(MMBay_t& row, bool update, DBtran* tran) {
    // When update is false, the row is inserted as a new bay and nothing else runs.
    if (!update) return insertRow<MMBay>(row, tran);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByLibraryAndName, row.LibraryId, row.BayName);
    // The SET text writes the library and name back with their own values, so only the
    // accessibility changes. Every row matching both library and name is updated.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LibraryId=%d, BayName='%s', BayAccessible=%d",
                      row.LibraryId, row.BayName, row.BayAccessible);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMBayDB::updateBay(int libraryId, const char* bayName, int accessible, DBtran* tran) {
    if (refuseNullName(bayName)) return -1;
    const std::size_t length = std::strlen(bayName);
    // For example, "Bay 1" has length 5 and passes, while a 17-character name gets 112 and an
    // empty one gets 111.
    if (length > 16 || length == 0) {
        setError(length > 16 ? MM_STATUS_STRING_TOO_LONG : MM_STATUS_EMPTY_STRING);
        return -1;
    }
    MMBay_t row;
    row.LibraryId = libraryId;
    std::snprintf(row.BayName, sizeof row.BayName, "%s", bayName);
    row.BayAccessible = accessible;
    bool exists = false;
    if (getBayStatus(libraryId, bayName, exists, tran) != 0) return -1;
    // The count decides the path: no existing bay means an insert, and an existing one means an
    // update of every bay of that name.
    return updateBay(row, exists, tran);
}

MmStatus MMBayDB::removeBayById(int bayId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "BayId = %d", bayId);
    return deleteForQuery<MMBay>(where, tran);
}

MmStatus MMBayDB::removeAllBays(int libraryId, DBtran* tran) {
    // The slots go first, so a failure part way leaves the bays in place. Without a caller's
    // transaction, runInTransaction rolls back the slot deletes as well.
    return runInTransaction(tran, [&](DBtran* use) {
        MMBay_t* list = nullptr;
        int count = 0;
        if (getList(libraryId, list, count, use) != 0) return -1;
        // The slot object writes its log lines through this object's logger.
        MMSlotDB slots(*getLogger());
        for (int i = 0; i < count; ++i) {
            if (slots.removeAllSlots(list[i].BayId, use) != 0) {
                // The slot object's status and text are copied into this object before the list is
                // freed.
                getErrCodeAndString(slots);
                DeleteList(list, __FILE__, __LINE__);
                return -1;
            }
        }
        DeleteList(list, __FILE__, __LINE__);
        char where[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d", libraryId);
        // A library with no bays left still succeeds, because deleteForQuery counts deleting no
        // row as success.
        return deleteForQuery<MMBay>(where, use);
    });
}

MmStatus MMBayDB::getRowForQuery(char* where, MMBay_t& row, DBtran* tran) { return rowForQuery<MMBay>(where, row, tran); }

MmStatus MMBayDB::GetListForQuery(char* where, char* orderBy, MMBay_t*& list, int& count, DBtran* tran,
                                  const char* file, int line) {
    return listForQuery<MMBay>(where, orderBy, list, count, tran, file, line);
}

// An update that matches no row succeeds.
MmStatus MMBayDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMBay>(where, set, tran);
}

// Freeing a null list does nothing, and the caller's pointer is cleared.
void MMBayDB::DeleteList(MMBay_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
