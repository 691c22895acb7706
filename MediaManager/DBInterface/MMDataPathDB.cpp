// MMDataPathDB: reads, counts, lists, existence checks and single-column updates of MMDataPath.
#include "MediaManager/DBInterface/MMDataPathDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/StatementText.h"

namespace {

// The three parts of a data path's key: one copy, one drive pool, one host client.
constexpr const char* kByKeys = "CopyId = %d AND DrivePoolId = %d AND HostClientId = %d";
constexpr const char* kByKeysAndSpare =
    "CopyId = %d AND DrivePoolId = %d AND HostClientId = %d AND SpareGroupId = %d";
// Matches the copy's path for the given pool and also any path of the copy with DrivePoolId 0 or
// below; for copy 5 and pool 7, rows with pools 7, 0 and -1 all match.
constexpr const char* kByDrivePool = "CopyId = %d AND (DrivePoolId <= 0 or DrivePoolId = %d)";
constexpr const char* kByDataPathId = "DataPathId = %d";
// Selects one DataPathId of the copy whose spare group is the given positive one, or whose spare
// group lies in the same library as the given spare group. The tabs are only whitespace inside the
// SQL. The same spare group fills the second and the third placeholder.
constexpr const char* kForLibraryBySpareGroup =
    "\t\t\tdatapathid = \t\t\t( \t\t\tselect top 1 datapathid \t\t\tfrom MMDataPath as MD \t\t\tWHERE MD.CopyId = %d "
    "AND \t\t\t\t( MD.SpareGroupId > 0 AND MD.SpareGroupId = %d OR  \t\t\t\tMD.SpareGroupId in  \t\t\t\t( \tselect "
    "SpareGroupId  \t\t\t\t\tfrom MMSpareGroup  \t\t\t\t\twhere LibraryId = \t\t\t\t\t\t( \t\t\t\t\t\t\tselect top 1 "
    "LibraryId from MMSpareGroup where SpareGroupId = %d \t\t\t\t\t\t) \t\t\t\t) \t\t\t\t)\t\t\t\t)";
constexpr const char* kDataPathIdByKeys = "CopyId = %d AND DrivePoolId = %d AND spareGroupId = %d";
// Paths of every copy that an ArchStream of the media group names, limited to one spare group.
constexpr const char* kFlushBlockSize =
    "CopyId in(select ArchGroupCopyId from ArchStream where MediaGroupId = %d) AND SpareGroupId = %d";

constexpr const char* kByCopy = "CopyId = %d";
constexpr const char* kBySpareGroup = "SpareGroupId = %d";
constexpr const char* kByCopyAndHost = "CopyId = %d AND HostClientId = %d";
// SQL Server applies & before the comparison, so this tests (Flag & bit) > 0 without parentheses;
// the non-silo text tests the same bit for 0.
constexpr const char* kSiloCount = "CopyId = %d and Flag & %d > 0";
constexpr const char* kNonSiloCount = "CopyId = %d and Flag & %d = 0";

constexpr const char* kByCopyExceptPool = "CopyId = %d AND DrivePoolId <> %d";
constexpr const char* kByCopyExceptSpare = "CopyId = %d AND SpareGroupId <> %d";
constexpr const char* kByHost = "HostClientId = %d";
constexpr const char* kByEitherHostAndCopy = "(HostClientId = %d or HostClientId = %d) and CopyId = %d";
// (Flag & x) = x needs every bit of x set, so the same value must fill both placeholders.
constexpr const char* kEnabledByCopy = "CopyId = %d AND ((Flag & %d) = %d)";
constexpr const char* kSiloByCopy = "\t\t\tCopyId = %d and (Flag & %d) = %d";
// Restricts the copy's enabled silo paths to those linked in App_AppToDataPath to the sub-client's
// component and data type.
constexpr const char* kSiloByCopyForSC =
    "\t\t\tCopyId = %d and (Flag & %d) = %d and \t\t\tDataPathId in (select DataPathId from App_AppToDataPath "
    "where componentNameId = %d and dataType = %d)";
// The sub-client link's precedence of each path, then the path's number.
constexpr const char* kSiloByCopyForSCOrder =
    "(select min(L.precedence) from App_AppToDataPath as L where L.DataPathId = MMDataPath.DataPathId and "
    "L.componentNameId = %d and L.dataType = %d), DataPathId";
// Paths whose drive pool has the given type and sits in a master pool of the library, where an
// archive group of the given type has the path's copy as its default copy.
constexpr const char* kPrimaryCopyByLibrary =
    "DrivePoolId IN (select DP.DrivePoolId from MMDrivePool as DP, MMMasterPool as MP, ArchGroup as AG where "
    "\tAG.defaultCopy = CopyId AND AG.Type = %d AND DP.DrivePoolType = %d AND DP.MasterPoolId = MP.MasterPoolId AND "
    "MP.LibraryId = %d )";
// Enabled paths of the copy and host whose drive pool has an MMResource row for the same copy;
// copyId fills both the first and the last placeholder.
constexpr const char* kEnabledAndReserved =
    "CopyId = %d AND HostClientId = %d AND ((Flag & %d) = %d) AND DrivePoolId IN (Select DrivePoolId from "
    "MMResource where CopyId = %d)";
// Unlike the reserved variant, excludes pools listed in MMResource for any copy, not only this
// one.
constexpr const char* kEnabledAndNotReservedForHost =
    "CopyId = %d AND HostClientId = %d AND ((Flag & %d) = %d) AND DrivePoolId NOT IN (Select DrivePoolId from "
    "MMResource)";
constexpr const char* kEnabledAndNotReserved =
    "CopyId = %d AND ((Flag & %d) = %d) AND DrivePoolId NOT IN (Select DrivePoolId from MMResource)";
// The selection is done by a database function; the five numbers go to it in the order the caller
// formats them.
constexpr const char* kLanFree =
    "DataPathId in (select DataPathId from dbo.MMS2Func_GetLANFreeDataPaths(%d,%d,%d,%d,%d))";

// Paths of the copy linked to the component, with any spare group other than 0.
constexpr const char* kNonMagneticForSC =
    "\t\t\tDataPathId in (select dataPathId from app_apptodatapath where componentNameid = %d) \t\t\tand CopyId = "
    "%d and SpareGroupId <> 0";
constexpr const char* kAnySilo = "\t\t\tCopyId = %d and (Flag & %d) > 0";

constexpr const char* kByCopyAndPool = "CopyId = %d AND DrivePoolId = %d";
constexpr const char* kByPool = "DrivePoolId = %d";
constexpr const char* kSetSpareGroup = "SpareGroupId = %d";
constexpr const char* kSetHost = "HostClientId = %d";
constexpr const char* kSetCompression = "IsHardwareCompressed = %d";
constexpr const char* kSetFlushBlock = "FlushBlockSizeKB = %d";
constexpr const char* kSetChunk = "ChunkSizeMB = %d";
constexpr const char* kSetEncryption = "UseHardwareEncryption = %d";

// Writable arrays because GetListForQuery takes char*; higher Flag values come first, then
// ascending Priority.
char kFlagThenPriority[] = "Flag DESC, Priority";
char kPriority[] = "Priority";

}  // namespace

MMDataPathDB::MMDataPathDB(MMDebug& logger) { initBase(logger, "MMDataPathDB"); }

MMDataPathDB::~MMDataPathDB() = default;

// ---- One row -------------------------------------------------------------------------------------

MmStatus MMDataPathDB::getInfo(int copyId, int drivePoolId, int hostClientId, MMDataPath_t& row, DBtran* tran) {
    // StatementText is a temporary, so the formatted text stays valid for the whole call and is
    // gone once it returns; the callee must not keep the pointer.
    return getRowForQuery(StatementText(*this, kByKeys, copyId, drivePoolId, hostClientId), row, tran);
}

MmStatus MMDataPathDB::getInfo(int copyId, int drivePoolId, int hostClientId, int spareGroupId, MMDataPath_t& row,
                               DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByKeysAndSpare, copyId, drivePoolId, hostClientId, spareGroupId), row, tran);
}

MmStatus MMDataPathDB::getInfoByDrivePool(int copyId, int drivePoolId, MMDataPath_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByDrivePool, copyId, drivePoolId), row, tran);
}

MmStatus MMDataPathDB::getInfoByDataPathId(int dataPathId, MMDataPath_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByDataPathId, dataPathId), row, tran);
}

MmStatus MMDataPathDB::getInfoForLibraryBySpareGroupAndCopy(int copyId, int spareGroupId, MMDataPath_t& row,
                                                            DBtran* tran) {
    // spareGroupId fills two placeholders: the direct spare-group match and the library lookup.
    return getRowForQuery(StatementText(*this, kForLibraryBySpareGroup, copyId, spareGroupId, spareGroupId), row, tran);
}

int MMDataPathDB::getDataPathId(int copyId, int drivePoolId, int spareGroupId, DBtran* tran) {
    MMDataPath_t row;
    // Any nonzero status from the read answers -1, so -1 covers both no matching path and a failed
    // read.
    if (getRowForQuery(StatementText(*this, kDataPathIdByKeys, copyId, drivePoolId, spareGroupId), row, tran) != 0) return -1;
    return row.DataPathId;
}

MmStatus MMDataPathDB::getFluBlockSizeByMGNSGId(int mediaGroupId, int spareGroupId, int& flushBlockSizeKB,
                                                DBtran* tran) {
    MMDataPath_t row;
    // Any failed read, including no match, gives size 0 while the method still answers 0, so a
    // missing path looks like a stored size of 0.
    flushBlockSizeKB =
        getRowForQuery(StatementText(*this, kFlushBlockSize, mediaGroupId, spareGroupId), row, tran) == 0 ? row.FlushBlockSizeKB
                                                                                                 : 0;
    return 0;
}

// ---- Counts --------------------------------------------------------------------------------------

namespace {

MmStatus countPaths(MMDataPathDB& db, char* where, int& count, DBtran* tran) {
    // count starts at 0, so the caller never sees its old value unless countForQuery writes one.
    count = 0;
    return db.countForQuery<MMDataPath>(where, count, tran);
}

}  // namespace

MmStatus MMDataPathDB::getCopyFailoverListCount(int copyId, int& count, DBtran* tran) {
    return countPaths(*this, StatementText(*this, kByCopy, copyId), count, tran);
}

MmStatus MMDataPathDB::getListCountBySpareGroup(int spareGroupId, int& count, DBtran* tran) {
    return countPaths(*this, StatementText(*this, kBySpareGroup, spareGroupId), count, tran);
}

MmStatus MMDataPathDB::getCopyFailoverListCountForClient(int copyId, int hostClientId, int& count, DBtran* tran) {
    return countPaths(*this, StatementText(*this, kByCopyAndHost, copyId, hostClientId), count, tran);
}

MmStatus MMDataPathDB::getCopyFailoverListCountBySiloFlag(int copyId, int& count, bool silo, DBtran* tran) {
    // The same silo bit fills the format either way; silo only chooses whether that bit must be
    // set or clear.
    return countPaths(*this, StatementText(*this, silo ? kSiloCount : kNonSiloCount, copyId, MM_DATAPATH_SILO), count, tran);
}

// ---- Lists ---------------------------------------------------------------------------------------

