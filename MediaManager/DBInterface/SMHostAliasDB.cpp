/*
 * Stores and finds host aliases in the SMHostAlias table through the record frame. checkValues
 * accepts every row, so addHostAliasRow is a bare insert, and addHostAlias copies the stored Id
 * out only after that insert succeeds. Look-ups format their WHERE text and pass it through
 * getRowForQuery or GetListForQuery.
 */
#include "MediaManager/DBInterface/SMHostAliasDB.h"

SMHostAliasDB::SMHostAliasDB(MMDebug& logger) : SMRecordDB(logger, "SMHostAliasDB") {}

SMHostAliasDB::~SMHostAliasDB() = default;

MmStatus SMHostAliasDB::checkValues(const SMHostAlias_t&) { return 0; }

MmStatus SMHostAliasDB::addHostAliasRow(SMHostAlias_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMHostAliasDB::lookupByAliasName(const char* aliasName, SMHostAlias_t& row, DBtran* tran) {
    if (refuseNull(aliasName)) return -1;
    return readWhere(*this, row, tran, "AliasName = '%s'", aliasName);
}

MmStatus SMHostAliasDB::getListByRefIdRefType(int refId, int refType, SMHostAlias_t*& list, int& count,
                                              DBtran* tran) {
    return listWhere(*this, list, count, tran, "RefId = %d and RefType = %d", refId, refType);
}

MmStatus SMHostAliasDB::addHostAlias(SMHostAlias_t& row, int& id, DBtran* tran) {
    if (addHostAliasRow(row, tran) != 0) return -1;
    id = row.Id;
    return 0;
}

// The frame frees the list. The caller's source and line are not passed on, so the list log names
// this file instead.
void SMHostAliasDB::DeleteList(SMHostAlias_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }
