/*
 * Adds arrays under the caller's ArrayNum through addRow and deletes them by that key, each a
 * single call into the catalogue frame compiled below for this pair.
 */
#include "MediaManager/DBInterface/SProvArrayDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvArrayDB, SProvArrayDBTraits>;

SProvArrayDB::SProvArrayDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvArrayDB::~SProvArrayDB() = default;

MmStatus SProvArrayDB::addArray(SProvArray_t& row, DBtran* tran) { return addRow(row, tran); }

MmStatus SProvArrayDB::deleteArray(int arrayNum, DBtran* tran) { return deleteByKey(arrayNum, tran); }
