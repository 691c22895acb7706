// Media groups: moving groups to other drive pools and spare pools when their copy's data path
// changes.
#include <string>

#include "Db/Proc/ArchGetDependentCopyListByEntity.h"
#include "MediaManager/DBInterface/MMArchStreamDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Bit of a data path's Flag; if either the old or the new path has it, migration leaves the
// current volume open.
constexpr int kDataPathNoVolumeClose = 8;
// Bits in the copy's dedupeFlags and extendedFlags; either one makes the combined pool-and-spare
// change also cover the copy's dependent copies.
constexpr int kDedupeDependentCopies = 0x10000000;
constexpr long long kExtendedDependentCopies = 0x1000;
// Entity type passed with the storage policy id when listing dependent copies.
constexpr int kEntityStoragePolicy = 160;
// Error code from getDefaultCandidate that dangling migration treats as having no default path,
// not as a failure.
constexpr int kStatusNoDefaultDataPath = 923;
// Takes a column name, a copy id, a second column name and its value, and matches the groups of
// that copy's streams that still hold the given value.
constexpr const char* kWhereCopyGroupsOn = "(%s IN (SELECT mediaGroupId FROM archStream WHERE archGroupCopyId = %d) AND %s = %d)";

}  // namespace

// Logs at level 1 under MEDIAGRP with no job id.
#define MEDIAGRP_DEBUG(...) getLogger()->DebugMM(1, 0, "MEDIAGRP", -1, -1, __VA_ARGS__)

// Moves one media group to a new drive pool and spare group, taking its desired media type,
// recording format and data path from the new pool, and may mark its current volume full first. A
// new pool of 0 or below writes 0 to those three columns.
MmStatus MMMediaGroupDB::migrateMediaGroup(int mediaGroupId, int newDrivePoolId, int newSpareGroupId,
                                           int fullReason, long long, DBtran* tran) {
    MMMediaType_t type;
    int recordingFormatId = 0;
    int newDataPathId = 0;
    // Pool-derived values are looked up only for a positive new pool; otherwise type, recording
    // format and data path id stay zero.
    if (newDrivePoolId > 0) {
        MMMediaTypeDB types(*getLogger());
        if (types.getDesiredMedTypeForDrvPool(newDrivePoolId, type, nullptr) != 0) {
            MEDIAGRP_DEBUG("Failed to get the MediaType for drivepool [%d]", newDrivePoolId);
            getErrCodeAndString(types);
            return -1;
        }
        MMRecordingFormatsDB formats(*getLogger());
        MMRecordingFormats_t* list = nullptr;
        int count = 0;
        if (formats.getRecFmtsForDrvPool(newDrivePoolId, list, count, nullptr) != 0) {
            MEDIAGRP_DEBUG("Failed to get the Recording Format for drivepool [%d]", newDrivePoolId);
            getErrCodeAndString(formats);
            return -1;
        }
        // The first recording format the pool lists is the one taken.
        if (count > 0) recordingFormatId = list[0].RecordingFormatId;
        formats.DeleteList(list, __FILE__, __LINE__);
        if (count == 0) {
            MEDIAGRP_DEBUG("There are no Recording Formats available for drivepool [%d]", newDrivePoolId);
            char text[2048];
            getErrorStringForCode(mmdb::mediagroup::kStatusNoFormatsForPool, text, sizeof text);
            setError(mmdb::mediagroup::kStatusNoFormatsForPool, text);
            return -1;
        }
        MMMiscDB misc(*getLogger());
        ArchGroupCopy_t copy;
        if (misc.getSPCopyInfoByMediaGroupId(mediaGroupId, copy, nullptr) != 0) {
            MEDIAGRP_DEBUG("Failed to get the copy for new media group [%d]", mediaGroupId);
            getErrCodeAndString(misc);
            return -1;
        }
        MMDataPathDB paths(*getLogger());
        // The group's copy together with the new pool and spare group selects the data path; a
        // negative result means none and is stored as 0.
        newDataPathId = paths.getDataPathId(copy.id, newDrivePoolId, newSpareGroupId, nullptr);
        if (newDataPathId < 0) newDataPathId = 0;
    }

    MMMediaGroup_t group;
    if (getInfo(mediaGroupId, group, nullptr) != 0) {
        MEDIAGRP_DEBUG("Failed to get media group for id[%d]", mediaGroupId);
        return -1;
    }
    MMDataPathDB paths(*getLogger());
    MMDataPath_t newPath;
    // With no new data path, no row is read and newPath is used as constructed.
    if (newDataPathId > 0 && paths.getInfoByDataPathId(newDataPathId, newPath, nullptr) != 0) {
        MEDIAGRP_DEBUG("Failed to get the datapath info for new datapath [%d]", newDataPathId);
        getErrCodeAndString(paths);
        return -1;
    }
    // A group without a data path has an all-zero old path: there is no row 0 to read.
    MMDataPath_t oldPath;
    if (group.DataPathId != 0 && paths.getInfoByDataPathId(group.DataPathId, oldPath, nullptr) != 0) {
        MEDIAGRP_DEBUG("Failed to get the datapath info for old datapath [%d]", group.DataPathId);
        getErrCodeAndString(paths);
        return -1;
    }

    // If either path carries the no-close bit, the current volume stays open whatever changes
    // below.
    const bool keepOpen = ((oldPath.Flag | newPath.Flag) & kDataPathNoVolumeClose) != 0;
    const bool spareChanges = newSpareGroupId != group.SpareGroupId;
    const bool bothWithoutSpare = newSpareGroupId == 0 && group.SpareGroupId == 0;
    // Spare 5 to 5 with pool 3 to 7 keeps the volume open; spare 0 to 0 with pool 3 to 7, or any
    // spare change, marks it full.
    if (!keepOpen && (spareChanges || (bothWithoutSpare && newDrivePoolId != group.DrivePoolId))) {
        MMVolumeDB volumes(*getLogger());
        MMVolume_t current;
        // A missing current volume or an id below 1 skips the close; a failed setVolFull is only
        // logged and migration goes on.
        if (volumes.getCurrentVolumeByMediaGroupId(mediaGroupId, current, 0, false, false, tran, 0) == 0 &&
            current.VolumeId >= 1 && volumes.setVolFull(current.VolumeId, false, fullReason, 0, tran) != 0)
            MEDIAGRP_DEBUG("Failed to set volume full in media migration [%d]", current.VolumeId);
    }

    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaGroupId", mediaGroupId);
    // All five columns are written in one update keyed by MediaGroupId; DesiredMediaTypeId is 0
    // when no new pool was given.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d, %s = %d, %s = %d",
                      "DrivePoolId", newDrivePoolId, "DesiredMediaTypeId", newDrivePoolId > 0 ? type.MediaTypeId : 0,
                      "SpareGroupId", newSpareGroupId, "RecordingFormatId", recordingFormatId, "DataPathId",
                      newDataPathId);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

