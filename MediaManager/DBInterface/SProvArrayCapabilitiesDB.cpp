/*
 * Maps capability operations onto the catalogue frame. Lists and deletes by ArrayNum or ProtocolId
 * pass a WHERE text and its integer. Add, delete by id and the two column updates go through the
 * frame's key helpers, which use the traits' CapabilityId.
 */
#include "MediaManager/DBInterface/SProvArrayCapabilitiesDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

// An explicit instantiation. It compiles the frame's member bodies from SMCatalogueDBOps.h for
// this class and its traits here, so other units that include only the header can link to them.
template class SMCatalogueDB<SProvArrayCapabilitiesDB, SProvArrayCapabilitiesDBTraits>;

SProvArrayCapabilitiesDB::SProvArrayCapabilitiesDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvArrayCapabilitiesDB::~SProvArrayCapabilitiesDB() = default;

MmStatus SProvArrayCapabilitiesDB::getListByArrayNum(int arrayNum, SProvArrayCapabilities_t*& list, int& count,
                                                     DBtran* tran) {
    return listWhere(list, count, tran, "ArrayNum = %d", arrayNum);
}

MmStatus SProvArrayCapabilitiesDB::getListByProtocolId(int protocolId, SProvArrayCapabilities_t*& list, int& count,
                                                       DBtran* tran) {
    return listWhere(list, count, tran, "ProtocolId = %d", protocolId);
}

MmStatus SProvArrayCapabilitiesDB::addArrayCapabilities(SProvArrayCapabilities_t& row, int& newId, DBtran* tran) {
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SProvArrayCapabilitiesDB::deleteArrayCapabilities(int capabilityId, DBtran* tran) {
    return deleteByKey(capabilityId, tran);
}

MmStatus SProvArrayCapabilitiesDB::deleteByArrayNum(int arrayNum, DBtran* tran) {
    return deleteWhere(tran, "ArrayNum = %d", arrayNum);
}

MmStatus SProvArrayCapabilitiesDB::updateCritieria(int capabilityId, int value, DBtran* tran) {
    return updateColumn(capabilityId, "Critieria = %d", value, tran);
}

MmStatus SProvArrayCapabilitiesDB::updatePriority(int capabilityId, int value, DBtran* tran) {
    return updateColumn(capabilityId, "Priority = %d", value, tran);
}
