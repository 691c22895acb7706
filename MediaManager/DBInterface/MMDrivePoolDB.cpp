// MMDrivePoolDB: reads, lists, single columns, switches with their events, and questions.
#include "MediaManager/DBInterface/MMDrivePoolDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "Platform/Log/MMDebug.h"

using namespace mmdb::drivepool;

namespace {

// Longest name in bytes that getInfo by name and renameDrivePool accept through checkString;
// setDrivepoolName does not check it.
constexpr int kMaxNameBytes = 256;
// NDMP host OSType for which getDataPathType answers MMS2_DATAPATH_TYPE_NDMP; any other type gives
// the regular path.
constexpr int kNdmpServerOsType = 5;
// MountPathTypeId matched by the two Centera queries.
constexpr int kCenteraMountPathType = 1;
// MountPathTypeId that makes isDrivePoolForCloudStorage answer true.
constexpr int kCloudMountPathType = 7;
// Drive attribute bit by which getListOfEnabledNasDrvPools orders its pools.
constexpr int kPreferredDriveAttribute = 128;

// Name columns go in as N'…' literals through StatementText's %b conversion; plain text columns
// use '%s'.
constexpr const char* kColumnIsName = "%s = N'%b'";
constexpr const char* kColumnIsText = "%s = '%s'";

constexpr const char* kByDriveController =
    "DrivePoolId = (select DC.DrivePoolId from MMDriveController as DC where DC.DriveControllerId = %d)";
// Pools of the master pool the drive belongs to; the drive row is read without locks.
constexpr const char* kByDriveMasterPool =
    "MasterPoolId = (select MD.MasterPoolId from MMDrive as MD (NOLOCK) where MD.DriveId = %d)";
// Same, narrowed to the pool whose client has the given name.
constexpr const char* kByDriveMasterPoolAndClient =
    "MasterPoolId = (select MD.MasterPoolId from MMDrive as MD (NOLOCK) where MD.DriveId = %d) AND ClientId = "
    "(select id from APP_Client where name = '%s')";
// Takes the host client id first and the device controller id second. It matches pools of that
// host in master pools that have a mount path on the controller's device, when the controller sits
// on that same host.
constexpr const char* kByDeviceController =
    "DrivePoolId in (SELECT DISTINCT DRV.DrivePoolId FROM MMDrivePool DRV WITH(NOLOCK), MMMountPathToStorageDevice "
    "MSD WITH(NOLOCK), MMDeviceController MDC WITH(NOLOCK), MMMountPath MP WITH(NOLOCK) WHERE MSD.DeviceId = "
    "MDC.DeviceId AND MSD.MountPathId = MP.MountPathId AND MP.MasterPoolId = DRV.MasterPoolId AND DRV.ClientId = "
    "MDC.ClientId AND DRV.ClientId = %d AND MDC.DeviceControllerId = %d)";

// Pools whose master pool belongs to the library.
constexpr const char* kOfLibrary =
    "MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d)";
constexpr const char* kOfHostInLibrary =
    "ClientId = %d AND MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d)";
constexpr const char* kEveryPool = "DrivePoolId > 0";
// Every enabled list passes 1 here, so only pools with DrivePoolEnabled 1 match.
constexpr const char* kAllEnabled = "DrivePoolId > 0 AND DrivePoolEnabled = %d";
constexpr const char* kEnabledOfLibrary =
    "DrivePoolEnabled = %d AND MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = "
    "%d)";
constexpr const char* kEnabledOfMasterPool = "DrivePoolEnabled = %d AND MasterPoolId = %d";
// The NAS forms match DrivePoolType equal to kNasPoolType.
constexpr const char* kEnabledNasOfLibrary =
    "DrivePoolEnabled = %d AND DrivePoolType = %d AND MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP "
    "where MP.LibraryId = %d)";
constexpr const char* kEnabledNasOfMasterPool = "DrivePoolEnabled = %d AND DrivePoolType = %d AND MasterPoolId = %d";
// The non-NAS forms take every pool type except kNasPoolType.
constexpr const char* kEnabledNonNasOfLibrary =
    "DrivePoolEnabled = %d AND DrivePoolType <> %d AND MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as "
    "MP where MP.LibraryId = %d)";
constexpr const char* kEnabledNonNasOfMasterPool = "DrivePoolEnabled = %d AND DrivePoolType <> %d AND MasterPoolId = %d";
// NRS forms are non-NAS pools that also have an NDMP host id above 0.
constexpr const char* kEnabledNrsOfLibrary =
    "DrivePoolEnabled = %d AND DrivePoolType <> %d AND NDMPHostId > 0 AND MasterPoolId IN (select MP.MasterPoolId "
    "from MMMasterPool as MP where MP.LibraryId = %d)";
constexpr const char* kEnabledNrsOfMasterPool =
    "DrivePoolEnabled = %d AND DrivePoolType <> %d AND NDMPHostId > 0 AND MasterPoolId = %d";
// Usable drives of the pool with the attribute bit first, then usable drives without it.
constexpr const char* kNasOrder =
    "(select count(a.DriveId) from MMDriveController a, MMDrive b where a.DrivePoolId = MMDrivePool.DrivePoolId and "
    "a.DriveId = b.DriveId and b.DriveEnabled = 1 AND b.DriveSoftState = 1 AND b.DriveBroken = 0 and (b.Attributes "
    "& %d) > 0) desc, (select count(a.DriveId) from MMDriveController a, MMDrive b where a.DrivePoolId = "
    "MMDrivePool.DrivePoolId and a.DriveId = b.DriveId and b.DriveEnabled = 1 AND b.DriveSoftState = 1 AND "
    "b.DriveBroken = 0 and (b.Attributes & %d) = 0) desc";
constexpr const char* kOfHost = "ClientId = %d";
constexpr const char* kEnabledOfHost = "DrivePoolEnabled = %d AND ClientId = %d";
constexpr const char* kMagneticOfHost = "DrivePoolType = %d AND ClientId = %d";
constexpr const char* kAllMagnetic = "DrivePoolType = %d ";
// Takes the master pool id before the host id.
constexpr const char* kOfHostAndMasterPool = "MasterPoolId = %d AND ClientId = %d";
constexpr const char* kOfNdmpHost = "NDMPHostId = %d";
// Pools holding a controller of a drive whose type records the media type, in master pools of the
// library. Soft state and enabled are fixed at 1 in the text.
constexpr const char* kByMediaTypeInLibrary =
    "DrivePoolId in (select drivePoolId from MMDriveController as MMDC, MMDrive as MD, MMMasterPool as MP, "
    "MMRecfmtmedtyp as MR where MMDC.driveId=MD.driveId and MD.drivetypeid=MR.drivetypeid and "
    "MD.masterpoolid=MP.masterpoolid and MR.mediatypeid=%d and MP.libraryid=%d)and DrivePoolSoftState=1 and "
    "DrivePoolEnabled=1";
// Magnetic pools whose master pool has the given mount path and that path is of Centera type.
constexpr const char* kForCenteraMountPath =
    "DrivePoolType = %d AND MasterPoolId in (select MasterPoolId from MMMountPath with (readuncommitted) where "
    "MountPathId = %d and MountPathTypeId = %d)";
// Magnetic pools whose master pool has any Centera mount path.
constexpr const char* kForAnyCenteraMountPath =
    "DrivePoolType = %d AND MasterPoolId in (select MasterPoolId from MMMountPath with (readuncommitted) where "
    "MountPathTypeId = %d)";
// Matches at most the one pool id, and only when it is magnetic and its master pool has a cloud
// mount path.
constexpr const char* kCloudPool =
    "DrivePoolId = %d AND DrivePoolType = %d AND MasterPoolId in (select MasterPoolId from MMMountPath with "
    "(readuncommitted) where MountPathTypeId = %d)";

}  // namespace

