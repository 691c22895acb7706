/*
 * Provisioning-action catalogue built entirely on the frame. Each lookup or delete passes a
 * one-column WHERE text to listWhere or deleteWhere. addAction inserts through
 * insertHandingBackKey, and updateStatus sets one column through updateColumn. The explicit
 * instantiation emits the frame's members for SProvActionDB.
 */
#include "MediaManager/DBInterface/SProvActionDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvActionDB, SProvActionDBTraits>;

SProvActionDB::SProvActionDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvActionDB::~SProvActionDB() = default;

MmStatus SProvActionDB::getListByLUNId(int lunId, SProvAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "LUNId = %d", lunId);
}

MmStatus SProvActionDB::getListByUserId(int userId, SProvAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "UserId = %d", userId);
}

MmStatus SProvActionDB::getListByHostId(int hostId, SProvAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "HostId = %d", hostId);
}

MmStatus SProvActionDB::addAction(SProvAction_t& row, int& actionId, DBtran* tran) {
    return insertHandingBackKey(row, actionId, tran);
}

MmStatus SProvActionDB::deleteAction(int actionId, DBtran* tran) { return deleteByKey(actionId, tran); }

MmStatus SProvActionDB::deleteByLUNId(int lunId, DBtran* tran) { return deleteWhere(tran, "LUNId = %d", lunId); }

MmStatus SProvActionDB::deleteByUserId(int userId, DBtran* tran) { return deleteWhere(tran, "UserId = %d", userId); }

MmStatus SProvActionDB::deleteByHostId(int hostId, DBtran* tran) { return deleteWhere(tran, "HostId = %d", hostId); }

MmStatus SProvActionDB::updateStatus(int actionId, int status, DBtran* tran) {
    // Only the Status column of the action with this key is changed.
    return updateColumn(actionId, "Status = %d", status, tran);
}