// Migrates every group matched by where to the same pool and spare group, stopping at the first
// failure. The list is freed either way and the failing status is returned.
MmStatus MMMediaGroupDB::migrateEach(char* where, int newDrivePoolId, int newSpareGroupId, DBtran* tran) {
    MMMediaGroup_t* list = nullptr;
    int count = 0;
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i)
        answer = migrateMediaGroup(list[i].MediaGroupId, newDrivePoolId, newSpareGroupId,
                                   mmdb::mediagroup::kFullReasonMigration, 0, tran);
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Migrates the copy's groups still on oldDrivePoolId; the old spare group takes no part in the
// filter.
MmStatus MMMediaGroupDB::replaceDrivePoolIdForCopy(int copyId, int oldDrivePoolId, int newDrivePoolId, int,
                                                   int newSpareGroupId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereCopyGroupsOn, "MediaGroupId", copyId,
                      "DrivePoolId", oldDrivePoolId);
    return migrateEach(where, newDrivePoolId, newSpareGroupId, tran);
}

// Migrates the copy's groups still in oldSpareGroupId, whatever drive pool they are on.
MmStatus MMMediaGroupDB::replaceScratchPoolIdForCopy(int copyId, int, int newDrivePoolId, int oldSpareGroupId,
                                                     int newSpareGroupId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereCopyGroupsOn, "MediaGroupId", copyId,
                      "SpareGroupId", oldSpareGroupId);
    return migrateEach(where, newDrivePoolId, newSpareGroupId, tran);
}

