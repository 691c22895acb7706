// MMDriveDB: which drives of a pool can be used, in which order, and how many.
#include <functional>

#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMasterPool.h"
#include "Db/Tbl/MMRecordingFormats.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Bit of LibraryAttribute: drives that need cleaning stay candidates.
constexpr int kUseDrivesNeedingCleaning = 0x800;

// The stand-alone formats do not exclude drives in MMResource and do not check DriveOccupied. The
// WithCleaning formats drop the CleaningRequired test. All four take the arguments in this order:
// drive pool, controller soft state, accessible, master pool, soft state, enabled, broken, and
// then cleaning and/or occupied.
constexpr const char* kNextDriveStandAlone =
    "DriveId in (select DriveId from MMDriveController where DrivePoolId = %d AND DriveControllerSoftState = %d AND "
    "DriveAccessible = %d) AND MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = %d "
    "AND CleaningRequired = %d";
constexpr const char* kNextDriveStandAloneWithCleaning =
    "DriveId in (select DriveId from MMDriveController where DrivePoolId = %d AND DriveControllerSoftState = %d AND "
    "DriveAccessible = %d) AND MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = %d";
constexpr const char* kNextDrive =
    "DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DriveId from "
    "MMDriveController where DrivePoolId = %d AND DriveControllerSoftState = %d AND DriveAccessible = %d) AND "
    "MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = %d AND CleaningRequired = %d "
    "AND DriveOccupied = %d ";
constexpr const char* kNextDriveWithCleaning =
    "DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DriveId from "
    "MMDriveController where DrivePoolId = %d AND DriveControllerSoftState = %d AND DriveAccessible = %d)AND "
    "MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = %d AND DriveOccupied = %d";

// The good-drive formats also require an enabled controller. Their arguments are: drive pool,
// controller soft state, controller enabled, accessible, master pool, soft state, enabled, broken
// and, in the formats without cleaning, CleaningRequired.
constexpr const char* kGoodNotReserved =
    "DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from "
    "MMDriveController as DC where DC.DrivePoolId = %d AND DC.DriveControllerSoftState = %d AND "
    "dc.drivecontrollerenabled = %d and DC.DriveAccessible = %d)AND MasterPoolId = %d AND DriveSoftState = %d AND "
    "DriveEnabled = %d AND DriveBroken = %d AND CleaningRequired = %d ";
constexpr const char* kGoodNotReservedWithCleaning =
    "DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from "
    "MMDriveController as DC where DC.DrivePoolId = %d AND DC.DriveControllerSoftState = %d AND "
    "dc.drivecontrollerenabled = %d and DC.DriveAccessible = %d)AND MasterPoolId = %d AND DriveSoftState = %d AND "
    "DriveEnabled = %d AND DriveBroken = %d";
constexpr const char* kGood =
    "DriveId in (select DC.DriveId from MMDriveController as DC where DC.DrivePoolId = %d AND "
    "DC.DriveControllerSoftState = %d AND dc.drivecontrollerenabled = %d and DC.DriveAccessible = %d)AND "
    "MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = %d AND CleaningRequired = %d";
constexpr const char* kGoodWithCleaning =
    "DriveId in (select DC.DriveId from MMDriveController as DC where DC.DriveControllerId = DC.DriveControllerId "
    "AND DC.DrivePoolId = %d AND DC.DriveControllerSoftState = %d AND dc.drivecontrollerenabled = %d and "
    "DC.DriveAccessible = %d)AND MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = "
    "%d";

}  // namespace