MMDrivePoolDB::MMDrivePoolDB(MMDebug& logger) { initBase(logger, "MMDrivePoolDB"); }

MMDrivePoolDB::~MMDrivePoolDB() = default;

// ---- One pool ------------------------------------------------------------------------------------

MmStatus MMDrivePoolDB::getInfo(int drivePoolId, MMDrivePool_t& row, DBtran* tran) {
    // Looks up one pool by DrivePoolId; a missing row fails through rowForQuery.
    return getRowForQuery(StatementText(*this, kColumnIsInt, "DrivePoolId", drivePoolId), row, tran);
}

// A null name answers MM_STATUS_NULL_ARGUMENT; a name over 256 bytes fails in checkString before
// any query runs.
MmStatus MMDrivePoolDB::getInfo(const char* drivePoolName, MMDrivePool_t& row, DBtran* tran) {
    if (drivePoolName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(drivePoolName, kMaxNameBytes) != 0) return -1;
    return getRowForQuery(StatementText(*this, kColumnIsName, "DrivePoolName", drivePoolName), row, tran);
}

MmStatus MMDrivePoolDB::getInfoByDriveControllerID(int driveControllerId, MMDrivePool_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByDriveController, driveControllerId), row, tran);
}

MmStatus MMDrivePoolDB::getInfoByDriveIdForMagneticDisk(int driveId, MMDrivePool_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kByDriveMasterPool, driveId), row, tran);
}

