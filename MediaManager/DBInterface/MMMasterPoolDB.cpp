#include "MediaManager/DBInterface/MMMasterPoolDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

constexpr const char* kWhereByMediaSide =
    "LibraryId IN  (SELECT  M.LibraryId FROM MMMedia M WHERE M.MediaId IN \t( SELECT MS.MediaId FROM MMMediaSide MS "
    "WHERE MS.MediaSideId = %d ) )";

}  // namespace

MMMasterPoolDB::MMMasterPoolDB(MMDebug& logger) { initBase(logger, "MMMasterPoolDB"); }

MMMasterPoolDB::~MMMasterPoolDB() = default;

MmStatus MMMasterPoolDB::getListByMediaSideId(int mediaSideId, MMMasterPool_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByMediaSide, mediaSideId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMasterPoolDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMMasterPool>(where, set, tran, &returnCode);
}

MmStatus MMMasterPoolDB::GetListForQuery(char* where, char* orderBy, MMMasterPool_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMMasterPool>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMMasterPoolDB::getRowForQuery(char* where, MMMasterPool_t& row, DBtran* tran) {
    return rowForQuery<MMMasterPool>(where, row, tran);
}

void MMMasterPoolDB::DeleteList(MMMasterPool_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
