/*
 * Stores and reads mount-history rows by wrapping the generic MMBaseDB row templates for
 * MMMountHistory and building WHERE texts for the usual look-ups. Recording runs add, then
 * addMMS2MountHistory, checkValues and insertRow, with add stamping MountFinishTime first. prune
 * turns an age in days into a cutoff stamp and deletes through deleteRowForQuery. Lists come back
 * as arrays the caller hands to DeleteList.
 */
#include "MediaManager/DBInterface/MMMountHistoryDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMMountHistoryDB::MMMountHistoryDB(MMDebug& logger) { initBase(logger, "MMMountHistoryDB"); }

MMMountHistoryDB::~MMMountHistoryDB() = default;

MmStatus MMMountHistoryDB::GetRowForQuery(char* where, MMMountHistory_t& row, int& returnCode, DBtran* tran) {
    // The address of returnCode is passed on, so the database's code reaches the caller.
    return rowForQuery<MMMountHistory>(where, row, tran, &returnCode);
}

MmStatus MMMountHistoryDB::GetListForQuery(char* where, char* orderBy, MMMountHistory_t*& list, int& count,
                                           DBtran* tran, const char* file, int line) {
    return listForQuery<MMMountHistory>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMMountHistoryDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMMountHistory>(where, tran);
}

MmStatus MMMountHistoryDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMMountHistory>(where, set, tran, &returnCode);
}

// Accepts every row, so addMMS2MountHistory can only fail in the insert itself.
MmStatus MMMountHistoryDB::checkValues(const MMMountHistory_t&) { return 0; }

MmStatus MMMountHistoryDB::addMMS2MountHistory(MMMountHistory_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertRow<MMMountHistory>(row, tran);
}

void MMMountHistoryDB::DeleteList(MMMountHistory_t*& list, const char*, int) {
    BaseDeleteList(list, __FILE__, __LINE__);
}

MmStatus MMMountHistoryDB::add(MMMountHistory_t& row, DBtran* tran) {
    // The stamp is written into the caller's row before the insert, so it stays there even when
    // the insert fails.
    row.MountFinishTime = utcStampNow();
    return addMMS2MountHistory(row, tran) == 0 ? 0 : -1;
}

MmStatus MMMountHistoryDB::getList(MMMountHistory_t*& list, int& count, DBtran* tran) {
    // Null WHERE and order read every row in the default order.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountHistoryDB::getListForDrvAndMedia(int driveId, int mediaId, MMMountHistory_t*& list, int& count,
                                                 DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and MediaId = %d", driveId, mediaId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountHistoryDB::getListForDrvAndHost(int driveId, unsigned long hostId, MMMountHistory_t*& list,
                                                int& count, DBtran* tran) {
    char where[4096];
    // hostId is narrowed to int to match %d; a value of 4,294,967,295, for example, prints as -1.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and ClientId = %d", driveId,
                      static_cast<int>(hostId));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountHistoryDB::getListForMediaAndHost(int mediaId, unsigned long hostId, MMMountHistory_t*& list,
                                                  int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d and ClientId = %d", mediaId,
                      static_cast<int>(hostId));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountHistoryDB::prune(int days, DBtran* tran) {
    std::string stamp;
    // When ageCutoffText fails, nothing is deleted. The cutoff is compared with < as quoted text,
    // so a row stamped exactly at the cutoff is kept.
    if (!ageCutoffText(days, stamp)) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MountFinishTime < '%s'", stamp.c_str());
    return deleteRowForQuery(where, tran);
}