MmStatus MMDataPathDB::getListByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran) {
    // Ordered by the flag, highest first, then by priority.
    return GetListForQuery(StatementText(*this, kByCopy, copyId), kFlagThenPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListByCopyExcept(int copyId, int drivePoolId, MMDataPath_t*& list, int& count,
                                           DBtran* tran) {
    return GetListForQuery(StatementText(*this, kByCopyExceptPool, copyId, drivePoolId), kFlagThenPriority, list, count, tran,
                           __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListByCopyExceptForSparePool(int copyId, int spareGroupId, MMDataPath_t*& list, int& count,
                                                       DBtran* tran) {
    return GetListForQuery(StatementText(*this, kByCopyExceptSpare, copyId, spareGroupId), kFlagThenPriority, list, count,
                           tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListByHostClientId(int hostClientId, MMDataPath_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(StatementText(*this, kByHost, hostClientId), kFlagThenPriority, list, count, tran, __FILE__,
                           __LINE__);
}

MmStatus MMDataPathDB::getListOfAllByHostClientIdAndCopy(int copyId, int hostClientId, int otherHostClientId,
                                                         MMDataPath_t*& list, int& count, DBtran* tran) {
    // The placeholder order differs from the parameter order: both host ids come first and copyId
    // last, as kByEitherHostAndCopy expects.
    return GetListForQuery(StatementText(*this, kByEitherHostAndCopy, hostClientId, otherHostClientId, copyId),
                           kFlagThenPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran) {
    // The enabled bit fills both sides of (Flag & x) = x.
    return GetListForQuery(StatementText(*this, kEnabledByCopy, copyId, MM_DATAPATH_ENABLED, MM_DATAPATH_ENABLED),
                           kFlagThenPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfSiloBackupByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran) {
    // Both bits together must be set, so a path with only the silo bit, or only the enabled bit,
    // is left out.
    constexpr int enabledSilo = MM_DATAPATH_ENABLED | MM_DATAPATH_SILO;
    return GetListForQuery(StatementText(*this, kSiloByCopy, copyId, enabledSilo, enabledSilo), kFlagThenPriority, list, count,
                           tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfSiloBackupByCopyForSC(int copyId, int componentNameId, int dataType, int,
                                                      MMDataPath_t*& list, int& count, DBtran* tran) {
    constexpr int enabledSilo = MM_DATAPATH_ENABLED | MM_DATAPATH_SILO;
    // The order text is formatted with the same component and data type as the WHERE text, so each
    // path sorts by that same link's lowest precedence.
    return GetListForQuery(StatementText(*this, kSiloByCopyForSC, copyId, enabledSilo, enabledSilo, componentNameId, dataType),
                           StatementText(*this, kSiloByCopyForSCOrder, componentNameId, dataType), list, count, tran,
                           __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListByLibraryIdForPrimaryCopy(int libraryId, int drivePoolType, MMDataPath_t*& list,
                                                        int& count, DBtran* tran) {
    // The archive group type is fixed at 1 here; only the drive pool type and the library come
    // from the caller.
    return GetListForQuery(StatementText(*this, kPrimaryCopyByLibrary, 1, drivePoolType, libraryId), kPriority, list, count,
                           tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledAndRsvd(int copyId, int hostClientId, MMDataPath_t*& list, int& count,
                                               DBtran* tran) {
    // copyId is used twice, so the reservation must belong to the same copy as the path.
    return GetListForQuery(
        StatementText(*this, kEnabledAndReserved, copyId, hostClientId, MM_DATAPATH_ENABLED, MM_DATAPATH_ENABLED, copyId),
        kPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledAndNotRsvd(int copyId, int hostClientId, MMDataPath_t*& list, int& count,
                                                  DBtran* tran) {
    return GetListForQuery(
        StatementText(*this, kEnabledAndNotReservedForHost, copyId, hostClientId, MM_DATAPATH_ENABLED, MM_DATAPATH_ENABLED),
        kPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledAndNotRsvd(int copyId, MMDataPath_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(StatementText(*this, kEnabledAndNotReserved, copyId, MM_DATAPATH_ENABLED, MM_DATAPATH_ENABLED),
                           kPriority, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledByCopyAndClientForSC(int copyId, int hostClientId, int third, int fourth,
                                                            bool flag, MMDataPath_t*& list, int& count,
                                                            DBtran* tran) {
    // flag becomes 1 or 0 and takes the fourth placeholder, so fourth goes into the fifth.
    return GetListForQuery(StatementText(*this, kLanFree, copyId, hostClientId, third, flag ? 1 : 0, fourth), kPriority, list,
                           count, tran, __FILE__, __LINE__);
}

MmStatus MMDataPathDB::getListOfEnabledByCopyAndClient(int copyId, int hostClientId, MMDataPath_t*& list, int& count,
                                                       DBtran* tran) {
    // Passes 0, 0 and false for the function's extra arguments.
    return getListOfEnabledByCopyAndClientForSC(copyId, hostClientId, 0, 0, false, list, count, tran);
}

// ---- Existence checks ----------------------------------------------------------------------------

namespace {

MmStatus anyPath(MMDataPathDB& db, char* where, bool& found, DBtran* tran) {
    // found is cleared first, so a failed read answers -1 with found false.
    found = false;
    MMDataPath_t* list = nullptr;
    int count = 0;
    // Reads the whole matching list only to see whether it is empty.
    if (db.GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    found = count > 0;
    // The list is released before returning, so the caller gets only the flag and owns nothing.
    db.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

}  // namespace

MmStatus MMDataPathDB::checkNonMagneticLibraryInSCDataPath(int componentNameId, int copyId, bool& found,
                                                           DBtran* tran) {
    return anyPath(*this, StatementText(*this, kNonMagneticForSC, componentNameId, copyId), found, tran);
}

MmStatus MMDataPathDB::checkSiloDatapathByCopy(int copyId, bool& found, DBtran* tran) {
    return anyPath(*this, StatementText(*this, kAnySilo, copyId, MM_DATAPATH_SILO), found, tran);
}

// ---- Single columns ------------------------------------------------------------------------------

namespace {

template <class... Args>
MmStatus updatePaths(MMDataPathDB& db, char* where, DBtran* tran, const char* setFormat, Args... args) {
    int returnCode = 0;
    // The WHERE text is the caller's StatementText temporary; it lives until the caller's full
    // expression ends, which covers this update.
    return db.executeUpdateQuery(where, StatementText(db, setFormat, args...), returnCode, tran);
}

}  // namespace

MmStatus MMDataPathDB::updateCFSpareGroupId(int copyId, int drivePoolId, int spareGroupId, DBtran* tran) {
    // Changes every path of the copy on that drive pool, whatever its host or spare group.
    return updatePaths(*this, StatementText(*this, kByCopyAndPool, copyId, drivePoolId), tran, kSetSpareGroup, spareGroupId);
}

MmStatus MMDataPathDB::updateCFSpareGroupIdByDPId(int dataPathId, int spareGroupId, DBtran* tran) {
    return updatePaths(*this, StatementText(*this, kByDataPathId, dataPathId), tran, kSetSpareGroup, spareGroupId);
}

MmStatus MMDataPathDB::updateClientId(int drivePoolId, int hostClientId, DBtran* tran) {
    // Changes the host of every path on the drive pool, across all copies.
    return updatePaths(*this, StatementText(*this, kByPool, drivePoolId), tran, kSetHost, hostClientId);
}

MmStatus MMDataPathDB::setHardwareCompression(int dataPathId, bool on, DBtran* tran) {
    // true is stored as 1 and false as 0.
    return updatePaths(*this, StatementText(*this, kByDataPathId, dataPathId), tran, kSetCompression, on ? 1 : 0);
}

MmStatus MMDataPathDB::setFlushBlockSizeKB(int dataPathId, int sizeKB, DBtran* tran) {
    return updatePaths(*this, StatementText(*this, kByDataPathId, dataPathId), tran, kSetFlushBlock, sizeKB);
}

MmStatus MMDataPathDB::setChunkSizeMB(int dataPathId, int sizeMB, DBtran* tran) {
    return updatePaths(*this, StatementText(*this, kByDataPathId, dataPathId), tran, kSetChunk, sizeMB);
}

MmStatus MMDataPathDB::setUseHardwareEncryption(int dataPathId, int value, DBtran* tran) {
    // Values other than 0, 1, 2 and 8 are stored as 0 rather than rejected; e.g. 3 writes
    // UseHardwareEncryption = 0 and answers the update's status.
    const bool known = value == 0 || value == 1 || value == 2 || value == 8;
    return updatePaths(*this, StatementText(*this, kByDataPathId, dataPathId), tran, kSetEncryption, known ? value : 0);
}

// ---- Wrappers ------------------------------------------------------------------------------------

MmStatus MMDataPathDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // returnCode receives the table layer's code through its address.
    return updateForQuery<MMDataPath>(where, set, tran, &returnCode);
}

MmStatus MMDataPathDB::getRowForQuery(char* where, MMDataPath_t& row, DBtran* tran) {
    return rowForQuery<MMDataPath>(where, row, tran);
}

MmStatus MMDataPathDB::GetListForQuery(char* where, char* orderBy, MMDataPath_t*& list, int& count, DBtran* tran,
                                       const char* file, int line) {
    return listForQuery<MMDataPath>(where, orderBy, list, count, tran, file, line);
}

// Passes the caller's file and line on to BaseDeleteList.
void MMDataPathDB::DeleteList(MMDataPath_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
