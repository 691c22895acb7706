/*
 * Implements the library record's checks, insert, delete and rename, and forwards the generic row
 * operations to the MMLibrary templates of MMBaseDBRowOps. addLibrary runs checkValues before
 * inserting, and the caller's id is written only after the insert succeeds. Each failure leaves
 * its status in the object's error state and answers -1.
 */
#include "MediaManager/DBInterface/MMLibraryDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMLibraryDB::MMLibraryDB(MMDebug& logger) { initBase(logger, "MMLibraryDB"); }

MMLibraryDB::~MMLibraryDB() = default;

MmStatus MMLibraryDB::checkValues(const MMLibrary_t& rec) {
    // checkString sets the status itself, 111 for empty or 112 for too long, so only -1 is passed
    // on here.
    if (checkString(rec.LibraryName, 128) != 0) return -1;
    // Plain strlen is used for the alias, so an empty alias passes.
    if (std::strlen(rec.AliasName) > 512) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // Type 8 libraries skip the vendor, model and firmware checks entirely.
    if (rec.LibraryTypeId != mmdb::library::kTypeNoVendorModel) {
        if (checkString(rec.LibraryVendor, 16) != 0) return -1;
        if (checkString(rec.LibraryModel, 32) != 0) return -1;
        if (std::strlen(rec.FirmwareRevision) > 32) {
            setError(MM_STATUS_STRING_TOO_LONG);
            return -1;
        }
    }
    if (std::strlen(rec.SerialNumber) > 32 || std::strlen(rec.WWNNumber) > 64 || std::strlen(rec.ExternalGUID) > 33) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // A new record must carry LibraryId 0, since addLibrary reads the id back from rec after
    // insertRow. For example, LibraryId 5 or LibraryTypeId 0 fails with 103.
    if (rec.LibraryId != 0 || rec.LibraryTypeId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMLibraryDB::addLibrary(MMLibrary_t& rec, int& libraryId, DBtran* tran) {
    if (checkValues(rec) != 0) return -1;
    if (insertRow<MMLibrary>(rec, tran) != 0) return -1;
    // libraryId stays as given unless both the check and the insert succeed.
    libraryId = rec.LibraryId;
    return 0;
}

MmStatus MMLibraryDB::removeLibrary(int libraryId, DBtran* tran) {
    // Id 0 returns success without building or running a statement.
    if (libraryId == 0) return 0;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d", libraryId);
    return deleteForQuery<MMLibrary>(where, tran);
}

MmStatus MMLibraryDB::renameLibrary(int libraryId, const char* aliasName, DBtran* tran) {
    if (aliasName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(aliasName, 512) != 0) return -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    // The N prefix makes the SET value a Unicode string literal.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = N'%b'", "AliasName", aliasName);
    return executeUpdateQuery(where, set, tran);
}

void MMLibraryDB::updateStateHistory(int, int, int) {}

MmStatus MMLibraryDB::getRowForQuery(char* where, MMLibrary_t& rec, DBtran* tran) {
    return rowForQuery<MMLibrary>(where, rec, tran);
}

MmStatus MMLibraryDB::GetListForQuery(char* where, char* orderBy, MMLibrary_t*& list, int& count, DBtran* tran,
                                      const char* file, int line) {
    return listForQuery<MMLibrary>(where, orderBy, list, count, tran, file, line);
}

std::pair<int, std::vector<MMLibrary_t>> MMLibraryDB::GetVectorForQuery(char* where, char* orderBy, DBtran* tran) {
    return vectorForQuery<MMLibrary, MMLibrary_t>(where, orderBy, tran);
}

MmStatus MMLibraryDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMLibrary>(where, set, tran);
}

void MMLibraryDB::DeleteList(MMLibrary_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
