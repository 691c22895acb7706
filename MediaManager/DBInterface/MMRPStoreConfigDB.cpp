/*
 * Manages the rows of MMRPStoreConfig through the base class's generic row templates. Reads select
 * by store id, by current mount path or by library. Updates assemble a SET text from a field mask,
 * and the deletes write an error line on failure. addRPStoreConfig stamps the creation time before
 * inserting. Every operation passes the caller's transaction through unchanged.
 */
#include "MediaManager/DBInterface/MMRPStoreConfigDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Passed as the file name of list requests and printed in delete error lines.
constexpr const char* kUnit = "MMRPStoreConfigDB";

}  // namespace

MMRPStoreConfigDB::MMRPStoreConfigDB(MMDebug& logger) { initBase(logger, "MMRPStoreConfigDB"); }

MMRPStoreConfigDB::~MMRPStoreConfigDB() = default;

MmStatus MMRPStoreConfigDB::addRPStoreConfig(MMRPStoreConfig_t& store, int& newId, DBtran* tran) {
    // The caller's createdTime is always overwritten, and seconds are narrowed to int.
    store.createdTime = static_cast<int>(mmdb::nowSeconds());
    const MmStatus answer = insertRow<MMRPStoreConfig>(store, tran);
    // Read back whether or not the insert succeeded, so on failure newId receives whatever
    // RPStoreId the caller put in the row.
    newId = store.RPStoreId;
    return answer;
}

MmStatus MMRPStoreConfigDB::getInfo(int rpStoreId, MMRPStoreConfig_t& store, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RPStoreId = %d", rpStoreId);
    return getRowForQuery(where, store, tran);
}

MmStatus MMRPStoreConfigDB::getRPStoreForMP(int mountPathId, MMRPStoreConfig_t& store, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "currMountPathId = %d", mountPathId);
    return getRowForQuery(where, store, tran);  // the binding's order by RPStoreId: the lowest
}

MmStatus MMRPStoreConfigDB::getList(MMRPStoreConfig_t*& list, int& count, DBtran* tran) {
    // A null WHERE lists every store.
    return GetListForQuery(nullptr, nullptr, list, count, tran, kUnit, __LINE__);
}

MmStatus MMRPStoreConfigDB::getRPStoresForLibrary(int libraryId, MMRPStoreConfig_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d", libraryId);
    return GetListForQuery(where, nullptr, list, count, tran, kUnit, __LINE__);
}

MmStatus MMRPStoreConfigDB::updateRPStoreConfig(MMRPStoreConfig_t& store, int mask, DBtran* tran) {
    // Refused first, so no fragments are built and no update runs without an id.
    if (store.RPStoreId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // Each fragment is formatted to its own length, so a name of 1,024 characters (quotes
    // doubled) is stored whole.
    std::string set;
    // Fragments are joined with ", " in the order they are offered. Mask 9 (RPSTORE_NAME |
    // RPSTORE_MAX_SPACE) gives "RPStoreName = 'x', MaxSpacePerRPStoreGB = 500".
    auto assign = [&](int bit, const std::string& fragment) {
        if ((mask & bit) == 0) return;
        if (!set.empty()) set += ", ";
        set += fragment;
    };
    // All three fragments are formatted whatever the mask; the mask only decides which ones are
    // kept.
    assign(RPSTORE_NAME, MMDBsprintfSized("RPStoreName = '%s'", store.RPStoreName));
    assign(RPSTORE_MIN_SPACE, MMDBsprintfSized("MinSpacePerRPStoreGB = %d", store.MinSpacePerRPStoreGB));
    assign(RPSTORE_MAX_SPACE, MMDBsprintfSized("MaxSpacePerRPStoreGB = %d", store.MaxSpacePerRPStoreGB));
    // A mask with none of the three bits, such as 2, answers 0 without touching the database.
    if (set.empty()) return 0;

    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RPStoreId = %d", store.RPStoreId);
    // set.data() yields a writable char* for the wrapper. The error line below uses the database
    // error and text that the failed update left.
    if (executeUpdateQuery(where, set.data(), tran) == 0) return 0;
    getLogger()->Error("MMRPStoreConfigDB::updateRPStoreConfig",
                       "Update RPStore[%d] failed due to dbErr[%d]. Error Message [%s]", store.RPStoreId, getDBError(),
                       getLastErrorText());
    return -1;
}

MmStatus MMRPStoreConfigDB::deleteRPStore(int rpStoreId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RPStoreId = %d", rpStoreId);
    // deleteRowForQuery answers 0 when no row matched, so only a failing statement reaches the
    // error line.
    if (deleteRowForQuery(where, tran) == 0) return 0;
    getLogger()->Error("MMRPStoreConfigDB::deleteRPStore", ":%s:%d: Failed to delete RPStore [%d]..", kUnit,
                       __LINE__, rpStoreId);
    return -1;
}

MmStatus MMRPStoreConfigDB::deleteRPStoreForMP(int mountPathId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "currMountPathId = %d", mountPathId);
    // Removes every store whose current mount path matches, not only the lowest-numbered one that
    // getRPStoreForMP would return.
    if (deleteRowForQuery(where, tran) == 0) return 0;
    getLogger()->Error("MMRPStoreConfigDB::deleteRPStoreForMP", ":%s:%d: Failed to delete RPStore for MP [%d]..", kUnit,
                       __LINE__, mountPathId);
    return -1;
}

MmStatus MMRPStoreConfigDB::getRowForQuery(char* where, MMRPStoreConfig_t& store, DBtran* tran) {
    // getInfo and getRPStoreForMP end here; the template reads one matching row.
    return rowForQuery<MMRPStoreConfig>(where, store, tran);
}

MmStatus MMRPStoreConfigDB::GetListForQuery(char* where, char* orderBy, MMRPStoreConfig_t*& list, int& count,
                                            DBtran* tran, const char* file, int line) {
    // A null orderBy keeps the binding's default order by RPStoreId.
    return listForQuery<MMRPStoreConfig>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMRPStoreConfigDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // The WHERE text is passed through unchanged; updateRPStoreConfig always supplies one.
    return updateForQuery<MMRPStoreConfig>(where, set, tran);
}

MmStatus MMRPStoreConfigDB::deleteRowForQuery(char* where, DBtran* tran) {
    // Reached by both deletes with a WHERE text they build themselves.
    return deleteForQuery<MMRPStoreConfig>(where, tran);
}

void MMRPStoreConfigDB::DeleteList(MMRPStoreConfig_t*& list, const char* file, int line) {
    // Frees lists from getList, getRPStoresForLibrary and GetListForQuery.
    BaseDeleteList(list, file, line);
}
