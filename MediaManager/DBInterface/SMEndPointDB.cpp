/*
 * Implements the SMEndPoint table on the SMRecordDB helpers. It supports inserting a record, with
 * no field checks, and reading one back by its Address text.
 */
#include "MediaManager/DBInterface/SMEndPointDB.h"

SMEndPointDB::SMEndPointDB(MMDebug& logger) : SMRecordDB(logger, "SMEndPointDB") {}

SMEndPointDB::~SMEndPointDB() = default;

// No length rules apply, so addEndPointRow goes straight to insertChecked.
MmStatus SMEndPointDB::checkValues(const SMEndPoint_t&) { return 0; }

MmStatus SMEndPointDB::addEndPointRow(SMEndPoint_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMEndPointDB::lookupByAddress(const char* address, SMEndPoint_t& row, DBtran* tran) {
    // A null address is refused before the query text is formatted.
    if (refuseNull(address)) return -1;
    return readWhere(*this, row, tran, "Address = '%s'", address);
}

MmStatus SMEndPointDB::addEndPoint(SMEndPoint_t& row, int& id, DBtran* tran) {
    if (addEndPointRow(row, tran) != 0) return -1;
    id = row.Id;
    return 0;
}

void SMEndPointDB::DeleteList(SMEndPoint_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }
