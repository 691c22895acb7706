/*
 * Stores test clone records through the SMRecordDB helpers, keyed by Id. addTestCloneDetail runs
 * checkValues and then insertChecked, and copies the new Id out only after both succeed. Reads,
 * deletes and lists pass an Id or job where clause to the frame, and updates replace the whole
 * row.
 */
#include "MediaManager/DBInterface/SMTestCloneDetailsDB.h"

namespace {

// Limits for the four text columns; checkValues checks them in order and stops at the first field
// over its limit.
constexpr int kEntityNameLimit = 4096;
constexpr int kStatusMsgLimit = 1024;
constexpr int kReserveLimit = 1020;

}  // namespace

SMTestCloneDetailsDB::SMTestCloneDetailsDB(MMDebug& logger) : SMRecordDB(logger, "SMTestCloneDetailsDB") {}

SMTestCloneDetailsDB::~SMTestCloneDetailsDB() = default;

MmStatus SMTestCloneDetailsDB::checkValues(const SMTestCloneDetails_t& row) {
    if (checkField(row.SourceEntityName, kEntityNameLimit) != 0) return -1;
    if (checkField(row.TargetEntityName, kEntityNameLimit) != 0) return -1;
    if (checkField(row.StatusMsg, kStatusMsgLimit) != 0) return -1;
    return checkField(row.ReserveFieldStr, kReserveLimit);
}

MmStatus SMTestCloneDetailsDB::addTestCloneDetailRow(SMTestCloneDetails_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMTestCloneDetailsDB::getInfo(int id, SMTestCloneDetails_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, "Id = %d", id);
}

MmStatus SMTestCloneDetailsDB::getList(SMTestCloneDetails_t*& list, int& count, DBtran* tran) {
    // Id > 0 leaves out row 0 and any negative Id.
    return listWhere(*this, list, count, tran, "Id > 0");
}

MmStatus SMTestCloneDetailsDB::getListByJobId(const long& jobId, SMTestCloneDetails_t*& list, int& count,
                                              DBtran* tran) {
    // The value is widened to long long so that it matches the %lld conversion even where long is
    // 32 bits.
    return listWhere(*this, list, count, tran, "OpJobId = %lld", static_cast<long long>(jobId));
}

MmStatus SMTestCloneDetailsDB::addTestCloneDetail(SMTestCloneDetails_t& row, int& id, DBtran* tran) {
    if (addTestCloneDetailRow(row, tran) != 0) return -1;
    id = row.Id;
    return 0;
}

MmStatus SMTestCloneDetailsDB::removeTestCloneDetail(int id, DBtran* tran) { return deleteWhere(tran, "Id = %d", id); }

MmStatus SMTestCloneDetailsDB::updateTestCloneDetailRow(SMTestCloneDetails_t& row, DBtran* tran) {
    return replaceRow(row, tran);
}

void SMTestCloneDetailsDB::DeleteList(SMTestCloneDetails_t*& list, const char*, int) {
    // The caller's source and line are dropped, so the list log names this file and line.
    BaseDeleteList(list, __FILE__, __LINE__);
}