// The client name is only checked for null, not for length.
MmStatus MMDrivePoolDB::getInfoByDriveIdAndMANameForMagneticDisk(int driveId, const char* clientName,
                                                                 MMDrivePool_t& row, DBtran* tran) {
    if (clientName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return getRowForQuery(StatementText(*this, kByDriveMasterPoolAndClient, driveId, clientName), row, tran);
}

MmStatus MMDrivePoolDB::getInfoByDeviceControllerID(int deviceControllerId, int hostClientId, MMDrivePool_t& row,
                                                    DBtran* tran) {
    // Passes hostClientId before deviceControllerId to match the order of kByDeviceController.
    return getRowForQuery(StatementText(*this, kByDeviceController, hostClientId, deviceControllerId), row, tran);
}

// ---- Lists ---------------------------------------------------------------------------------------

#define MMDRIVEPOOL_LIST(where) GetListForQuery(where, nullptr, list, count, tran, "MMDrivePoolDB", __LINE__)

MmStatus MMDrivePoolDB::getList(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    // Lists come unordered through MMDRIVEPOOL_LIST, which relies on the parameters being named
    // list, count and tran.
    return MMDRIVEPOOL_LIST(StatementText(*this, kOfLibrary, libraryId));
}

MmStatus MMDrivePoolDB::getList(int libraryId, int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kOfHostInLibrary, hostClientId, libraryId));
}

MmStatus MMDrivePoolDB::getList(MMDrivePool_t*& list, int& count, DBtran* tran) {
    // Every pool with an id above 0.
    return MMDRIVEPOOL_LIST(StatementText(*this, kEveryPool));
}

MmStatus MMDrivePoolDB::getListOfAllEnabledDrvPools(MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kAllEnabled, 1));
}

MmStatus MMDrivePoolDB::getListOfEnabledDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledOfLibrary, 1, libraryId));
}

MmStatus MMDrivePoolDB::getListOfEnabledDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count,
                                                     DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledOfMasterPool, 1, masterPoolId));
}

MmStatus MMDrivePoolDB::getListOfEnabledNasDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    // The only list with an order. Usable means enabled, soft state 1 and not broken. Pools with
    // more usable preferred drives come first, ties going to more usable other drives. Example:
    // pool A with 2 preferred and 0 other precedes pool B with 1 preferred and 5 other, and pool C
    // with 1 preferred and 6 other also precedes B.
    return GetListForQuery(StatementText(*this, kEnabledNasOfLibrary, 1, kNasPoolType, libraryId),
                           StatementText(*this, kNasOrder, kPreferredDriveAttribute, kPreferredDriveAttribute), list, count,
                           tran, "MMDrivePoolDB", __LINE__);
}

