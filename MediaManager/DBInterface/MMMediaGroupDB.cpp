// Media groups: the records, their life cycle, look-ups, lists and setters.
#include "MediaManager/DBInterface/MMMediaGroupDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"

namespace {

// Takes a column name and then an id, as in "DrivePoolId = 4"; the setters reuse it to build SET
// texts such as "SpareGroupId = 9".
constexpr const char* kWhereId = "%s = %d";
// The subquery finds the group of the volume; the MediaGroupId > 0 term keeps a volume that
// belongs to no group (group 0) from matching any row.
constexpr const char* kWhereGroupOfVolume =
    "MediaGroupId > 0 AND MediaGroupId = (select distinct MediaGroupId from MMVolume where VolumeId = %d)";
// Matches the groups whose drive pool hangs under a master pool of the given library, so a library
// reaches its groups through MMDrivePool and MMMasterPool.
constexpr const char* kWhereLibrary =
    "DrivePoolId IN (select DP.DrivePoolId from MMDrivePool as DP, MMMasterPool as MP where DP.MasterPoolId = "
    "MP.MasterPoolId AND MP.LibraryId = %d)";
// Takes the column name and then the copy id, and selects the groups that the copy's archStream
// rows name.
constexpr const char* kWhereCopy = "%s IN (SELECT mediaGroupId FROM archStream WHERE archGroupCopyId = %d) ";
// The WHERE text for setScratchPool, so that one update reaches every group of a copy.
constexpr const char* kWhereCopyGroups =
    "MediaGroupId IN (select mediagroupid from archstream where archgroupcopyId = %d)";

}  // namespace

MMMediaGroupDB::MMMediaGroupDB(MMDebug& logger) { initBase(logger, "MMMediaGroupDB"); }

MMMediaGroupDB::~MMMediaGroupDB() = default;

// ---- Checks and life cycle ------------------------------------------------------------------------

MmStatus MMMediaGroupDB::checkValues(const MMMediaGroup_t& row) {
    // MediaGroupName is checked against a width of 64, and a failure returns -1 with the error
    // left by checkString.
    if (checkString(row.MediaGroupName, 64) != 0) return -1;
    // A new row must come with MediaGroupId 0 because the insert assigns the id. Referenced ids
    // may be 0 but never negative.
    if (row.MediaGroupId != 0 || row.DrivePoolId < 0 || row.SpareGroupId < 0 || row.DesiredMediaTypeId < 0 ||
        row.RecordingFormatId < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMMediaGroupDB::addMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    if (insertRow<MMMediaGroup>(row, tran) != 0) return -1;
    // insertRow fills row.MediaGroupId, so newId is the id the database just assigned.
    newId = row.MediaGroupId;
    return 0;
}

// The insert and any volume adoption run through runInTransaction, and each step uses the
// transaction it hands in. Both media types are inserted the same way, but only a magnetic
// DesiredMediaTypeId leads to further work.
MmStatus MMMediaGroupDB::createMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        if (addMediaGroup(row, newId, use) != 0) return -1;
        bool magnetic = false;
        // The status of this call is not read, so magnetic decides alone. When it stays false, the
        // group is finished after the insert.
        MMMediaTypeDB::isMedTypeMagnetic(row.DesiredMediaTypeId, magnetic);
        if (!magnetic) return 0;

        // A disk group adopts the volumes of its library's media that are in no group yet.
        MMLibraryDB libraries(*getLogger());
        MMLibrary_t library;
        // The library is found through the group that was just inserted, so the look-up depends on
        // the new row being visible inside the transaction.
        if (libraries.getInfoByMedGrpId(newId, library, use) != 0) {
            getErrCodeAndString(libraries);
            return -1;
        }
        MMMediaDB media(*getLogger());
        MMMedia_t* list = nullptr;
        int count = 0;
        // The media list is read with a null transaction, while the volume writes below go through
        // the transaction in use.
        if (media.getList(library.LibraryId, list, count, nullptr) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        MMVolumeDB volumes(*getLogger());
        MmStatus answer = 0;
        // The loop stops at the first volume that fails, and its error is copied in. The list is
        // freed afterwards in either case.
        for (int i = 0; i < count && answer == 0; ++i) {
            if (volumes.setMediaGroupIdByMid(list[i].MediaId, newId, false, use) != 0) {
                getErrCodeAndString(volumes);
                answer = -1;
            }
        }
        media.DeleteList(list, __FILE__, __LINE__);
        return answer;
    });
}

