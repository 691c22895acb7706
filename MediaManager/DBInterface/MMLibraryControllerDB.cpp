#include "MediaManager/DBInterface/MMLibraryControllerDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"

namespace {

constexpr const char* kWhereByLibrary = "LibraryId = %d";
constexpr int kStatusNoActiveController = 309;
constexpr const char* kWhereById = "LibraryControllerId = %d";
char kActiveFirst[] = "LibraryControllerActive DESC";

}  // namespace

MMLibraryControllerDB::MMLibraryControllerDB(MMDebug& logger) { initBase(logger, "MMLibraryControllerDB"); }

MMLibraryControllerDB::~MMLibraryControllerDB() = default;

MmStatus MMLibraryControllerDB::getListByLibraryId(int libraryId, MMLibraryController_t*& list, int& count,
                                                   DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByLibrary, libraryId);
    return GetListForQuery(where, kActiveFirst, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryControllerDB::removeControllerInternal(int libraryControllerId, DBtran* tran) {
    if (libraryControllerId == 0) return 0;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereById, libraryControllerId);
    return deleteForQuery<MMLibraryController>(where, tran);
}

MmStatus MMLibraryControllerDB::removeAllControllers(int libraryId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMLibraryController_t* list = nullptr;
    int count = 0;
    if (getListByLibraryId(libraryId, list, count, work.get()) != 0) return work.fail();
    for (int i = 0; i < count; ++i) {
        if (removeControllerInternal(list[i].LibraryControllerId, work.get()) != 0) {
            DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return work.commit();
}

MmStatus MMLibraryControllerDB::GetListForQuery(char* where, char* orderBy, MMLibraryController_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryController>(where, orderBy, list, count, tran, file, line);
}

void MMLibraryControllerDB::DeleteList(MMLibraryController_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMLibraryControllerDB::getInfoForActiveCtrl(int libraryId, MMLibraryController_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d AND LibraryControllerActive = %d",
                      libraryId, 1);
    if (getRowForQuery(where, row, tran) == 0) return 0;
    if (getDBError() == mmdb::db::kNoData) setError(kStatusNoActiveController);
    return -1;
}

MmStatus MMLibraryControllerDB::getRowForQuery(char* where, MMLibraryController_t& row, DBtran* tran) {
    return rowForQuery<MMLibraryController>(where, row, tran);
}
