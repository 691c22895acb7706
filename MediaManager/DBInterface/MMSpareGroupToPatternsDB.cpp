/*
 * Keeps the links between spare groups and patterns in table MMSpareGroupToPatterns, using the
 * base class's generic row operations typed on that table. Each WHERE text is formatted from
 * integer keys into a 4096-byte stack buffer and then passed to insertRow, deleteForQuery or
 * listForQuery. The two one-column deletes share deleteOneColumn, which refuses a null transaction
 * before it builds any text. The two lookups share GetListForQuery, and a list they return is
 * given back with DeleteList.
 */
#include "MediaManager/DBInterface/MMSpareGroupToPatternsDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMSpareGroupToPatternsDB::MMSpareGroupToPatternsDB(MMDebug& logger) { initBase(logger, "MMSpareGroupToPatternsDB"); }

MMSpareGroupToPatternsDB::~MMSpareGroupToPatternsDB() = default;

MmStatus MMSpareGroupToPatternsDB::addSpareGroupToPatterns(MMSpareGroupToPatterns_t& link, DBtran* tran) {
    return insertRow<MMSpareGroupToPatterns>(link, tran);
}

// Only the two ids are set on the record before the record overload runs, so both overloads reach
// the same insertRow call.
MmStatus MMSpareGroupToPatternsDB::addSpareGroupToPatterns(int spareGroupId, int patternId, DBtran* tran) {
    MMSpareGroupToPatterns_t link;
    link.SpareGroupId = spareGroupId;
    link.PatternId = patternId;
    return addSpareGroupToPatterns(link, tran);
}

// The null check comes before any text is built, so a missing transaction sets
// MM_STATUS_NULL_ARGUMENT and runs no statement. column is pasted into the SQL as text, so only
// column names belong here; e.g. ("PatternId", 12) gives "PatternId = 12".
MmStatus MMSpareGroupToPatternsDB::deleteOneColumn(const char* column, int id, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", column, id);
    return deleteForQuery<MMSpareGroupToPatterns>(where, tran);
}

MmStatus MMSpareGroupToPatternsDB::deleteBySpareGroupId(int spareGroupId, DBtran* tran) {
    return deleteOneColumn("SpareGroupId", spareGroupId, tran);
}

MmStatus MMSpareGroupToPatternsDB::deleteByPatternId(int patternId, DBtran* tran) {
    return deleteOneColumn("PatternId", patternId, tran);
}

// The parameters come pattern first, but the text names SpareGroupId first; e.g. (3, 8) deletes
// where "SpareGroupId = 8 AND PatternId = 3". Unlike deleteOneColumn, this method does no
// null-transaction check before it builds the text.
MmStatus MMSpareGroupToPatternsDB::deleteSpareGroupToPattern(int patternId, int spareGroupId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SpareGroupId = %d AND PatternId = %d",
                      spareGroupId, patternId);
    return deleteForQuery<MMSpareGroupToPatterns>(where, tran);
}

MmStatus MMSpareGroupToPatternsDB::getPatterns(int spareGroupId, MMSpareGroupToPatterns_t*& list, int& count,
                                               DBtran* tran) {
    char where[4096];
    // For example, spareGroupId 5 selects "SpareGroupId = 5". The rows come back through list and
    // count, and the list is given back with DeleteList.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "SpareGroupId", spareGroupId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupToPatternsDB::getSpareGroups(int patternId, MMSpareGroupToPatterns_t*& list, int& count,
                                                  DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "PatternId", patternId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupToPatternsDB::GetListForQuery(char* where, char* orderBy, MMSpareGroupToPatterns_t*& list,
                                                   int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMSpareGroupToPatterns>(where, orderBy, list, count, tran, file, line);
}

void MMSpareGroupToPatternsDB::DeleteList(MMSpareGroupToPatterns_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
