/*
 * Adds criteria rows, handing the stored CriteriaId back through newId, and deletes them by that
 * key, each through a single catalogue frame helper.
 */
#include "MediaManager/DBInterface/SProvCriteriaDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvCriteriaDB, SProvCriteriaDBTraits>;

SProvCriteriaDB::SProvCriteriaDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvCriteriaDB::~SProvCriteriaDB() = default;

MmStatus SProvCriteriaDB::addCriteria(SProvCriteria_t& row, int& newId, DBtran* tran) {
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SProvCriteriaDB::deleteCriteria(int criteriaId, DBtran* tran) { return deleteByKey(criteriaId, tran); }