MmStatus MMDrivePoolDB::getListOfEnabledNasDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count,
                                                        DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledNasOfMasterPool, 1, kNasPoolType, masterPoolId));
}

MmStatus MMDrivePoolDB::getListOfEnabledNonNasDrvPools(int libraryId, MMDrivePool_t*& list, int& count,
                                                       DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledNonNasOfLibrary, 1, kNasPoolType, libraryId));
}

MmStatus MMDrivePoolDB::getListOfEnabledNonNasDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count,
                                                           DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledNonNasOfMasterPool, 1, kNasPoolType, masterPoolId));
}

MmStatus MMDrivePoolDB::getListOfEnabledNRSDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledNrsOfLibrary, 1, kNasPoolType, libraryId));
}

MmStatus MMDrivePoolDB::getListOfEnabledNRSDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count,
                                                        DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledNrsOfMasterPool, 1, kNasPoolType, masterPoolId));
}

MmStatus MMDrivePoolDB::getListByHostId(int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kOfHost, hostClientId));
}

MmStatus MMDrivePoolDB::getListOfEnabledByHostId(int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kEnabledOfHost, 1, hostClientId));
}

MmStatus MMDrivePoolDB::getMagDrivePoolListByHostId(int hostClientId, MMDrivePool_t*& list, int& count,
                                                    DBtran* tran) {
    // Only pools of type kMagneticPoolType for this host.
    return MMDRIVEPOOL_LIST(StatementText(*this, kMagneticOfHost, kMagneticPoolType, hostClientId));
}

MmStatus MMDrivePoolDB::getAllMagDrivePoolList(MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kAllMagnetic, kMagneticPoolType));
}

MmStatus MMDrivePoolDB::getListByMasterPoolId(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kColumnIsInt, "MasterPoolId", masterPoolId));
}

MmStatus MMDrivePoolDB::getListByHostAndMasterPool(int hostClientId, int masterPoolId, MMDrivePool_t*& list,
                                                   int& count, DBtran* tran) {
    // masterPoolId comes first to follow kOfHostAndMasterPool.
    return MMDRIVEPOOL_LIST(StatementText(*this, kOfHostAndMasterPool, masterPoolId, hostClientId));
}

MmStatus MMDrivePoolDB::getListByNDMPHostId(int ndmpHostId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kOfNdmpHost, ndmpHostId));
}

MmStatus MMDrivePoolDB::getListByMediaTypeInLibrary(int mediaTypeId, int libraryId, MMDrivePool_t*& list, int& count,
                                                    DBtran* tran) {
    return MMDRIVEPOOL_LIST(StatementText(*this, kByMediaTypeInLibrary, mediaTypeId, libraryId));
}

MmStatus MMDrivePoolDB::getListForCenteraMountPath(int mountPathId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    // An id above 0 limits the list to that one path; 0 or less takes pools on any Centera path.
    if (mountPathId > 0)
        return MMDRIVEPOOL_LIST(StatementText(*this, kForCenteraMountPath, kMagneticPoolType, mountPathId, kCenteraMountPathType));
    return MMDRIVEPOOL_LIST(StatementText(*this, kForAnyCenteraMountPath, kMagneticPoolType, kCenteraMountPathType));
}

#undef MMDRIVEPOOL_LIST

// ---- Single columns ------------------------------------------------------------------------------

namespace {

template <class... Args>
MmStatus updatePool(MMDrivePoolDB& db, int drivePoolId, DBtran* tran, const char* setFormat, Args... args) {
    int returnCode = 0;
    return db.executeUpdateQuery(StatementText(db, kColumnIsInt, "DrivePoolId", drivePoolId), StatementText(db, setFormat, args...),
                                 returnCode, tran);
}

}  // namespace

MmStatus MMDrivePoolDB::setDrivePoolType(int drivePoolId, int type, DBtran* tran) {
    // The type is written as given, without a check.
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "DrivePoolType", type);
}

MmStatus MMDrivePoolDB::setHostClientId(int drivePoolId, int hostClientId, DBtran* tran) {
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "ClientId", hostClientId);
}

MmStatus MMDrivePoolDB::setNDMPHostId(int drivePoolId, int ndmpHostId, DBtran* tran) {
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "NDMPHostId", ndmpHostId);
}

MmStatus MMDrivePoolDB::setCostCategory(int drivePoolId, int costCategoryId, DBtran* tran) {
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "CostCategoryId", costCategoryId);
}

MmStatus MMDrivePoolDB::setCopyManagerCtrlId(int drivePoolId, int copyManagerCtrlId, DBtran* tran) {
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "CopyManagerCtrlId", copyManagerCtrlId);
}

// A null path is refused; its length is not checked here.
MmStatus MMDrivePoolDB::setCopyMgrAccessPath(int drivePoolId, const char* path, DBtran* tran) {
    if (path == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return updatePool(*this, drivePoolId, tran, kColumnIsText, "CopyMgrAccessPath", path);
}

MmStatus MMDrivePoolDB::setDrivepoolName(int drivePoolId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Unlike renameDrivePool, the name is not length-checked before writing.
    return updatePool(*this, drivePoolId, tran, kColumnIsName, "DrivePoolName", name);
}

MmStatus MMDrivePoolDB::renameDrivePool(int drivePoolId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(name, kMaxNameBytes) != 0) return -1;
    return updatePool(*this, drivePoolId, tran, kColumnIsName, "DrivePoolName", name);
}

// Example with 3 drives reserved in the pool: limit 2 is refused with MM_STATUS_INVALID_ARGUMENT,
// limit 3 or 5 is stored, and limit -1 is stored with no check. The pool read uses tran, but the
// reserved count is read without it; a missing pool fails before counting.
MmStatus MMDrivePoolDB::setMaxDrivesToSwitch(int drivePoolId, int limit, DBtran* tran) {
    MMDrivePool_t row;
    if (getInfo(drivePoolId, row, tran) != 0) return -1;
    int reserved = 0;
    if (getReservedDriveCount(drivePoolId, reserved, nullptr) != 0) return -1;
    if (limit >= 0 && limit < reserved) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return updatePool(*this, drivePoolId, tran, kColumnIsInt, "MaxDrivesToSwitch", limit);
}

// Clears ndmpHostId from every pool that has it, in one statement.
MmStatus MMDrivePoolDB::unsetNDMPHostId(int ndmpHostId, DBtran* tran) {
    int returnCode = 0;
    return executeUpdateQuery(StatementText(*this, kColumnIsInt, "NDMPHostId", ndmpHostId),
                              StatementText(*this, kColumnIsInt, "NDMPHostId", 0), returnCode, tran);
}

MmStatus MMDrivePoolDB::enableSoftStatesForAll(DBtran* tran) {
    // Sets soft state 1 on every pool at once; no per-pool check and no events.
    int returnCode = 0;
    return executeUpdateQuery(StatementText(*this, kEveryPool), StatementText(*this, kColumnIsInt, "DrivePoolSoftState", 1), returnCode,
                              tran);
}

// ---- Switches ------------------------------------------------------------------------------------

