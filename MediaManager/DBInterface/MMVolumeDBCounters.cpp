// MMVolumeDB: counters, active files, space and size refresh.
#include "Db/Proc/MMTransformMountPathOfVolume.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Seconds in a day, used to turn a refresh period in days into a due time.
constexpr int kSecondsPerDay = 86'400;
// Refresh period used when the platform setting reads 0.
constexpr int kDefaultRefreshDays = 4;
// The size writes leave a volume whose data was physically deleted alone.
constexpr const char* kWhereSizeWritable = "%s = %d AND (Attributes&%d) = 0 ";

}  // namespace

MmStatus MMVolumeDB::incrementActiveFiles(int volumeId, int count, DBtran* tran) {
    // Both counters move by the same count in one statement, inside the transaction that
    // runInTransaction supplies.
    return runInTransaction(tran, [&](DBtran* use) {
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "NumberOfActiveFiles = NumberOfActiveFiles + %d, LastFile = LastFile + %d", count, count);
        return updateById(volumeId, set, use);
    });
}

MmStatus MMVolumeDB::resetSpace(int volumeId, DBtran* tran) {
    // This write needs the caller's transaction; a null tran is refused with a null-argument
    // status before anything is written.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "LogicalBytesMB = %d, PhysicalBytesMB = %d, NumberOfActiveFiles = %d, LastFile = %d", 0, 0, 0, 0);
    return updateById(volumeId, set, tran);
}

MmStatus MMVolumeDB::setPhysicalBytesMB(int volumeId, int physicalMB, DBtran* tran) {
    unsigned long days = 0;
    ZKPlatformInfo(getLogger()).getNumber("MediaManager", "MMRefreshVolumeSizeInDays", &days);
    // The due time is now plus days times 86,400. For example, with the default of 4 days and now
    // at 1,000,000, the due time is 1,345,600.
    if (days == 0) days = kDefaultRefreshDays;
    // The sum is computed in 64 bits and only narrowed to int when it is written into the %d
    // field.
    const long long next = static_cast<long long>(mmdb::nowSeconds()) + static_cast<long long>(days) * kSecondsPerDay;
    char where[4096];
    char set[4096];
    // Besides the id, the WHERE requires the physically-deleted attribute bit to be clear, so a
    // deleted volume matches no row and keeps its zeroed size.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSizeWritable, "VolumeId", volumeId,
                      mmdb::volume::kAttributePhysicallyDeleted);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d", "PhysicalBytesMB", physicalMB,
                      "RMSpareStatusUpdateTime", static_cast<int>(next));
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMVolumeDB::setPhysicalBytesMB(int volumeId, int physicalMB, int refreshDays, DBtran* tran) {
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    long long due = 0;
    // A refreshDays of 1 or more schedules the refresh that many days ahead. For example, 2 days
    // from now 500,000 gives 672,800.
    if (refreshDays >= 1) due = now + static_cast<long long>(refreshDays) * kSecondsPerDay;
    else if (refreshDays == -1) due = -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSizeWritable, "VolumeId", volumeId,
                      mmdb::volume::kAttributePhysicallyDeleted);
    // Unlike the other overload, this one also stamps LastSizeUpdateTime with the current time.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "PhysicalBytesMB",
                      physicalMB, "RMSpareStatusUpdateTime", static_cast<int>(due), "LastSizeUpdateTime",
                      static_cast<int>(now));
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMVolumeDB::setPhysicalBytesToBeUpdated(int volumeId, int delaySeconds, DBtran* tran) {
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) {
        if (MMDebug* log = getLogger())
            log->debug("Unable to get volume info for volId [%d]. Will not set RMSpareStatusUpdateTime.", volumeId);
        return -1;
    }
    // A time already scheduled is never pushed later. Only an unset value (below 1) gets now plus
    // delaySeconds; for example, delay 600 at now 10,000 gives 10,600.
    if (volume.RMSpareStatusUpdateTime >= 1) return 0;  // a refresh is scheduled already
    const long long due = now + delaySeconds;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "RMSpareStatusUpdateTime",
                      static_cast<int>(due));
    return updateById(volumeId, set, tran);
}

MmStatus MMVolumeDB::transformMountPathIdForAvailSpace(int volumeId, int& spaceRequiredMB, int& mountPathId,
                                                       long long& freeSpaceMB, DBtran* tran) {
    MMTransformMountPathOfVolume call(tran);
    call.setValues(volumeId, 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    // The driver code is recorded even on success. The three outputs are written only when the
    // call succeeds.
    setDBError(returnCode);
    if (returnCode != mmdb::db::kOk) {
        setError(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    spaceRequiredMB = call.getDataPtr()->o_spaceRequiredByVolumeMB;
    mountPathId = call.getDataPtr()->o_transformedMPId;
    freeSpaceMB = call.getDataPtr()->o_freeSpaceOfTranformedMPMB;
    return 0;
}

MmStatus MMVolumeDB::decrementActiveFiles(int volumeId, int count, int remaining, DBtran* tran) {
    MMVolume_t volume;
    // The volume is read before the transaction because its recording format decides below whether
    // it is deleted or recycled.
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    return runInTransaction(tran, [&](DBtran* use) {
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfActiveFiles = NumberOfActiveFiles - %d",
                          count);
        if (updateById(volumeId, set, use) != 0) return -1;
        // A nonzero remaining ends after the decrement. A remaining of 0 sets the counter to
        // exactly 0 whatever the decrement left, then deletes a disk volume or recycles any other
        // with the empty-recycled reason.
        if (remaining != 0) return 0;
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfActiveFiles = %d", 0);
        if (updateById(volumeId, set, use) != 0) return -1;
        if (volume.RecordingFormatId == mmdb::volume::kMagneticFormat) return deleteVolume(volumeId, use);
        return recycleRegularVolume(volumeId, mmdb::volume::kReasonEmptyRecycled, 0, use);
    });
}

MmStatus MMVolumeDB::setFreeBytesMBZero(int volumeId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        MMMediaSideDB sides(*getLogger());
        MMMediaSide_t* list = nullptr;
        int count = 0;
        // The side list is read outside the transaction, but each free-space write goes through
        // use.
        if (sides.getListByVolId(volumeId, list, count, nullptr) != 0) {
            getErrCodeAndString(sides);
            return -1;
        }
        MmStatus answer = 0;
        // The loop stops at the first failed write; the list is freed in both cases before the
        // answer is returned.
        for (int i = 0; i < count && answer == 0; ++i) {
            if (sides.setFreeBytesMB(list[i].MediaSideId, 0, use) != 0) {
                getErrCodeAndString(sides);
                answer = -1;
            }
        }
        sides.DeleteList(list, __FILE__, __LINE__);
        return answer;
    });
}

MmStatus MMVolumeDB::setFreeBytesMBToReserve(int volumeId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        MMMountPathDB mountPaths(*getLogger());
        MMMountPath_t mountPath;
        if (mountPaths.getInfoByVolId(volumeId, mountPath, use) != 0) {
            getErrCodeAndString(mountPaths);
            return -1;
        }
        MMMediaSideDB sides(*getLogger());
        MMMediaSide_t side;
        if (sides.getInfoByVolId(volumeId, side, use) != 0 ||
            sides.setFreeBytesMB(side.MediaSideId, static_cast<long long>(mountPath.MagneticSpaceRsrvInMB) - 1, use) != 0) {
            getErrCodeAndString(sides);
            return -1;
        }
        return 0;
    });
}
