/*
 * Implements the deleted-snapshot history table on the SMRecordDB helpers. Validation reuses
 * checkSnapShotTexts from the live snapshot table. Every read, list, column set and delete
 * addresses rows by a where clause formatted from the caller's ids. A row update goes through
 * replaceRow restricted to the record's SnapShotId, because the table has no key of its own to aim
 * it.
 */
#include "MediaManager/DBInterface/SMDeletedSnapShotDB.h"

#include "MediaManager/DBInterface/SMSnapShotDB.h"

namespace {

// SnapShotId is the column setColumn matches on, so one call may change several history rows
// sharing the id.
constexpr const char* kDeletedSnapShotKey = "SnapShotId";
constexpr const char* kWhereDeletedSnapShot = "SnapShotId = %d";

}  // namespace

SMDeletedSnapShotDB::SMDeletedSnapShotDB(MMDebug& logger) : SMRecordDB(logger, "SMDeletedSnapShotDB") {}

SMDeletedSnapShotDB::~SMDeletedSnapShotDB() = default;

// Shares the live table's length rules, so a record accepted there is measured the same way here.
MmStatus SMDeletedSnapShotDB::checkValues(const SMDeletedSnapShot_t& row) { return checkSnapShotTexts(*this, row); }

MmStatus SMDeletedSnapShotDB::addDeletedSnapShotRow(SMDeletedSnapShot_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMDeletedSnapShotDB::setIntValueForField(int snapShotId, const char* column, int value, DBtran* tran) {
    return setColumn(kDeletedSnapShotKey, snapShotId, column, value, tran);
}

MmStatus SMDeletedSnapShotDB::setLongLongValueForField(int snapShotId, const char* column, long long value,
                                                       DBtran* tran) {
    // Same addressing as the int version, for 64-bit columns.
    return setColumn(kDeletedSnapShotKey, snapShotId, column, value, tran);
}

MmStatus SMDeletedSnapShotDB::updateDeletedSnapShotRow(SMDeletedSnapShot_t& row, DBtran* tran) {
    // The table has no key: the record's SnapShotId addresses its rows, so the update never
    // overwrites the rest of the history.
    std::string where = sql(kWhereDeletedSnapShot, row.SnapShotId);
    return replaceRow(row, tran, where.c_str());
}

MmStatus SMDeletedSnapShotDB::getInfo(int snapShotId, SMDeletedSnapShot_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, kWhereDeletedSnapShot, snapShotId);
}

MmStatus SMDeletedSnapShotDB::getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId,
                                                      SMDeletedSnapShot_t& row, DBtran* tran) {
    // All three ids must match; when several rows do, readWhere decides which one is returned.
    return readWhere(*this, row, tran, "ArchFileId = %d AND TarrovinId = %d AND CopyId = %d", archFileId, tarrovinId,
                     copyId);
}

MmStatus SMDeletedSnapShotDB::getList(SMDeletedSnapShot_t*& list, int& count, DBtran* tran) {
    // No where clause is passed, so every history row is listed.
    return listWhere(*this, list, count, tran, nullptr);
}

MmStatus SMDeletedSnapShotDB::getListByCopy(int copyId, SMDeletedSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "CopyId = %d", copyId);
}

MmStatus SMDeletedSnapShotDB::getListByArchFileId(int archFileId, SMDeletedSnapShot_t*& list, int& count,
                                                  DBtran* tran) {
    return listWhere(*this, list, count, tran, "ArchFileId = %d", archFileId);
}

MmStatus SMDeletedSnapShotDB::getListByEngineId(int engineId, SMDeletedSnapShot_t*& list, int& count,
                                                DBtran* tran) {
    return listWhere(*this, list, count, tran, "SnapShotEngineId = %d", engineId);
}

MmStatus SMDeletedSnapShotDB::getListBySourceClientId(int clientId, SMDeletedSnapShot_t*& list, int& count,
                                                      DBtran* tran) {
    return listWhere(*this, list, count, tran, "SourceClientId = %d", clientId);
}

MmStatus SMDeletedSnapShotDB::addDeletedSnapShot(SMDeletedSnapShot_t& row, int& snapShotId, DBtran* tran) {
    if (addDeletedSnapShotRow(row, tran) != 0) return -1;
    // The id handed back is the SnapShotId the caller put in the record, not one generated by the
    // insert.
    snapShotId = row.SnapShotId;
    return 0;
}

MmStatus SMDeletedSnapShotDB::removeDeletedSnapShot(int snapShotId, DBtran* tran) {
    // The where clause matches on SnapShotId alone, so every row with that id is deleted.
    return deleteWhere(tran, kWhereDeletedSnapShot, snapShotId);
}

void SMDeletedSnapShotDB::DeleteList(SMDeletedSnapShot_t*& list, const char*, int) {
    // The caller's source and line are dropped in favour of this file's own location.
    BaseDeleteList(list, __FILE__, __LINE__);
}
