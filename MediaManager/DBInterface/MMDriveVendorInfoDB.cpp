/*
 * Looks up, lists, inserts, updates and deletes vendor and model entries of MMDriveVendorInfo by
 * passing WHERE and SET texts to the generic row operations. Each operation runs in the caller's
 * transaction when one is given.
 */
#include "MediaManager/DBInterface/MMDriveVendorInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDriveVendorInfoDB::MMDriveVendorInfoDB(MMDebug& logger) { initBase(logger, "MMDriveVendorInfoDB"); }

MMDriveVendorInfoDB::~MMDriveVendorInfoDB() = default;

MmStatus MMDriveVendorInfoDB::getInfo(const char* vendor, const char* model, MMDriveVendorInfo_t& row, DBtran* tran) {
    char where[4096];
    // The quotes are the format's own, so the formatter doubles any quote in the texts.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "Vendor = '%s' AND Model = '%s'", vendor, model);
    // The table layer's code lands here and is discarded, so getInfo answers only 0 or -1.
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, tran);
}

MmStatus MMDriveVendorInfoDB::getList(MMDriveVendorInfo_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDriveVendorInfoDB::addMMS2DriveVendorInfo(MMDriveVendorInfo_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // checkValues answers 0 for every row, so this amounts to a plain insert.
    return insertRow<MMDriveVendorInfo>(row, tran);
}

MmStatus MMDriveVendorInfoDB::checkValues(const MMDriveVendorInfo_t&) { return 0; }

MmStatus MMDriveVendorInfoDB::GetRowForQuery(char* where, MMDriveVendorInfo_t& row, int& returnCode, DBtran* tran) {
    // returnCode is passed by address, so the table layer's code reaches the caller even when the
    // read fails.
    return rowForQuery<MMDriveVendorInfo>(where, row, tran, &returnCode);
}

MmStatus MMDriveVendorInfoDB::GetListForQuery(char* where, char* orderBy, MMDriveVendorInfo_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMDriveVendorInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDriveVendorInfoDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMDriveVendorInfo>(where, tran);
}

MmStatus MMDriveVendorInfoDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMDriveVendorInfo>(where, set, tran, &returnCode);
}

void MMDriveVendorInfoDB::DeleteList(MMDriveVendorInfo_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