// Runs inside one transaction in this order: refuse a reserved group, make sure the group exists,
// release its media and volumes, then remove the row.
MmStatus MMMediaGroupDB::deleteMediaGroup(int mediaGroupId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMResourceDB reservations(*getLogger());
        bool reserved = false;
        if (reservations.isMediaGroupReserved(mediaGroupId, reserved, use) != 0) {
            getErrCodeAndString(reservations);
            return -1;
        }
        if (reserved) {
            // A reserved group is never deleted; the group-reserved status is reported instead.
            setError(mmdb::mediagroup::kStatusGroupReserved);
            return -1;
        }
        MMMediaGroup_t group;
        // An unknown group fails here with the error from getInfo, before anything is changed.
        if (getInfo(mediaGroupId, group, use) != 0) return -1;

        MMMediaDB media(*getLogger());
        MMMedia_t* mediaList = nullptr;
        int mediaCount = 0;
        // The group's media are read with a null transaction.
        if (media.getListInMediaGrp(mediaGroupId, mediaList, mediaCount, nullptr) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        MMVolumeDB volumes(*getLogger());
        MmStatus answer = 0;
        for (int i = 0; i < mediaCount && answer == 0; ++i) {
            const MMMedia_t& one = mediaList[i];
            bool magnetic = false;
            MMMediaTypeDB::isMedTypeMagnetic(one.MediaTypeId, magnetic);
            // Only non-magnetic media are reset as a whole. A magnetic media stays as it is, and
            // only its volumes are handled below.
            if (!magnetic && media.resetMediaInMediaGroup(one.MediaId, use) != 0) {
                getErrCodeAndString(media);
                answer = -1;
                break;
            }
            MMVolume_t* volumeList = nullptr;
            int volumeCount = 0;
            if (volumes.getListByMid(one.MediaId, volumeList, volumeCount, nullptr) != 0) {
                getErrCodeAndString(volumes);
                answer = -1;
                break;
            }
            for (int v = 0; v < volumeCount && answer == 0; ++v) {
                // A disk media holds volumes of many groups: only this group's are released.
                if (magnetic && volumeList[v].MediaGroupId != mediaGroupId) continue;
                // Each released volume is first set idle and then moved to group 0. Because of ||,
                // a volume whose idle step fails keeps its group.
                if (volumes.setVolIdle(volumeList[v].VolumeId, use) != 0 ||
                    volumes.setMediaGroup(volumeList[v].VolumeId, 0, use) != 0) {
                    getErrCodeAndString(volumes);
                    answer = -1;
                }
            }
            // Each media's volume list is freed before the next media is handled, and also before
            // a break leaves the loop.
            volumes.DeleteList(volumeList, __FILE__, __LINE__);
        }
        media.DeleteList(mediaList, __FILE__, __LINE__);
        // Any failure in the loop skips the removal of the row.
        if (answer != 0) return -1;
        return removeMediaGroup(mediaGroupId, use);
    });
}

