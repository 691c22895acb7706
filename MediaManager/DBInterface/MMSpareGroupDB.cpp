#include "MediaManager/DBInterface/MMSpareGroupDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMSpareGroupDB::MMSpareGroupDB(MMDebug& logger) { initBase(logger, "MMSpareGroupDB"); }

MMSpareGroupDB::~MMSpareGroupDB() = default;

MmStatus MMSpareGroupDB::getInfo(int spareGroupId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "SpareGroupId", spareGroupId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getRowForQuery(char* where, MMSpareGroup_t& row, DBtran* tran) {
    return rowForQuery<MMSpareGroup>(where, row, tran);
}

MmStatus MMSpareGroupDB::GetListForQuery(char* where, char* orderBy, MMSpareGroup_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMSpareGroup>(where, orderBy, list, count, tran, file, line);
}

void MMSpareGroupDB::DeleteList(MMSpareGroup_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMSpareGroupDB::getDefaultSpareGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d", "LibraryId", libraryId,
                      "SpareGroupType", 2);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getDeprecatedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d", "LibraryId", libraryId,
                      "SpareGroupType", 8);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getGrpListByMediaType(int libraryId, int mediaTypeId, int spareGroupType,
                                               MMSpareGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d AND %s = %d", "LibraryId",
                      libraryId, "SpareGroupType", spareGroupType, "MediaTypeId", mediaTypeId);
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    if (count > 0 || (spareGroupType != 1 && spareGroupType != 2)) return 0;
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s AND %s = %d", "LibraryId",
                      libraryId, "SpareGroupType in(1,2)", "MediaTypeId", mediaTypeId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::isSpareGrpOfType(int spareGroupId, int mask, bool& result, DBtran* tran) {
    MMSpareGroup_t row;
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    result = (row.SpareGroupType & mask) != 0;
    return 0;
}
