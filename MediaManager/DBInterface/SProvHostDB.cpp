/*
 * Lists and deletes provisioning hosts by userId, clientId or groupId by passing a WHERE text and
 * its integer. It adds a host, handing back its new SProvHostId, and deletes one by that id, all
 * through the catalogue frame.
 */
#include "MediaManager/DBInterface/SProvHostDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvHostDB, SProvHostDBTraits>;

SProvHostDB::SProvHostDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvHostDB::~SProvHostDB() = default;

MmStatus SProvHostDB::getListByUserId(int userId, SProvHost_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "userId = %d", userId);
}

MmStatus SProvHostDB::getListByClientId(int clientId, SProvHost_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "clientId = %d", clientId);
}

MmStatus SProvHostDB::addHost(SProvHost_t& row, int& hostId, DBtran* tran) {
    return insertHandingBackKey(row, hostId, tran);
}

MmStatus SProvHostDB::deleteHost(int hostId, DBtran* tran) { return deleteByKey(hostId, tran); }

MmStatus SProvHostDB::deleteByUserId(int userId, DBtran* tran) { return deleteWhere(tran, "userId = %d", userId); }

MmStatus SProvHostDB::deleteByClientId(int clientId, DBtran* tran) {
    return deleteWhere(tran, "ClientId = %d", clientId);
}

// Removes every row with this GroupId, whether or not it also names a user, because valuesSet lets
// a row carry both.
MmStatus SProvHostDB::deleteByGroupId(int groupId, DBtran* tran) { return deleteWhere(tran, "groupId = %d", groupId); }
