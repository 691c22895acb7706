/*
 * Reads and writes MMLibraryHostInfo rows. Look-ups, lists, deletes and setters build a WHERE (and
 * SET) text in fixed 4096-byte buffers. They pass it to the generic row operations at the end,
 * which forward to the table templates. Inserts and deletes refuse a null transaction before doing
 * anything. Setters check the text's length, then update every row of the controller.
 */
#include "MediaManager/DBInterface/MMLibraryHostInfoDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMLibraryHostInfoDB::MMLibraryHostInfoDB(MMDebug& logger) { initBase(logger, "MMLibraryHostInfoDB"); }

MMLibraryHostInfoDB::~MMLibraryHostInfoDB() = default;

MmStatus MMLibraryHostInfoDB::getInfo(int libraryControllerId, MMLibraryHostInfo_t& row, DBtran* tran) {
    char where[4096];
    // The size passed is one less than the buffer, leaving a spare byte.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryControllerId",
                      libraryControllerId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMLibraryHostInfoDB::getInfo(const char* netHostName, MMLibraryHostInfo_t& row, DBtran* tran) {
    if (netHostName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // The host name is placed between single quotes in the WHERE text.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "NetHostName", netHostName);
    return getRowForQuery(where, row, tran);
}

MmStatus MMLibraryHostInfoDB::getList(int ndmpHostId, MMLibraryHostInfo_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "NDMPHostId", ndmpHostId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryHostInfoDB::getList(MMLibraryHostInfo_t*& list, int& count, DBtran* tran) {
    // A local array rather than a literal, because GetListForQuery takes a non-const char*.
    char where[] = "LibraryControllerId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryHostInfoDB::addLibraryHostInfo(MMLibraryHostInfo_t& row, DBtran* tran) {
    // The transaction check comes first, so a null tran answers the null-argument status even for
    // a row that would also fail checkValues.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkValues(row) != 0) return -1;
    return insertRow<MMLibraryHostInfo>(row, tran);
}

// Shared by the two deletes; column is one of the two fixed names they pass.
MmStatus MMLibraryHostInfoDB::deleteWhere(const char* column, int value, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", column, value);
    return deleteForQuery<MMLibraryHostInfo>(where, tran);
}

MmStatus MMLibraryHostInfoDB::deleteLibraryHostInfo(int libraryControllerId, DBtran* tran) {
    return deleteWhere("LibraryControllerId", libraryControllerId, tran);
}

MmStatus MMLibraryHostInfoDB::deleteNDMPLibHostInfo(int ndmpHostId, DBtran* tran) {
    return deleteWhere("NDMPHostId", ndmpHostId, tran);
}

MmStatus MMLibraryHostInfoDB::setText(int libraryControllerId, const char* column, const char* text,
                                      std::size_t longest, DBtran* tran) {
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The limit is inclusive. Example: a version of exactly 32 characters passes with a longest of
    // 32, while 33 fails with the too-long status and nothing is written.
    if (std::strlen(text) > longest) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryControllerId",
                      libraryControllerId);
    // The SET text quotes the new value the same way the host-name look-up does.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", column, text);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMLibraryHostInfoDB::setServerVersion(int libraryControllerId, const char* version, DBtran* tran) {
    return setText(libraryControllerId, "ServerVersion", version, 32, tran);
}

MmStatus MMLibraryHostInfoDB::setHostName(int libraryControllerId, const char* name, DBtran* tran) {
    return setText(libraryControllerId, "NetHostName", name, 1024, tran);
}

MmStatus MMLibraryHostInfoDB::setDeviceName(int libraryControllerId, const char* name, DBtran* tran) {
    return setText(libraryControllerId, "DeviceName", name, 64, tran);
}

MmStatus MMLibraryHostInfoDB::checkValues(const MMLibraryHostInfo_t& row) {
    // checkString on the host name reports its own status, and it stops the checks first.
    if (checkString(row.NetHostName, 1024) != 0) return -1;
    int status = 0;
    // Only the first failing check is reported. Example: a 40-character version with NDMPHostId -1
    // gives the too-long status, not the invalid-argument one.
    if (std::strlen(row.ServerVersion) > 32) status = MM_STATUS_STRING_TOO_LONG;
    else if (row.NDMPHostId < 0 || row.LibraryControllerId <= 0) status = MM_STATUS_INVALID_ARGUMENT;
    if (status == 0) return 0;
    setError(status);
    return -1;
}

// Each of the generic operations forwards to the matching MMLibraryHostInfo table template; file
// and line pass through for list bookkeeping.
MmStatus MMLibraryHostInfoDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMLibraryHostInfo>(where, set, tran);
}

MmStatus MMLibraryHostInfoDB::GetListForQuery(char* where, char* orderBy, MMLibraryHostInfo_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryHostInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMLibraryHostInfoDB::getRowForQuery(char* where, MMLibraryHostInfo_t& row, DBtran* tran) {
    return rowForQuery<MMLibraryHostInfo>(where, row, tran);
}

// Frees a list returned by getList or GetListForQuery.
void MMLibraryHostInfoDB::DeleteList(MMLibraryHostInfo_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
