// MMVolumeDB: the counters and times of a volume, passed on to its media side first.
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Util/TimeSource.h"

// Reads the volume's row to find its MediaSideId, then sends the same kind of update, with the
// same value and transaction, to that media side. The volume is read with a null transaction, not
// tran. A failed read answers -1 with the error state getInfo left.
MmStatus MMVolumeDB::updateMediaSide(int volumeId, VolUpdateFlag flag, int value, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    MMMediaSideDB sides(*getLogger());
    const int side = volume.MediaSideId;
    MmStatus answer = 0;
    switch (flag) {
        case VOL_UPDATE_RESTORES: answer = sides.updateRestores(side, value, tran); break;
        case VOL_UPDATE_BACKUPS: answer = sides.updateBackups(side, value, tran); break;
        case VOL_UPDATE_MOUNTS: answer = sides.updateMounts(side, value, tran); break;
        case VOL_UPDATE_SOFT_ERRORS: answer = sides.updateSoftErrors(side, value, tran); break;
        case VOL_UPDATE_HARD_ERRORS: answer = sides.updateHardErrors(side, value, tran); break;
        case VOL_UPDATE_LOGICAL_BYTES_MB: answer = sides.updateLogicalBytesMB(side, value, tran); break;
        case VOL_UPDATE_PHYSICAL_BYTES_MB: answer = sides.updatePhysicalBytesMB(side, value, tran); break;
        case VOL_UPDATE_LAST_BACKUP_TIME: answer = sides.updateLastBackupTime(side, value, tran); break;
        case VOL_UPDATE_LAST_RESTORE_TIME: answer = sides.updateLastRestoreTime(side, value, tran); break;
        case VOL_UPDATE_REUSES: answer = sides.updateReuses(side, value, tran); break;
        // Any other flag touches no side and answers 0, so updateCounter still goes on to update
        // the volume's own row.
        default: return 0;
    }
    if (answer != 0) {
        // sides is a local that ends at return, so its error code and text are copied into this
        // object first.
        getErrCodeAndString(sides);
        return -1;
    }
    return 0;
}

// Runs the side update first and the volume's own row second, as one block of runInTransaction. A
// failed side update answers -1 before the volume row is touched. For example, updateRestores(5,
// 2, nullptr) adds 2 to the side's restores, then runs "NumberOfRestores = NumberOfRestores + 2"
// on volume 5's row.
MmStatus MMVolumeDB::updateCounter(int volumeId, VolUpdateFlag flag, const char* setFormat, int value, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        if (updateMediaSide(volumeId, flag, value, use) != 0) return -1;
        char set[4096];
        // setFormat comes only from the fixed formats of the methods below, and it has one %d for
        // value.
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, setFormat, value);
        return updateById(volumeId, set, use);
    });
}

MmStatus MMVolumeDB::updateRestores(int volumeId, int count, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_RESTORES, "NumberOfRestores = NumberOfRestores + %d", count, tran);
}
MmStatus MMVolumeDB::updateBackups(int volumeId, int count, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_BACKUPS, "NumberOfBackups = NumberOfBackups + %d", count, tran);
}
MmStatus MMVolumeDB::updateMounts(int volumeId, int count, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_MOUNTS, "NumberOfMounts = NumberOfMounts + %d", count, tran);
}
MmStatus MMVolumeDB::updateSoftErrors(int volumeId, int count, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_SOFT_ERRORS, "NumberOfSoftErrors = NumberOfSoftErrors + %d", count, tran);
}
MmStatus MMVolumeDB::updateHardErrors(int volumeId, int count, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_HARD_ERRORS, "NumberOfHardErrors = NumberOfHardErrors + %d", count, tran);
}
MmStatus MMVolumeDB::updateLogicalBytesMB(int volumeId, int megabytes, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_LOGICAL_BYTES_MB, "LogicalBytesMB = LogicalBytesMB + %d", megabytes, tran);
}
MmStatus MMVolumeDB::updatePhysicalBytesMB(int volumeId, int megabytes, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_PHYSICAL_BYTES_MB, "PhysicalBytesMB = PhysicalBytesMB + %d", megabytes,
                         tran);
}
MmStatus MMVolumeDB::updateLastBackupTime(int volumeId, DBtran* tran) {
    // The time is read once and the result passed as value, so the side and the volume row store
    // the same seconds.
    return updateCounter(volumeId, VOL_UPDATE_LAST_BACKUP_TIME, "LastBackupTime = %d",
                         static_cast<int>(mmdb::nowSeconds()), tran);
}
MmStatus MMVolumeDB::updateLastRestoreTime(int volumeId, DBtran* tran) {
    return updateCounter(volumeId, VOL_UPDATE_LAST_RESTORE_TIME, "LastRestoreTime = %d",
                         static_cast<int>(mmdb::nowSeconds()), tran);
}

// Follows the same order as updateCounter, but adds both sizes to the volume row in one statement.
// flags goes only to the media side. A failure of the side update copies its error into this
// object and answers -1.
MmStatus MMVolumeDB::updateLogicalPhysicalBytesMB(int volumeId, int logicalMB, int physicalMB, DBtran* tran,
                                                  int flags) {
    return runInTransaction(tran, [&](DBtran* use) {
        MMVolume_t volume;
        if (getInfo(volumeId, volume, nullptr) != 0) return -1;
        MMMediaSideDB sides(*getLogger());
        if (sides.updateLogicalPhysicalBytesMB(volume.MediaSideId, logicalMB, physicalMB, use, flags) != 0) {
            getErrCodeAndString(sides);
            return -1;
        }
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "LogicalBytesMB = LogicalBytesMB + %d, PhysicalBytesMB = PhysicalBytesMB + %d", logicalMB,
                          physicalMB);
        return updateById(volumeId, set, use);
    });
}
