/*
 * Reads and updates drive type rows in MMDriveType. Each method builds WHERE and SET texts and
 * passes them to the generic row operations. Reads ignore the caller's transaction, and updates
 * use it.
 */
#include "MediaManager/DBInterface/MMDriveTypeDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDriveTypeDB::MMDriveTypeDB(MMDebug& logger) { initBase(logger, "MMDriveTypeDB"); }

MMDriveTypeDB::~MMDriveTypeDB() = default;

MmStatus MMDriveTypeDB::getInfo(int driveTypeId, MMDriveType_t& row, DBtran* tran) {
    char where[4096];
    // The column name is passed as an argument, so the text reads like DriveTypeId = 7.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "DriveTypeId", driveTypeId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDriveTypeDB::getInfo(const char* name, MMDriveType_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "DriveTypeName", name);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDriveTypeDB::getList(MMDriveType_t*& list, int& count, DBtran*) {
    // Excludes types numbered 0 or below; the given transaction is not used, and no order is
    // given.
    char where[] = "DriveTypeId > 0";
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMDriveTypeDB::setInfo(MMDriveType_t& row, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveTypeId = %d AND DriveTypeName = '%s'",
                      row.DriveTypeId, row.DriveTypeName);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d",
                      "SoftErrsSinceCleanThreshold", row.SoftErrsSinceCleanThreshold, "SoftErrsLifeTimeThreshold",
                      row.SoftErrsLifeTimeThreshold, "HardErrsSinceCleanThreshold", row.HardErrsSinceCleanThreshold,
                      "HardErrsLifeTimeThreshold", row.HardErrsLifeTimeThreshold, "MtsUsedSinceCleanThreshold",
                      row.MtsUsedSinceCleanThreshold, "MtsUsedLifeTimeThreshold", row.MtsUsedLifeTimeThreshold,
                      "CleaningDurationSec", row.CleaningDurationSec);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMDriveTypeDB::getRowForQuery(char* where, MMDriveType_t& row, DBtran*) {
    // Outside the caller's transaction: the read runs alone at isolation type 4.
    return rowForQuery<MMDriveType>(where, row, nullptr);
}

MmStatus MMDriveTypeDB::GetListForQuery(char* where, char* orderBy, MMDriveType_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMDriveType>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDriveTypeDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDriveType>(where, set, tran);
}

void MMDriveTypeDB::DeleteList(MMDriveType_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
