/*
 * Turns each reported drive event into one inserted history row. The public update methods fill
 * one amount column through a member pointer. addDriveHistory then finds the host through which
 * the drive is used, stamps the start and modified times with one UTC value and checks the row,
 * and updateDailyDriveInfo inserts it. The host search reads drive, controller, mount path, drive
 * pool, device and reservation rows through their own objects, copying any failure's code and text
 * into this object. Rows of disk drives also carry a setting cached in two process-wide atomics.
 */
#include "MediaManager/DBInterface/MMDriveHistoryDB.h"

#include <atomic>
#include <ctime>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// The setting copied into the rows of disk drives, and when it was last read (seconds since the
// epoch; 0: never). Shared by every object and thread of the process.
std::atomic<unsigned long long> keepMagInfoHourlyOnly{0};
// Zero at start, so the first call in a process always reads the setting.
std::atomic<long long> lastRegAccessTime{0};
constexpr unsigned long long kSettingReadIntervalSec = 300;

// MountPathTypeId for which findHost takes the host that has the device mounted and reserved, not
// a reservation of the drive.
constexpr int kDynamicSanMountPath = 2;

// Mount path types for which findHost looks at the path's device instead of the master pool's
// drive pools.
bool isSharedMountPathType(int type) { return type == 2 || type == 4 || type == 5 || type == 6 || type == 7; }

// The setting as last read, read again when 300 seconds passed since (or the clock went back).
unsigned long long keepMagInfoSetting(MMDebug* logger) {
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    // The difference is taken as unsigned, so a clock that went back yields a huge value and
    // forces a read. Example with the last read at 1000: now 1200 gives 200 and keeps the cache,
    // now 1301 gives 301 and reads, and now 900 wraps and reads.
    if (static_cast<unsigned long long>(now - lastRegAccessTime.load()) > kSettingReadIntervalSec) {
        // Starts from the cached value so a failed read leaves it unchanged. The read time is
        // stored either way, so a failed read is not tried again for 300 seconds.
        unsigned long value = static_cast<unsigned long>(keepMagInfoHourlyOnly.load());
        if (ZKPlatformInfo(logger).getNumber("MediaManager", "PelmarKeepMagInfoHourlyOnly", &value))
            keepMagInfoHourlyOnly.store(value);
        lastRegAccessTime.store(now);
    }
    return keepMagInfoHourlyOnly.load();
}

}  // namespace

MMDriveHistoryDB::MMDriveHistoryDB(MMDebug& logger) { initBase(logger, "MMDriveHistoryDB"); }

MMDriveHistoryDB::~MMDriveHistoryDB() = default;

MmStatus MMDriveHistoryDB::findHost(int driveId, MMDriveHistory_t& row, int& host) {
    MMDebug& log = *getLogger();
    // Zeroed first; every path answering -1 leaves the host at 0.
    host = 0;
    MMDriveDB drives(log);
    MMDrive_t drive;
    if (drives.getInfo(driveId, drive, nullptr) != 0) {
        getErrCodeAndString(drives);
        return -1;
    }

    // Tape drives return here without the setting, so only rows of disk drives get
    // KeepMagInfoHourlyOnly.
    if (drive.DriveTypeId != kMagneticDriveTypeId) {
        MMDriveControllerDB controllers(log);
        MMDriveController_t active;
        if (controllers.getInfoForActiveCtrl(drive.DriveId, active, nullptr) != 0) {
            getErrCodeAndString(controllers);
            return -1;
        }
        host = active.ClientId;
        return 0;
    }

    MMMountPathDB mountPaths(log);
    MMMountPath_t mountPath;
    // The disk drive's mount path is found through the media the drive holds.
    if (mountPaths.getInfoByMediaId(drive.MediaId, mountPath, nullptr) != 0) {
        getErrCodeAndString(mountPaths);
        return -1;
    }
    if (!isSharedMountPathType(mountPath.MountPathTypeId)) {
        MMDrivePoolDB pools(log);
        MMDrivePool_t* list = nullptr;
        int count = 0;
        if (pools.getListByMasterPoolId(drive.MasterPoolId, list, count, nullptr) != 0) {
            getErrCodeAndString(pools);
            return -1;
        }
        if (count == 0) return -1;  // no drive pool: the error state stays as it was
        // The first pool in list order gives the host.
        host = list[0].ClientId;
        pools.DeleteList(list, __FILE__, __LINE__);
    } else {
        MMDeviceDB devices(log);
        MMDevice_t device;
        if (devices.getInfoByMountPath(mountPath.MountPathId, device, nullptr) != 0) {
            getErrCodeAndString(devices);
            return -1;
        }
        if (mountPath.MountPathTypeId == kDynamicSanMountPath) {
            MMDeviceControllerDB deviceControllers(log);
            MMDeviceController_t mounted;
            if (deviceControllers.getMountedAndScsiReservedForDevice(device.DeviceId, mounted, nullptr) != 0) {
                getErrCodeAndString(deviceControllers);
                log.DebugMM(1, 0, "DRIVEDB ", -1, -1,
                            "Failed to get mounted and scsi reserved devcontroller for device [%d], due to error [%d].",
                            device.DeviceId, getErrorCode());
                return -1;
            }
            host = mounted.ClientId;
        } else {
            MMResourceDB reservations(log);
            MMResource_t* list = nullptr;
            int count = 0;
            if (reservations.getListByDriveId(drive.DriveId, list, count, nullptr) != 0) {
                // The host stays 0, which the row check then refuses.
                getErrCodeAndString(reservations);
                log.DebugMM(1, 0, "DRIVEDB ", -1, -1, "Failed to get resource list for drive [%d], due to error [%d].",
                            drive.DriveId, getErrorCode());
            } else if (count > 0) {
                host = list[0].ClientId;
            }
            // Freed on both the failure and the success path of the reservation look-up.
            reservations.DeleteList(list, __FILE__, __LINE__);
        }
    }
    // Stored through unsigned int, so only the low 32 bits of the setting reach the row.
    row.KeepMagInfoHourlyOnly = static_cast<int>(static_cast<unsigned int>(keepMagInfoSetting(&log)));
    return 0;
}