namespace {

// On line needs both the soft state and the enabled flag at 1.
bool online(const MMDrivePool_t& row) { return row.DrivePoolSoftState == 1 && row.DrivePoolEnabled == 1; }

// Off: a flag already 0 is left alone; the event only when the pool was on line before.
MmStatus switchOff(MMDrivePoolDB& db, int drivePoolId, const char* column, int MMDrivePool_t::*flag, DBtran* tran) {
    MMDrivePool_t row;
    if (db.getInfo(drivePoolId, row, tran) != 0) return -1;
    if (row.*flag == 0) return 0;
    if (updatePool(db, drivePoolId, tran, kColumnIsInt, column, 0) != 0) return -1;
    // online() sees the row read before the update, so an event needs both flags at 1 beforehand.
    // The event carries the name and client from that read.
    if (online(row)) db.postInfoEvent(row, kOfflineEvent, tran);
    return 0;
}

// On: a flag already 1 is left alone; the event only when the pool is on line afterwards.
MmStatus switchOn(MMDrivePoolDB& db, int drivePoolId, const char* column, int MMDrivePool_t::*flag, DBtran* tran) {
    MMDrivePool_t row;
    if (db.getInfo(drivePoolId, row, tran) != 0) return -1;
    if (row.*flag == 1) return 0;
    if (updatePool(db, drivePoolId, tran, kColumnIsInt, column, 1) != 0) return -1;
    bool nowOnline = false;
    // Re-reads the pool after the update; a failed re-read skips the event but still answers 0.
    // Example: enabling a pool whose soft state is 0 writes the flag and posts nothing.
    if (db.isDrivePoolOnline(drivePoolId, nowOnline, tran) == 0 && nowOnline) db.postInfoEvent(row, kOnlineEvent, tran);
    return 0;
}

}  // namespace

// Each of the four switches writes one flag only when it changes and posts an offline or online
// event through the helpers above.
MmStatus MMDrivePoolDB::setSoftStateDisabled(int drivePoolId, DBtran* tran) {
    return switchOff(*this, drivePoolId, "DrivePoolSoftState", &MMDrivePool_t::DrivePoolSoftState, tran);
}

MmStatus MMDrivePoolDB::setSoftStateEnabled(int drivePoolId, DBtran* tran) {
    return switchOn(*this, drivePoolId, "DrivePoolSoftState", &MMDrivePool_t::DrivePoolSoftState, tran);
}

MmStatus MMDrivePoolDB::setDisabled(int drivePoolId, DBtran* tran) {
    return switchOff(*this, drivePoolId, "DrivePoolEnabled", &MMDrivePool_t::DrivePoolEnabled, tran);
}

MmStatus MMDrivePoolDB::setEnabled(int drivePoolId, DBtran* tran) {
    return switchOn(*this, drivePoolId, "DrivePoolEnabled", &MMDrivePool_t::DrivePoolEnabled, tran);
}

// The transaction argument is not used. A failed library look-up posts the event with library 0.
// The logger gets client, library and pool name before InfoEvent, whose third argument is 256 for
// the offline and online events and 0 otherwise.
void MMDrivePoolDB::postInfoEvent(const MMDrivePool_t& row, int eventId, DBtran*) {
    MMDebug& event = *getLogger();
    MMLibraryDB libraries(event);
    MMLibrary_t library;
    const int libraryId = libraries.getInfoByDrvPoolId(row.DrivePoolId, library, nullptr) == 0 ? library.LibraryId : 0;
    event.setMAClientId(row.ClientId);
    event.setLibraryId(libraryId);
    event << row.DrivePoolName;
    event.InfoEvent(eventId, 0, eventId == kOfflineEvent || eventId == kOnlineEvent ? 256 : 0);
}

// ---- Questions -----------------------------------------------------------------------------------

void MMDrivePoolDB::isDrivePoolOnline(const MMDrivePool_t& row, bool& isOnline) { isOnline = online(row); }

// A failed read answers -1 and leaves isOnline as it was.
MmStatus MMDrivePoolDB::isDrivePoolOnline(int drivePoolId, bool& isOnline, DBtran* tran) {
    MMDrivePool_t row;
    if (getInfo(drivePoolId, row, tran) != 0) return -1;
    isOnline = online(row);
    return 0;
}

void MMDrivePoolDB::isDrvPoolMagnetic(int drivePoolType, bool& magnetic) {
    magnetic = drivePoolType == kMagneticPoolType;
}

MmStatus MMDrivePoolDB::isDrivePoolMagnetic(int drivePoolId, bool& magnetic) {
    // Set to false first, so a failed read answers -1 with magnetic false.
    magnetic = false;
    MMDrivePool_t row;
    if (getInfo(drivePoolId, row, nullptr) != 0) return -1;
    isDrvPoolMagnetic(row.DrivePoolType, magnetic);
    return 0;
}

