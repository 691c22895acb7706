/*
 * Adds protocol rows, handing the stored ProtocolId back through newId, and deletes them by that
 * key, each a single call into the catalogue frame.
 */
#include "MediaManager/DBInterface/SProvProtocolDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvProtocolDB, SProvProtocolDBTraits>;

SProvProtocolDB::SProvProtocolDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvProtocolDB::~SProvProtocolDB() = default;

MmStatus SProvProtocolDB::addProtocol(SProvProtocol_t& row, int& newId, DBtran* tran) {
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SProvProtocolDB::deleteProtocol(int protocolId, DBtran* tran) { return deleteByKey(protocolId, tran); }
