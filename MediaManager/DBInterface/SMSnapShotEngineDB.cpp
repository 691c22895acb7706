/*
 * Maps the snapshot-engine table onto the SMRecordDB helpers, with each method building a where
 * clause keyed on SnapShotEngineId or the vendor name. Both getList overloads go through
 * listInOrder, which turns the order code into an ORDER BY text before GetListForQuery runs.
 * Adding goes through checkValues and then insertChecked, and addSnapShotEngine copies the stored
 * number back only after both succeed.
 */
#include "MediaManager/DBInterface/SMSnapShotEngineDB.h"

namespace {

// One limit shared by the three name columns.
constexpr int kNameLimit = 512;
constexpr const char* kSnapShotEngineKey = "SnapShotEngineId";
constexpr const char* kWhereEngine = "SnapShotEngineId = %d";
// With order 1 the first key is (Capabilities & 1) DESC, so engines with the bit give 1 and sort
// ahead of those giving 0; ties fall back to ascending number.
constexpr const char* kOrderByCapability = "(Capabilities & %d) DESC, SnapShotEngineId ASC";

}  // namespace

SMSnapShotEngineDB::SMSnapShotEngineDB(MMDebug& logger) : SMRecordDB(logger, "SMSnapShotEngineDB") {}

SMSnapShotEngineDB::~SMSnapShotEngineDB() = default;

// Stops at the first field that fails, so later fields are not checked.
MmStatus SMSnapShotEngineDB::checkValues(const SMSnapShotEngine_t& row) {
    if (checkField(row.SnapVendorName, kNameLimit) != 0) return -1;
    if (checkField(row.SnapEngineName, kNameLimit) != 0) return -1;
    return checkField(row.SnapEngineDLL, kNameLimit);
}

MmStatus SMSnapShotEngineDB::addSnapShotEngineRow(SMSnapShotEngine_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMSnapShotEngineDB::setIntValueForField(int engineId, const char* column, int value, DBtran* tran) {
    return setColumn(kSnapShotEngineKey, engineId, column, value, tran);
}

MmStatus SMSnapShotEngineDB::getInfo(int engineId, SMSnapShotEngine_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, kWhereEngine, engineId);
}

MmStatus SMSnapShotEngineDB::listInOrder(SMSnapShotEngine_t*& list, int& count, DBtran* tran, int order,
                                         const std::string& where) {
    std::string orderBy;
    // Only 1 and 2 are formatted into the capability ORDER BY; 0 leaves orderBy empty.
    if (order == 1 || order == 2) orderBy = sql(kOrderByCapability, order);
    else if (order != 0) return -1;  // an unknown order reads nothing and records nothing
    // GetListForQuery takes a mutable char*, so the const where text is copied into a local that
    // lives until the call returns.
    std::string text = where;
    // An empty orderBy goes down as null rather than an empty string.
    return GetListForQuery(text.data(), orderBy.empty() ? nullptr : orderBy.data(), list, count, tran, __FILE__,
                           __LINE__);
}

MmStatus SMSnapShotEngineDB::getList(SMSnapShotEngine_t*& list, int& count, DBtran* tran, int order) {
    // Number 0 is left out of the unfiltered list.
    return listInOrder(list, count, tran, order, "SnapShotEngineId <> 0");
}

MmStatus SMSnapShotEngineDB::getList(SMSnapShotEngine_t*& list, const char* vendorName, int& count, DBtran* tran,
                                     int order) {
    // The vendor name is placed between quotes as given; a null becomes the empty vendor name.
    return listInOrder(list, count, tran, order, sql("SnapVendorName = '%s'", vendorName ? vendorName : ""));
}

MmStatus SMSnapShotEngineDB::addSnapShotEngine(SMSnapShotEngine_t& row, int& engineId, DBtran* tran) {
    if (addSnapShotEngineRow(row, tran) != 0) return -1;
    // The number is read from the record after the insert, not from any value the caller passed in
    // separately.
    engineId = row.SnapShotEngineId;
    return 0;
}

MmStatus SMSnapShotEngineDB::updateSnapShotEngineRow(SMSnapShotEngine_t& row, DBtran* tran) {
    return replaceRow(row, tran);
}

MmStatus SMSnapShotEngineDB::removeSnapShotEngine(int engineId, DBtran* tran) {
    return deleteWhere(tran, kWhereEngine, engineId);
}

void SMSnapShotEngineDB::DeleteList(SMSnapShotEngine_t*& list, const char*, int) {
    // The caller's source and line are ignored; the list log names this file and line.
    BaseDeleteList(list, __FILE__, __LINE__);
}
