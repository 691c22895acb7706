/*
 * Gives access to the vendor and model catalogue table: a lookup by vendor and model, the full
 * list, an insert, and generic row, list, delete and update operations. Each forwards to the
 * templated row operations for MMLibraryVendorInfo with the caller's transaction.
 */
#include "MediaManager/DBInterface/MMLibraryVendorInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMLibraryVendorInfoDB::MMLibraryVendorInfoDB(MMDebug& logger) { initBase(logger, "MMLibraryVendorInfoDB"); }

MMLibraryVendorInfoDB::~MMLibraryVendorInfoDB() = default;

MmStatus MMLibraryVendorInfoDB::getInfo(const char* vendor, const char* model, MMLibraryVendorInfo_t& row,
                                        DBtran* tran) {
    // Null is checked before formatting, so no text is built from a null pointer.
    if (vendor == nullptr || model == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // Both values are placed between quotes exactly as given.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "Vendor = '%s' AND Model = '%s'", vendor, model);
    // rowForQuery fills returnCode with the database code, but getInfo does not pass it on.
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, tran);
}

MmStatus MMLibraryVendorInfoDB::getList(MMLibraryVendorInfo_t*& list, int& count, DBtran* tran) {
    // A null WHERE and a null order select every row, in whatever order listForQuery applies.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryVendorInfoDB::addMMS2LibraryVendorInfo(MMLibraryVendorInfo_t& row, DBtran* tran) {
    return insertRow<MMLibraryVendorInfo>(row, tran);
}

// No checks are made, and addMMS2LibraryVendorInfo does not call this.
MmStatus MMLibraryVendorInfoDB::checkValues(const MMLibraryVendorInfo_t&) { return 0; }

MmStatus MMLibraryVendorInfoDB::GetRowForQuery(char* where, MMLibraryVendorInfo_t& row, int& returnCode,
                                               DBtran* tran) {
    return rowForQuery<MMLibraryVendorInfo>(where, row, tran, &returnCode);
}

MmStatus MMLibraryVendorInfoDB::GetListForQuery(char* where, char* orderBy, MMLibraryVendorInfo_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryVendorInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMLibraryVendorInfoDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMLibraryVendorInfo>(where, tran);
}

MmStatus MMLibraryVendorInfoDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // returnCode receives the database code of the update, for example to tell whether any row
    // matched.
    return updateForQuery<MMLibraryVendorInfo>(where, set, tran, &returnCode);
}

// The allocation log names this unit, whatever the caller passes.
void MMLibraryVendorInfoDB::DeleteList(MMLibraryVendorInfo_t*& list, const char*, int) {
    // The caller's file and line are ignored; the free is logged under this class name and this
    // line.
    BaseDeleteList(list, "MMLibraryVendorInfoDB", __LINE__);
}
