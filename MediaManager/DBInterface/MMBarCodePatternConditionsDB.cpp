/*
 * Stores and reads the condition rows of barcode patterns. Rows are added one at a time with
 * insertRow and removed all together for one PatternId. They are listed either whole or through a
 * subquery over MMSpareGroupToPatterns that limits them to one spare group's patterns. The generic
 * helpers at the end take ready WHERE, ORDER BY and SET text and pass it to the templated row
 * operations.
 */
#include "MediaManager/DBInterface/MMBarCodePatternConditionsDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMBarCodePatternConditionsDB::MMBarCodePatternConditionsDB(MMDebug& logger) {
    initBase(logger, "MMBarCodePatternConditionsDB");
}

MMBarCodePatternConditionsDB::~MMBarCodePatternConditionsDB() = default;

MmStatus MMBarCodePatternConditionsDB::addBarCodePatternConditions(MMBarCodePatternConditions_t& condition,
                                                                   DBtran* tran) {
    // The record goes in as given; no field is checked before the insert.
    return insertRow<MMBarCodePatternConditions>(condition, tran);
}

MmStatus MMBarCodePatternConditionsDB::deleteByPatternId(int patternId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "PatternId = %d", patternId);
    // The WHERE names only the pattern, so every condition row of that pattern is deleted in one
    // statement.
    return deleteForQuery<MMBarCodePatternConditions>(where, tran);
}

MmStatus MMBarCodePatternConditionsDB::getPatterns(MMBarCodePatternConditions_t*& list, int& count, DBtran* tran) {
    // A null WHERE and ORDER BY read the whole table.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMBarCodePatternConditionsDB::getPatterns(int spareGroupId, MMBarCodePatternConditions_t*& list, int& count,
                                                   DBtran* tran) {
    char where[4096];
    // The subquery gathers every PatternId linked to the spare group. A condition row is returned
    // when its pattern is among them.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "PatternId in (select SGTP.PatternId from MMSpareGroupToPatterns as SGTP where SGTP.SpareGroupId "
                      "= %d)",
                      spareGroupId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMBarCodePatternConditionsDB::GetListForQuery(char* where, char* orderBy,
                                                       MMBarCodePatternConditions_t*& list, int& count, DBtran* tran,
                                                       const char* file, int line) {
    return listForQuery<MMBarCodePatternConditions>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMBarCodePatternConditionsDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // Unlike the archStream accessor, this update takes no returnCode out, so callers see only the
    // status.
    return updateForQuery<MMBarCodePatternConditions>(where, set, tran);
}

void MMBarCodePatternConditionsDB::DeleteList(MMBarCodePatternConditions_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
