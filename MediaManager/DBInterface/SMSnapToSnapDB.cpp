/*
 * Wraps the snapshot-to-snapshot link table. Each lookup and each filtered list passes a where
 * template keyed on one id column to readWhere or listWhere, and the unfiltered list passes null.
 * Inserts go through checkValues, which accepts every link, and then insertChecked.
 */
#include "MediaManager/DBInterface/SMSnapToSnapDB.h"

SMSnapToSnapDB::SMSnapToSnapDB(MMDebug& logger) : SMRecordDB(logger, "SMSnapToSnapDB") {}

SMSnapToSnapDB::~SMSnapToSnapDB() = default;

// Both parameters are unnamed and ignored, so the check step in addSnapToSnapRow never fails.
MmStatus SMSnapToSnapDB::checkValues(const SMSnapToSnap_t&, DBtran*) { return 0; }

MmStatus SMSnapToSnapDB::addSnapToSnapRow(SMSnapToSnap_t& row, DBtran* tran) {
    if (checkValues(row, tran) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMSnapToSnapDB::setIntValueForField(int snapToSnapId, const char* column, int value, DBtran* tran) {
    return setColumn("SnapToSnapId", snapToSnapId, column, value, tran);
}

MmStatus SMSnapToSnapDB::getInfo(int snapToSnapId, SMSnapToSnap_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, "SnapToSnapId = %d", snapToSnapId);
}

MmStatus SMSnapToSnapDB::getList(SMSnapToSnap_t*& list, int& count, DBtran* tran) {
    // A null where means the list has no filter.
    return listWhere(*this, list, count, tran, nullptr);
}

MmStatus SMSnapToSnapDB::getListByCopyId(int copyId, SMSnapToSnap_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "CopyId = %d", copyId);
}

MmStatus SMSnapToSnapDB::getListBySrcCtrlHostId(int controlHostId, SMSnapToSnap_t*& list, int& count,
                                                DBtran* tran) {
    return listWhere(*this, list, count, tran, "SrcCtrlHostId = %d", controlHostId);
}

MmStatus SMSnapToSnapDB::getListByTgtCtrlHostId(int controlHostId, SMSnapToSnap_t*& list, int& count,
                                                DBtran* tran) {
    return listWhere(*this, list, count, tran, "TgtCtrlHostId = %d", controlHostId);
}

void SMSnapToSnapDB::DeleteList(SMSnapToSnap_t*& list, const char* source, int line) {
    // Unlike DeleteList in the other record classes here, this one forwards the caller's source
    // and line to the list log.
    BaseDeleteList(list, source, line);
}
