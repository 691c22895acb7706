/*
 * Lists and deletes end points by clientId and adds one, handing its EndPointId back. Deletes by
 * EndPointId go through the frame's keyWhere, which names no UserId and so reaches every user's
 * row of that end point.
 */
#include "MediaManager/DBInterface/SProvEndPointDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvEndPointDB, SProvEndPointDBTraits>;

SProvEndPointDB::SProvEndPointDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvEndPointDB::~SProvEndPointDB() = default;

MmStatus SProvEndPointDB::getListByClientId(int clientId, SProvEndPoint_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "clientId = %d", clientId);
}

MmStatus SProvEndPointDB::addEndPoint(SProvEndPoint_t& row, int& endPointId, DBtran* tran) {
    return insertHandingBackKey(row, endPointId, tran);
}

MmStatus SProvEndPointDB::deleteEndPoint(int endPointId, DBtran* tran) {
    return deleteByKey(endPointId, tran);
}

MmStatus SProvEndPointDB::deleteByClientId(int clientId, DBtran* tran) {
    return deleteWhere(tran, "clientId = %d", clientId);
}
