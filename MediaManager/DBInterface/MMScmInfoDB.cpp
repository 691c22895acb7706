/*
 * Stores and queries MMScmInfo rows, each tying a client's local path to a SAN volume identity
 * (unique id, kind, LUN) plus start address and size. Each public method first refuses null texts
 * through refuseNull and, where a length matters, checks it with checkString. It then prints a
 * WHERE text, plus a SET text for updates, and passes them to the private helpers or to the
 * generic templates through the wrappers. The two shared WHERE formats keep the by-path and
 * by-identity selections the same across reads, deletes and updates. byPath serves every update
 * keyed by client and path.
 */
#include "MediaManager/DBInterface/MMScmInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// The single length limit handed to checkString for every text this file checks, paths and
// identifiers alike.
constexpr int kPathMax = 256;
// Client plus local path: shared by getInfo, deleteScmInfo and byPath, so a row is found, removed
// and updated under the same selection.
constexpr const char* kWherePath = "ClientId = %d AND LocalPath = '%s'";
// Volume identity with no ClientId: reads and deletes by it cover every client's rows, unlike
// updatePath, which adds the client.
constexpr const char* kWhereIdentity = "UniqueId = '%s' AND Type = %d AND LUN = %d";

}  // namespace

MMScmInfoDB::MMScmInfoDB(MMDebug& logger) { initBase(logger, "MMScmInfoDB"); }

MMScmInfoDB::~MMScmInfoDB() = default;

// Walks the texts in order and stops at the first null, setting MM_STATUS_INVALID_ARGUMENT once.
// True tells the caller to return -1 before any statement runs. Example: refuseNull({path,
// nullptr}) answers true with one error set.
bool MMScmInfoDB::refuseNull(std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (text == nullptr) {
            setError(MM_STATUS_INVALID_ARGUMENT);
            return true;
        }
    }
    return false;
}

// Only forwards to MMBaseDB::checkString; any nonzero answer means the text is refused.
int MMScmInfoDB::checkString(const char* text, int maxLength) { return MMBaseDB::checkString(text, maxLength); }

// Only LocalPath is checked; identifiers, numbers and the snapshot columns go in as given.
MmStatus MMScmInfoDB::checkValues(const MMScmInfo_t& row) { return checkString(row.LocalPath, kPathMax); }

MmStatus MMScmInfoDB::addScmInfo(MMScmInfo_t& row, int& sanVolInfoId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // On a failed insert sanVolInfoId is left as it was.
    if (insertRow<MMScmInfo>(row, tran) != 0) return -1;
    // The new number is read from the row, where insertRow placed it.
    sanVolInfoId = row.SanVolInfoId;
    return 0;
}

// ---- Deletes ----------------------------------------------------------------------------------------

MmStatus MMScmInfoDB::deleteWhere(char* where, DBtran* tran) { return deleteForQuery<MMScmInfo>(where, tran); }

MmStatus MMScmInfoDB::deleteScmInfoById(int sanVolInfoId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SanVolInfoId = %d", sanVolInfoId);
    return deleteWhere(where, tran);
}

// Every row of the client, whatever its path.
MmStatus MMScmInfoDB::deleteScmInfo(int clientId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    return deleteWhere(where, tran);
}

MmStatus MMScmInfoDB::deleteScmInfo(int clientId, const char* localPath, DBtran* tran) {
    if (refuseNull({localPath})) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWherePath, clientId, localPath);
    return deleteWhere(where, tran);
}

MmStatus MMScmInfoDB::deleteScmInfo(const char* uniqueId, MMUniqueIdType type, int lun, DBtran* tran) {
    if (refuseNull({uniqueId})) return -1;
    char where[4096];
    // No client in the selection: the matching rows of every client are deleted.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereIdentity, uniqueId, static_cast<int>(type),
                      lun);
    return deleteWhere(where, tran);
}

// ---- Reads ------------------------------------------------------------------------------------------

MmStatus MMScmInfoDB::getInfo(int clientId, const char* localPath, MMScmInfo_t& row, DBtran* tran) {
    // Only null is refused here; the path is not length-checked because it only selects.
    if (refuseNull({localPath})) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWherePath, clientId, localPath);
    return getRowForQuery(where, row, tran);
}

MmStatus MMScmInfoDB::getInfo(const char* uniqueId, MMUniqueIdType type, int lun, MMScmInfo_t& row, DBtran* tran) {
    if (refuseNull({uniqueId})) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereIdentity, uniqueId, static_cast<int>(type),
                      lun);
    return getRowForQuery(where, row, tran);
}