// Migrates groups that match both the old drive pool and the old spare group, across this copy
// and, when its flags say so, its dependent copies.
MmStatus MMMediaGroupDB::replaceDrivePoolAndScratchIdForCopy(int copyId, int oldDrivePoolId, int newDrivePoolId,
                                                             int oldSpareGroupId, int newSpareGroupId, DBtran* tran) {
    // Every dependent copy's id goes into the text: it grows with them, never cut.
    std::string copyIds = std::to_string(copyId);
    MMMiscDB misc(*getLogger());
    ArchGroupCopy_t copy;
    // The copy row supplies the dependency flags and the storage policy id for the dependent
    // lookup.
    if (misc.getSPCopyInfo(copyId, copy, nullptr) != 0) {
        getErrCodeAndString(misc);
        return -1;
    }
    if ((copy.dedupeFlags & kDedupeDependentCopies) != 0 || (copy.extendedFlags & kExtendedDependentCopies) != 0) {
        ArchGetDependentCopyListByEntity dependents(nullptr);
        dependents.setIsolationType(4);
        // Each dependent row appends its copy id, e.g. copy 12 with dependents 15 and 18 gives
        // "12,15,18".
        dependents.setValues(copy.archGroupId, kEntityStoragePolicy);
        int state = 0;
        while (getNextRow(dependents, &state, -1, 0) == 0) copyIds += "," + std::to_string(dependents.getDataPtr()->copyId);
    }
    // The IN list takes the comma-joined ids, and both old ids must match.
    std::string where = MMDBsprintfSized(
        "(%s IN (SELECT mediaGroupId FROM archStream WHERE archGroupCopyId IN (%s)) AND %s = %d AND %s = %d)",
        "MediaGroupId", copyIds.c_str(), "DrivePoolId", oldDrivePoolId, "SpareGroupId", oldSpareGroupId);
    return migrateEach(where.data(), newDrivePoolId, newSpareGroupId, tran);
}

// Gives each group on this drive pool that has no data path the pool and spare group of its copy's
// default data path, stopping at the first failure.
MmStatus MMMediaGroupDB::migrateDanglingEntriesForDrivePoolId(int drivePoolId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DrivePoolId = %d AND DataPathId = 0",
                      drivePoolId);
    MMMediaGroup_t* list = nullptr;
    int count = 0;
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) {
        MEDIAGRP_DEBUG("Failed to get media group entries for drivepoolId [%d]", drivePoolId);
        return -1;
    }
    // Kept across iterations: the default path is looked up again only when a group's copy differs
    // from the copy already held.
    MMDataPath_t path;
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        const int groupId = list[i].MediaGroupId;
        MMArchStreamDB streams(*getLogger());
        ArchStream_t stream;
        if (streams.getInfoByMedGrpId(groupId, stream, tran) != 0) {
            MEDIAGRP_DEBUG("Failed to get the stream info for mediaGroupId [%d]", groupId);
            getErrCodeAndString(streams);
            answer = -1;
            break;
        }
        // Consecutive groups of the same copy reuse the held path without another lookup.
        if (stream.archGroupCopyId != path.CopyId) {
            MMDataPathDB paths(*getLogger());
            MMDataPath_t candidate;
            if (paths.getDefaultCandidate(stream.archGroupCopyId, candidate, tran) == 0) {
                path = candidate;
            } else if (paths.getErrorCode() == kStatusNoDefaultDataPath) {
                path = MMDataPath_t();
                path.CopyId = stream.archGroupCopyId;
            } else {
                MEDIAGRP_DEBUG("Failed to get the default datapath for copyId [%d]", stream.archGroupCopyId);
                getErrCodeAndString(paths);
                answer = -1;
                break;
            }
        }
        // A failed migration ends the loop through answer; the list is still freed.
        if (migrateMediaGroup(groupId, path.DrivePoolId, path.SpareGroupId, mmdb::mediagroup::kFullReasonMigration, 0,
                              tran) != 0) {
            MEDIAGRP_DEBUG("Failed to get the migrate media group[%d] to drivepoolId [%d] and sparePoolId[%d]", groupId,
                           path.DrivePoolId, path.SpareGroupId);
            answer = -1;
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}
