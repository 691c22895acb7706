/*
 * Adds, rewrites, deletes and reads barcode pattern rows. Patterns are listed either whole or
 * limited to one spare group through MMSpareGroupToPatterns. The checked add and the change test
 * the name with checkString before building any statement, so a bad name fails without touching
 * the database. Deleting a pattern first removes its conditions through a
 * MMBarCodePatternConditionsDB that shares this object's logger, then the pattern row. No
 * transaction is opened here, so that pair is atomic only inside the caller's tran.
 */
#include "MediaManager/DBInterface/MMBarCodePatternsDB.h"

#include <cstdio>

#include "MediaManager/DBInterface/MMBarCodePatternConditionsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMBarCodePatternsDB::MMBarCodePatternsDB(MMDebug& logger) { initBase(logger, "MMBarCodePatternsDB"); }

MMBarCodePatternsDB::~MMBarCodePatternsDB() = default;

MmStatus MMBarCodePatternsDB::addBarCodePatterns(MMBarCodePatterns_t& pattern, DBtran* tran) {
    return insertRow<MMBarCodePatterns>(pattern, tran);
}

MmStatus MMBarCodePatternsDB::addBarCodePatterns(MMBarCodePatterns_t pattern, int& patternId, DBtran* tran) {
    // The limit is 128 characters here. A null or empty name fails as empty, a longer one as too
    // long.
    if (checkString(pattern.Name, 128) != 0) return -1;
    MMBarCodePatterns_t row;
    // The fields are copied into a fresh row so that the argument's PatternId never reaches the
    // insert. snprintf cuts each text to its field and always terminates it.
    std::snprintf(row.Name, sizeof row.Name, "%s", pattern.Name);
    std::snprintf(row.Descript, sizeof row.Descript, "%s", pattern.Descript);
    row.Flag = pattern.Flag;
    if (addBarCodePatterns(row, tran) != 0) return -1;
    // The new number is read from the row the insert was given, not from the argument.
    patternId = row.PatternId;
    return 0;
}

MmStatus MMBarCodePatternsDB::changePattern(MMBarCodePatterns_t pattern, DBtran* tran) {
    // Here the limit is 127 characters, one less than on add.
    if (checkString(pattern.Name, 127) != 0) return -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "PatternId", pattern.PatternId);
    // Column names come in as %s arguments. The name and description go inside quotes in the SET
    // text, and the flag goes in as a number.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s', %s = '%s', %s = %d", "Name", pattern.Name,
                      "Descript", pattern.Descript, "Flag", pattern.Flag);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMBarCodePatternsDB::deleteByPatternId(int patternId, DBtran* tran) {
    // The conditions go first, so a failure there returns before the pattern row is touched. The
    // helper's status, text and database code are copied in so the caller reads them from this
    // object.
    MMBarCodePatternConditionsDB conditions(*getLogger());
    if (conditions.deleteByPatternId(patternId, tran) != 0) {
        getErrCodeAndString(conditions);
        setDBError(conditions.getDBError());
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "PatternId = %d", patternId);
    return deleteForQuery<MMBarCodePatterns>(where, tran);
}

MmStatus MMBarCodePatternsDB::getPatternInfo(int patternId, MMBarCodePatterns_t& pattern, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "PatternId", patternId);
    // The fields come from the single row matching PatternId.
    return getRowForQuery(where, pattern, tran);
}

MmStatus MMBarCodePatternsDB::getPatterns(MMBarCodePatterns_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMBarCodePatternsDB::getPatterns(int spareGroupId, MMBarCodePatterns_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "PatternId in (select SGTP.PatternId from MMSpareGroupToPatterns as SGTP where SGTP.SpareGroupId "
                      "= %d)",
                      spareGroupId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMBarCodePatternsDB::getRowForQuery(char* where, MMBarCodePatterns_t& pattern, DBtran* tran) {
    return rowForQuery<MMBarCodePatterns>(where, pattern, tran);
}

MmStatus MMBarCodePatternsDB::GetListForQuery(char* where, char* orderBy, MMBarCodePatterns_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMBarCodePatterns>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMBarCodePatternsDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMBarCodePatterns>(where, set, tran);
}

void MMBarCodePatternsDB::DeleteList(MMBarCodePatterns_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