MmStatus MMScmInfoDB::getInfo(const char* uniqueId, MMUniqueIdType type, int lun, int startLBA, int clientId,
                              MMScmInfo_t& row, DBtran* tran) {
    if (refuseNull({uniqueId})) return -1;
    char where[4096];
    // The narrowest selection: the identity plus start address and client.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "UniqueId = '%s' AND Type = %d AND LUN = %d AND StartLBA = %d AND ClientId = %d", uniqueId,
                      static_cast<int>(type), lun, startLBA, clientId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMScmInfoDB::getList(MMScmInfo_t*& list, int& count, DBtran* tran) {
    // No WHERE and no order: every row of the table, released with DeleteList.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMScmInfoDB::getList(int clientId, MMScmInfo_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// ---- Updates ----------------------------------------------------------------------------------------

MmStatus MMScmInfoDB::byPath(int clientId, const char* localPath, const char* set, DBtran* tran) {
    // byPath itself does not test localPath, so every caller refuses a null path before calling
    // it.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWherePath, clientId, localPath);
    // executeUpdateQuery takes char*, so the const text is cast to match.
    return executeUpdateQuery(where, const_cast<char*>(set), tran);
}

MmStatus MMScmInfoDB::setAutoUpdate(int clientId, const char* localPath, bool autoUpdate, DBtran* tran) {
    if (refuseNull({localPath})) return -1;
    char set[4096];
    // The bool is stored as 1 or 0.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "AutoUpdate = %d", autoUpdate ? 1 : 0);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::setUsePrimary(int clientId, const char* localPath, bool usePrimary, DBtran* tran) {
    if (refuseNull({localPath})) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "UsePrimary = %d", usePrimary ? 1 : 0);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::updatePath(int clientId, const char* uniqueId, MMUniqueIdType type, int lun,
                                 const char* newLocalPath, DBtran* tran) {
    // Both texts must be non-null, but only the new path is length-checked; the identifier only
    // selects.
    if (refuseNull({uniqueId, newLocalPath})) return -1;
    if (checkString(newLocalPath, kPathMax) != 0) return -1;
    char where[4096];
    char set[4096];
    // Every row of this client with that identifier, kind and LUN receives the same LocalPath.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ClientId = %d AND UniqueId = '%s' AND Type = %d AND LUN = %d", clientId, uniqueId,
                      static_cast<int>(type), lun);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LocalPath = '%s'", newLocalPath);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMScmInfoDB::updateIdAndLun(int clientId, const char* localPath, const char* uniqueId, MMUniqueIdType type,
                                     int lun, DBtran* tran) {
    if (refuseNull({localPath, uniqueId})) return -1;
    // The new identifier is held to the same limit as paths; the selecting path is not
    // length-checked.
    if (checkString(uniqueId, kPathMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "UniqueId = '%s', Type = %d, LUN = %d", uniqueId,
                      static_cast<int>(type), lun);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::updateSnapshotIdAndLun(int clientId, const char* localPath, const char* snapshotUniqueId,
                                             MMUniqueIdType snapshotType, int snapshotLun, DBtran* tran) {
    if (refuseNull({localPath, snapshotUniqueId})) return -1;
    // The snapshot identifier gets the same length check as uniqueId in updateIdAndLun.
    if (checkString(snapshotUniqueId, kPathMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "SnapshotUniqueId = '%s', SnapshotType = %d, SnapshotLUN = %d", snapshotUniqueId,
                      static_cast<int>(snapshotType), snapshotLun);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::updateLBA(int clientId, const char* localPath, int startLBA, DBtran* tran) {
    if (refuseNull({localPath})) return -1;
    // Here the selecting path is length-checked, unlike in setAutoUpdate and setUsePrimary, so an
    // empty or over-long path is refused before the update.
    if (checkString(localPath, kPathMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "StartLBA = %d", startLBA);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::updateSize(int clientId, const char* localPath, int size, DBtran* tran) {
    if (refuseNull({localPath})) return -1;
    if (checkString(localPath, kPathMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Size = %d", size);
    return byPath(clientId, localPath, set, tran);
}

MmStatus MMScmInfoDB::updateSanVolInfo(int sanVolInfoId, const MMScmInfo_t& row, DBtran* tran) {
    // Only the row's LocalPath is checked before the eight columns are written by number.
    if (checkValues(row) != 0) return -1;
    char where[4096];
    char set[4096];
    // The number selects the row; ClientId and LocalPath are rewritten, so the row can move to
    // another client or path.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SanVolInfoId = %d", sanVolInfoId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "ClientId = %d, LocalPath = '%s', UniqueId = '%s', Type = %d, StartLBA = %d, Size = %d, "
                      "LUN = %d, AutoUpdate = %d",
                      row.ClientId, row.LocalPath, row.UniqueId, row.Type, row.StartLBA, row.Size, row.LUN,
                      row.AutoUpdate);
    return executeUpdateQuery(where, set, tran);
}

// ---- Generic operations -------------------------------------------------------------------------

MmStatus MMScmInfoDB::getRowForQuery(char* where, MMScmInfo_t& row, DBtran* tran) {
    // No return-code argument is passed, unlike the switch and slot wrappers.
    return rowForQuery<MMScmInfo>(where, row, tran);
}

MmStatus MMScmInfoDB::GetListForQuery(char* where, char* orderBy, MMScmInfo_t*& list, int& count, DBtran* tran,
                                      const char* file, int line) {
    return listForQuery<MMScmInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMScmInfoDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMScmInfo>(where, set, tran);
}

// File and line are passed on, so the release is reported at the caller's position.
void MMScmInfoDB::DeleteList(MMScmInfo_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