// Moves all volumes still in the group to group 0 and then deletes the group row. This method
// opens no transaction of its own, so both steps run in whatever tran the caller gives.
MmStatus MMMediaGroupDB::removeMediaGroup(int mediaGroupId, DBtran* tran) {
    MMVolumeDB volumes(*getLogger());
    if (volumes.changeMediaGroup(mediaGroupId, 0, tran) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    char where[4096];
    // Builds the same text that kWhereId would give for MediaGroupId.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaGroupId = %d", mediaGroupId);
    return deleteForQuery<MMMediaGroup>(where, tran);
}

// ---- Look-ups and lists ---------------------------------------------------------------------------

MmStatus MMMediaGroupDB::getInfo(int mediaGroupId, MMMediaGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "MediaGroupId", mediaGroupId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaGroupDB::getInfoByGUID(const char* guid, MMMediaGroup_t& row, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // ExternalGUID is compared as a quoted string. Only a null guid is refused beforehand.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "ExternalGUID", guid);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaGroupDB::getInfoByVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereGroupOfVolume, volumeId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaGroupDB::getInfoByActiveVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran) {
    // Gives the same answer as getInfoByVolId: the group that the volume's MMVolume rows name.
    return getInfoByVolId(volumeId, row, tran);
}

MmStatus MMMediaGroupDB::getInfoByLastVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran) {
    // This is also getInfoByVolId; nothing here tells an active volume from a last volume.
    return getInfoByVolId(volumeId, row, tran);
}

MmStatus MMMediaGroupDB::getList(MMMediaGroup_t*& list, int& count, DBtran* tran) {
    // A writable array because GetListForQuery takes char*. Group 0 is left out, and with a null
    // ORDER BY the database chooses the order.
    char where[] = "MediaGroupId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMediaGroupDB::getListByDrvPoolId(int drivePoolId, MMMediaGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "DrivePoolId", drivePoolId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMediaGroupDB::getListByLibraryId(int libraryId, MMMediaGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereLibrary, libraryId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMediaGroupDB::getListByCopyId(int copyId, MMMediaGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereCopy, "MediaGroupId", copyId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// ---- Setters -------------------------------------------------------------------------------------

MmStatus MMMediaGroupDB::setDrivePoolId(int mediaGroupId, int drivePoolId, DBtran* tran) {
    // The group must exist, and the new pool must support the group's current recording format.
    // Only then are the pool, the pool's desired media type and a format from the pool's list
    // written in one update.
    MMMediaGroup_t group;
    if (getInfo(mediaGroupId, group, tran) != 0) return -1;
    MMDrivePoolDB drivePools(*getLogger());
    bool supported = false;
    if (drivePools.isFormatSupported(drivePoolId, group.RecordingFormatId, supported, tran) != 0) {
        getErrCodeAndString(drivePools);
        return -1;
    }
    if (!supported) {
        setError(mmdb::mediagroup::kStatusFormatNotSupported);
        return -1;
    }
    MMRecordingFormatsDB formats(*getLogger());
    MMRecordingFormats_t* list = nullptr;
    int count = 0;
    if (formats.getRecFmtsForDrvPool(drivePoolId, list, count, tran) != 0) {
        getErrCodeAndString(formats);
        return -1;
    }
    // The first entry of the pool's format list becomes the group's format. It is read before the
    // list is freed; with count 0 it is 0 and is never written, since the method fails just below.
    const int highestFormat = count > 0 ? list[0].RecordingFormatId : 0;
    formats.DeleteList(list, __FILE__, __LINE__);
    if (count == 0) {
        setError(mmdb::mediagroup::kStatusNoRecordingFormats);
        return -1;
    }
    MMMediaTypeDB types(*getLogger());
    MMMediaType_t type;
    if (types.getDesiredMedTypeForDrvPool(drivePoolId, type, tran) != 0) {
        getErrCodeAndString(types);
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "MediaGroupId", mediaGroupId);
    // With pool 4, media type 7 and format 12, the text reads "DrivePoolId = 4, DesiredMediaTypeId
    // = 7, RecordingFormatId = 12".
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "DrivePoolId", drivePoolId,
                      "DesiredMediaTypeId", type.MediaTypeId, "RecordingFormatId", highestFormat);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

MmStatus MMMediaGroupDB::setSpareGroupId(int mediaGroupId, int spareGroupId, DBtran* tran) {
    // A spare group of 0 or below is refused, so this setter cannot clear the link.
    if (spareGroupId <= 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMSpareGroupDB pools(*getLogger());
    bool unusable = false;
    // A spare group of one of the unusable pool types is refused after the look-up succeeds.
    if (pools.isSpareGrpOfType(spareGroupId, mmdb::mediagroup::kUnusableSparePoolTypes, unusable, tran) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    if (unusable) {
        setError(mmdb::mediagroup::kStatusSparePoolUnusable);
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "MediaGroupId", mediaGroupId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kWhereId, "SpareGroupId", spareGroupId);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

// Sets the spare group of every group of the copy in one update. Unlike setSpareGroupId, it does
// not check the id or its type.
MmStatus MMMediaGroupDB::setScratchPool(int copyId, int spareGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereCopyGroups, copyId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kWhereId, "SpareGroupId", spareGroupId);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

// ---- Generic operations ----------------------------------------------------------------------------

MmStatus MMMediaGroupDB::getRowForQuery(char* where, MMMediaGroup_t& row, DBtran* tran) {
    return rowForQuery<MMMediaGroup>(where, row, tran);
}

MmStatus MMMediaGroupDB::GetListForQuery(char* where, char* orderBy, MMMediaGroup_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMMediaGroup>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMMediaGroupDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // returnCode receives the table layer's code through its address.
    return updateForQuery<MMMediaGroup>(where, set, tran, &returnCode);
}

void MMMediaGroupDB::DeleteList(MMMediaGroup_t*& list, const char* file, int line) {
    // Frees a list obtained from GetListForQuery; file and line are passed on to BaseDeleteList
    // for its log.
    BaseDeleteList(list, file, line);
}