// Fills the caller's row in place, so after a failure it may already carry host or setting.
// Example: updateMounts(7, 1) on a tape drive whose active controller has ClientId 4 inserts
// DriveId 7, ClientId 4, NumberOfMounts 1, with TimeStart equal to Modified.
MmStatus MMDriveHistoryDB::addDriveHistory(MMDriveHistory_t& row) {
    int host = 0;
    if (findHost(row.DriveId, row, host) != 0) return -1;
    row.ClientId = host;
    // One clock read, so TimeStart and Modified are equal.
    const tagTIMESTAMP_STRUCT now = utcStampNow();
    row.TimeStart = now;
    row.Modified = now;
    // Also refuses the host 0 left by a failed reservation look-up.
    if (checkValues(row) != 0) return -1;
    return updateDailyDriveInfo(row);
}

MmStatus MMDriveHistoryDB::updateDailyDriveInfo(MMDriveHistory_t& row) {
    return insertRow<MMDriveHistory>(row, nullptr);
}

MmStatus MMDriveHistoryDB::checkValues(const MMDriveHistory_t& row) {
    const bool valid = row.DriveId > 0 && row.ClientId > 0 && row.NumberOfMounts >= 0 && row.NumberOfCleans >= 0 &&
                       row.NumberOfSoftErrors >= 0 && row.NumberOfHardErrors >= 0 && row.DataWritten >= 0 &&
                       row.DataRead >= 0 && row.DataWriteDurationSec >= 0 && row.DataReadDurationSec >= 0 &&
                       row.NumberOfBackups >= 0 && row.NumberOfRestores >= 0;
    if (valid) return 0;
    // Sets code and flag directly; answers -1 without touching the database.
    setErrorCode(MM_STATUS_INVALID_ARGUMENT);
    setErrorFlag(true);
    return -1;
}

// Writes count into the column the member pointer names; updateMounts(7, 1) sets NumberOfMounts to
// 1 for drive 7.
MmStatus MMDriveHistoryDB::addEvent(int driveId, int MMDriveHistory_t::*column, int count) {
    MMDriveHistory_t row;
    row.DriveId = driveId;
    row.*column = count;
    return addDriveHistory(row);
}

MmStatus MMDriveHistoryDB::updateMounts(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfMounts, count);
}

MmStatus MMDriveHistoryDB::updateCleans(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfCleans, count);
}

MmStatus MMDriveHistoryDB::updateSoftErrors(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfSoftErrors, count);
}

MmStatus MMDriveHistoryDB::updateHardErrors(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfHardErrors, count);
}

MmStatus MMDriveHistoryDB::updateBackups(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfBackups, count);
}

MmStatus MMDriveHistoryDB::updateRestores(int driveId, int count) {
    return addEvent(driveId, &MMDriveHistory_t::NumberOfRestores, count);
}

MmStatus MMDriveHistoryDB::updateDataWritten(int driveId, long long amount, int seconds) {
    return addData(driveId, &MMDriveHistory_t::DataWritten, amount, &MMDriveHistory_t::DataWriteDurationSec, seconds);
}

MmStatus MMDriveHistoryDB::updateDataRead(int driveId, long long amount, int seconds) {
    return addData(driveId, &MMDriveHistory_t::DataRead, amount, &MMDriveHistory_t::DataReadDurationSec, seconds);
}

// Example: amount 0 over 5 seconds is stored as 1 over 5 seconds. Amount -3 over 0 seconds stays
// -3, and checkValues refuses it with 103.
MmStatus MMDriveHistoryDB::addData(int driveId, long long MMDriveHistory_t::*amountColumn, long long amount,
                                   int MMDriveHistory_t::*secondsColumn, int seconds) {
    // Time spent moving nothing still counts as a little data.
    if (amount <= 0 && seconds >= 1) amount = 1;
    MMDriveHistory_t row;
    row.DriveId = driveId;
    row.*amountColumn = amount;
    row.*secondsColumn = seconds;
    return addDriveHistory(row);
}