MmStatus MMDrivePoolDB::isDrivePoolForCloudStorage(int drivePoolId, bool& cloud, DBtran* tran) {
    cloud = false;
    int count = 0;
    // Counts matching rows rather than reading them; any count above 0 means cloud.
    if (countForQuery<MMDrivePool>(StatementText(*this, kCloudPool, drivePoolId, kMagneticPoolType, kCloudMountPathType), count,
                                   tran) != 0)
        return -1;
    cloud = count > 0;
    return 0;
}

MmStatus MMDrivePoolDB::isFormatSupported(int drivePoolId, int recordingFormatId, bool& supported, DBtran* tran) {
    MMRecordingFormatsDB formats(*getLogger());
    MMRecordingFormats_t* list = nullptr;
    int count = 0;
    // On failure the list is still freed and supported is left as it was.
    if (formats.getRecFmtsForDrvPool(drivePoolId, list, count, tran) != 0) {
        getErrCodeAndString(formats);
        formats.DeleteList(list, __FILE__, __LINE__);
        return -1;
    }
    supported = false;
    // Linear search that stops at the first matching format.
    for (int i = 0; i < count && !supported; ++i) supported = list[i].RecordingFormatId == recordingFormatId;
    formats.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMDrivePoolDB::getDataPathType(int drivePoolId, MMS2DataPathType& type) {
    MMDrivePool_t row;
    if (getInfo(drivePoolId, row, nullptr) != 0) return -1;
    // NAS pools answer NAS without looking at the NDMP host.
    if (row.DrivePoolType == kNasPoolType) {
        type = MMS2_DATAPATH_TYPE_NAS;
        return 0;
    }
    if (row.NDMPHostId == 0) type = MMS2_DATAPATH_TYPE_REGULAR;
    // The NDMP host record carries a password: it is only asked for its OSType, never logged.
    MMNDMPHostInfoDB ndmpHosts(*getLogger());
    MMNDMPHostInfo_t ndmpHost;
    // A missing NDMP host record (kNoData) answers the regular path with 0; any other look-up
    // error is copied into this object and answers -1.
    if (ndmpHosts.getInfo(row.NDMPHostId, ndmpHost, nullptr) != 0) {
        if (ndmpHosts.getDBError() == mmdb::db::kNoData) {
            type = MMS2_DATAPATH_TYPE_REGULAR;
            return 0;
        }
        getErrCodeAndString(ndmpHosts);
        return -1;
    }
    type = ndmpHost.OSType == kNdmpServerOsType ? MMS2_DATAPATH_TYPE_NDMP : MMS2_DATAPATH_TYPE_REGULAR;
    return 0;
}

MmStatus MMDrivePoolDB::getReservedDriveCount(int drivePoolId, int& count, DBtran* tran) {
    // Zeroed before the look-up, whose status is returned as is.
    count = 0;
    MMResourceDB reservations(*getLogger());
    return reservations.getResCountByDrivePool(drivePoolId, count, tran);
}

MmStatus MMDrivePoolDB::setDescription(int drivePoolId, const char* text, DBtran* tran) {
    // Writes the description through the shared procedure helper, naming table MMDrivePool.
    return setDescriptionByProcedure("MMDrivePool", drivePoolId, text, tran);
}

// ---- Wrappers ------------------------------------------------------------------------------------

MmStatus MMDrivePoolDB::getRowForQuery(char* where, MMDrivePool_t& row, DBtran* tran) {
    // This wrapper and the three below bind the MMDrivePool table to the shared row, list and
    // update templates.
    return rowForQuery<MMDrivePool>(where, row, tran);
}

MmStatus MMDrivePoolDB::GetListForQuery(char* where, char* orderBy, MMDrivePool_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMDrivePool>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDrivePoolDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // The affected-row code comes back through returnCode by pointer.
    return updateForQuery<MMDrivePool>(where, set, tran, &returnCode);
}

void MMDrivePoolDB::DeleteList(MMDrivePool_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