// The drive pool supplies the master pool, and the library found through the drive pool supplies
// the cleaning bit. libraryTypeId decides whether the stand-alone formats are used. The third
// listWhere argument names the columns the list is sorted on: lifetime hard errors, hard errors
// since cleaning, then lifetime mounts.
MmStatus MMDriveDB::getNextDrive(int drivePoolId, int libraryTypeId, MMDrive_t*& list, int& count, DBtran* tran) {
    MMDrivePoolDB pools(*getLogger());
    MMDrivePool_t pool;
    if (pools.getInfo(drivePoolId, pool, tran) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByDrvPoolId(drivePoolId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    // For example, a LibraryAttribute of 0x801 has the bit set, so drives needing cleaning stay in
    // the list. With 0x001 they are excluded.
    const bool withCleaning = (library.LibraryAttribute & kUseDrivesNeedingCleaning) != 0;
    bool standAlone = false;
    // The status this returns is ignored, so standAlone stays false unless the call sets it.
    libraries.isLibraryStandAlone(libraryTypeId, standAlone);
    const char* format = standAlone ? (withCleaning ? kNextDriveStandAloneWithCleaning : kNextDriveStandAlone)
                                    : (withCleaning ? kNextDriveWithCleaning : kNextDrive);
    // Unused trailing values are ignored by the formatter.
    return listWhere(MMDBsprintfSized(format, drivePoolId, 1, 1, pool.MasterPoolId, 1, 1, 0, 0, 0),
                     "NumHardErrsLifeTime, NumHardErrsSinceClean, NumMountsLifeTime", list, count, tran);
}

namespace {

// The good drives of a drive pool, as getGoodDrives and getGoodDrivesNotReserved count them.
MmStatus countGoodDrivesOfPool(MMDriveDB& drives, int drivePoolId, const char* format, const char* formatWithCleaning,
                               int& count, DBtran* tran,
                               const std::function<MmStatus(std::string, int&, DBtran*)>& countWhere) {
    // Magnetic drive pools are not queried row by row: their count is the master pool's
    // TotalDrives. For other pools, the countWhere callback runs the chosen format, and its status
    // is returned as is.
    MMLibraryDB libraries(*drives.getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByDrvPoolId(drivePoolId, library, nullptr) != 0) {
        drives.getErrCodeAndString(libraries);
        return -1;
    }
    const bool withCleaning = (library.LibraryAttribute & kUseDrivesNeedingCleaning) != 0;
    MMDrivePoolDB pools(*drives.getLogger());
    MMDrivePool_t pool;
    if (pools.getInfo(drivePoolId, pool, tran) != 0) {
        drives.getErrCodeAndString(pools);
        return -1;
    }
    bool magnetic = false;
    // The status this returns is ignored, so magnetic stays false unless the call sets it.
    pools.isDrvPoolMagnetic(pool.DrivePoolType, magnetic);
    if (magnetic) {
        MMMasterPoolDB masterPools(*drives.getLogger());
        MMMasterPool_t masterPool;
        if (masterPools.getInfo(pool.MasterPoolId, masterPool, tran) != 0) {
            drives.getErrCodeAndString(masterPools);
            return -1;
        }
        count = masterPool.TotalDrives;
        return 0;
    }
    // The WithCleaning formats use only the first eight values, so the trailing CleaningRequired
    // value of 0 is ignored there.
    return countWhere(drives.MMDBsprintfSized(withCleaning ? formatWithCleaning : format, drivePoolId, 1, 1, 1,
                                              pool.MasterPoolId, 1, 1, 0, 0),
                      count, tran);
}

}  // namespace

// This differs from getGoodDrives only in also excluding drives that appear in MMResource.
MmStatus MMDriveDB::getGoodDrivesNotReserved(int drivePoolId, int& count, DBtran* tran) {
    return countGoodDrivesOfPool(*this, drivePoolId, kGoodNotReserved, kGoodNotReservedWithCleaning, count, tran,
                                 [this](std::string where, int& n, DBtran* t) { return countWhere(std::move(where), n, t); });
}

MmStatus MMDriveDB::getGoodDrives(int drivePoolId, int& count, DBtran* tran) {
    return countGoodDrivesOfPool(*this, drivePoolId, kGood, kGoodWithCleaning, count, tran,
                                 [this](std::string where, int& n, DBtran* t) { return countWhere(std::move(where), n, t); });
}

// Magnetic libraries report the master pool's TotalDrives. For the others, only the drive's own
// state is checked (soft state 1, enabled, not broken, and no cleaning needed unless the library
// bit is set). Controllers and drive pools are not checked here, unlike getGoodDrives.
MmStatus MMDriveDB::getGoodDrvsInMasterPool(int masterPoolId, int& count, DBtran* tran) {
    MMMasterPoolDB masterPools(*getLogger());
    MMMasterPool_t masterPool;
    if (masterPools.getInfo(masterPoolId, masterPool, tran) != 0) {
        getErrCodeAndString(masterPools);
        return -1;
    }
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfo(masterPool.LibraryId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    bool magnetic = false;
    libraries.isLibraryMagnetic(library.LibraryTypeId, magnetic);
    if (magnetic) {
        count = masterPool.TotalDrives;
        return 0;
    }
    if ((library.LibraryAttribute & kUseDrivesNeedingCleaning) != 0)
        return countWhere(MMDBsprintfSized("MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND "
                                           "DriveBroken = %d",
                                           masterPoolId, 1, 1, 0),
                          count, tran);
    return countWhere(MMDBsprintfSized("MasterPoolId = %d AND DriveSoftState = %d AND DriveEnabled = %d AND DriveBroken = "
                                       "%d AND CleaningRequired = %d",
                                       masterPoolId, 1, 1, 0, 0),
                      count, tran);
}

MmStatus MMDriveDB::getAvailDrivesNotReserved(int masterPoolId, int drivePoolId, bool includeCleaningRequired,
                                              MMDrive_t*& list, int& count, DBtran* tran) {
    std::string where = MMDBsprintfSized(
        "DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from "
        "MMDriveController as DC where DC.DrivePoolId = %d AND DC.DriveControllerSoftState = %d AND "
        "DC.DriveControllerEnabled = %d AND DC.DriveAccessible = %d) AND MasterPoolId = %d AND DriveSoftState = %d AND "
        "DriveEnabled = %d AND DriveBroken = %d",
        drivePoolId, 1, 1, 1, masterPoolId, 1, 1, 0);
    // The %s carries this operation's own finished text, never a caller's.
    if (!includeCleaningRequired) where = MMDBsprintfSized("%s AND CleaningRequired = %d", where.c_str(), 0);
    // If the sort is ascending, drives with MediaId 0 (sign 0) come before drives with a positive
    // MediaId (sign 1), and within each group the least recently used drive comes first.
    return listWhere(std::move(where), "sign(MediaId), LastUseTime", list, count, tran);
}

MmStatus MMDriveDB::getOccupiedNotReserveDriveList(int libraryId, MMDrive_t*& list, int& count, int idleSeconds,
                                                   DBtran* tran) {
    // A drive qualifies only if it is occupied, has MountStatus 4, is enabled and not broken, is
    // not offline for a stuck SCSI command, and is not in MMResource. It must also have been idle
    // longer than idleSeconds. For example, now=10000, LastLogicalUnmountTime=9000 and
    // idleSeconds=600 give 1000 > 600, so the drive is included.
    return listWhere(MMDBsprintfSized("MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND "
                                      "DriveOccupied = %d AND OfflineReason <> %d AND (%lld - LastLogicalUnmountTime) > "
                                      "%d AND MountStatus = %d AND DriveEnabled = %d AND DriveBroken = %d AND DriveId "
                                      "not in (select DriveId from MMResource)",
                                      libraryId, 1, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK,
                                      static_cast<long long>(mmdb::nowSeconds()), idleSeconds, 4, 1, 0),
                     nullptr, list, count, tran);
}

// The first argument is ignored, so drives from every library are listed. The only conditions are:
// not in MMResource, and a controller with HasScsiReserved = 1. Occupancy is not checked.
MmStatus MMDriveDB::getOccpNotRsrvdScsiRsrvdDrvList(int, MMDrive_t*& list, int& count, DBtran* tran) {
    return listWhere("DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select "
                     "DC.DriveId from MMDriveController as DC where DC.HasScsiReserved = 1) ",
                     nullptr, list, count, tran);
}

// A master pool with no recording formats accepts any drive type. Otherwise the drive type and the
// pool must share at least one RecordingFormatId. For example, pool {5,7} and type {7,9} match on
// 7. On failure, compatible is left unchanged.
MmStatus MMDriveDB::isDriveCompatible(int driveTypeId, int masterPoolId, bool& compatible, DBtran* tran) {
    MMRecordingFormatsDB formats(*getLogger());
    MMRecordingFormats_t* typeFormats = nullptr;
    int typeCount = 0;
    if (formats.getRecFmtsForDrvType(driveTypeId, typeFormats, typeCount, tran) != 0) {
        getErrCodeAndString(formats);
        return -1;
    }
    MMRecordingFormats_t* poolFormats = nullptr;
    int poolCount = 0;
    if (formats.getRecFmtsForMasterPool(masterPoolId, poolFormats, poolCount, tran) != 0) {
        getErrCodeAndString(formats);
        // The drive-type list is already allocated at this point, so it is freed before returning.
        formats.DeleteList(typeFormats, __FILE__, __LINE__);
        return -1;
    }
    bool match = poolCount == 0;
    for (int i = 0; i < poolCount && !match; ++i)
        for (int j = 0; j < typeCount && !match; ++j)
            match = poolFormats[i].RecordingFormatId == typeFormats[j].RecordingFormatId;
    formats.DeleteList(typeFormats, __FILE__, __LINE__);
    formats.DeleteList(poolFormats, __FILE__, __LINE__);
    compatible = match;
    return 0;
}
