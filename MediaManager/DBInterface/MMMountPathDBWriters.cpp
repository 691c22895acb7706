// MMMountPathDB: writers, space settings and the candidate lists of disk volume selection.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Db/Proc/MMS2GetMediaRsvdByWriters.h"
#include "Db/Proc/MMUpdateSpaceInfoForSamePathMPs.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kReasonWritersLowered = 42000;  // full reason of volumes stopped by a lowered writer bound

// The media type left out by freeAllMountPaths: only paths whose side belongs to media of another
// type are removed.
constexpr int kMagneticMediaType = 10001;
// Matches the row only while the raised count stays within the bound. With 3 writers, 2 more and a
// bound of 5 it matches (5 <= 5); with a bound of 4 it matches nothing and kNoData comes back.
constexpr const char* kWhereWritersFit = "%s = %d AND NumberOfWriters + %d <= %d";
constexpr const char* kSetAddWriters = "NumberOfWriters = NumberOfWriters + %d";
constexpr const char* kSetSubtractWriters = "NumberOfWriters = NumberOfWriters - %d";
// The first argument is a lower MountPathId bound; the second is the media type to exclude.
constexpr const char* kWhereNonMagnetic =
    "MountPathId > %d AND MediaSideId IN (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M where MS.MediaId "
    "= M.MediaId AND M.MediaTypeId != %d)";
// Arguments are the library id, then the IsEnabled and IsOffline values to match.
constexpr const char* kWhereEnabledOfLibrary =
    "MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M where MS.MediaId = M.MediaId AND "
    "M.LibraryId = %d) AND IsEnabled = %d AND IsOffline = %d";
// Orders by the LastBackupTime of the path's media, earliest first, then by fewer current writers.
// It is a writable array because GetListForQuery takes char*.
char kOrderOldestBackup[] =
    "(select M.LastBackupTime from MMMediaSide as MS, MMMedia as M where MMMountPath.MediaSideId = MS.MediaSideId and "
    "MS.MediaId = M.MediaId), NumberOfWriters";

}  // namespace

MmStatus MMMountPathDB::checkMaxWriters(MMMountPath_t& row, int writers, DBtran* tran) {
    // A stored bound of -1 defers to the MaxConcurrentWriters of the media type of the path's
    // side; a failed type read copies that error and returns -1.
    int bound = row.MaxConcurrentWriters;
    if (bound == -1) {
        MMMediaTypeDB types(*getLogger());
        MMMediaType_t type;
        if (types.getInfoBySideId(row.MediaSideId, type, tran) != 0) {
            getErrCodeAndString(types);
            return -1;
        }
        bound = type.MaxConcurrentWriters;
    }
    // Example: with 4 writers now, 1 more and a bound of 4, 5 > 4 gives
    // MM_STATUS_TOO_MANY_WRITERS.
    if (row.NumberOfWriters + writers > bound) {
        setError(MM_STATUS_TOO_MANY_WRITERS);
        return -1;
    }
    return 0;
}

MmStatus MMMountPathDB::incrementWriters(int mountPathId, int writers, DBtran* tran) {
    MMMountPath_t row;
    // The read and checkMaxWriters reject early with the specific error; the guarded update below
    // is what holds the bound against changes made since the read.
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    if (checkMaxWriters(row, writers, tran) != 0) return -1;

    // The bound once more inside the update: a caller that raised the count since the read
    // makes this update match no row instead of passing the bound.
    int bound = row.MaxConcurrentWriters;
    if (bound == -1) {
        MMMediaTypeDB types(*getLogger());
        MMMediaType_t type;
        if (types.getInfoBySideId(row.MediaSideId, type, tran) != 0) {
            getErrCodeAndString(types);
            return -1;
        }
        bound = type.MaxConcurrentWriters;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereWritersFit, "MountPathId", mountPathId,
                      writers, bound);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetAddWriters, writers);
    int returnCode = 0;
    if (executeUpdateQuery(where, set, returnCode, tran) != 0) return -1;
    // kNoData means the WHERE found no row within the bound (or no such MountPathId), which is
    // reported as too many writers.
    if (returnCode == mmdb::db::kNoData) {
        setError(MM_STATUS_TOO_MANY_WRITERS);
        return -1;
    }
    return 0;
}

MmStatus MMMountPathDB::decrementWriters(int mountPathId, int writers, DBtran* tran) {
    // Each step runs on work.get(); any failure returns through work.fail(), and only full success
    // reaches work.commit().
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIsInt, "MountPathId", mountPathId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetSubtractWriters, writers);
    int returnCode = 0;
    if (executeUpdateQuery(where, set, returnCode, work.get()) != 0) return work.fail();
    bool keep = true;
    // keepMountPath decides after the count is lowered; when it clears keep, the path row is
    // deleted in the same work.
    if (keepMountPath(mountPathId, keep, work.get()) != 0) return work.fail();
    if (!keep && deleteMountPath(mountPathId, work.get()) != 0) return work.fail();
    return work.commit();
}

namespace {

// One column of one path (or of a side's paths) written whole.
MmStatus setColumn(MMMountPathDB& db, const char* keyColumn, int key, const char* column, int value, DBtran* tran) {
    char where[4096];
    char set[4096];
    db.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIsInt, keyColumn, key);
    db.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIsInt, column, value);
    int returnCode = 0;
    return db.executeUpdateQuery(where, set, returnCode, tran);
}

}  // namespace

MmStatus MMMountPathDB::setMaxWriters(int mountPathId, int maxWriters, DBtran* tran) {
    MMMountPath_t row;
    // The stored bound is read without the caller's transaction.
    if (getInfo(mountPathId, row, nullptr) != 0) return -1;
    // Lowering the bound marks the active volumes of the path's media full with reason
    // kReasonWritersLowered. A stored -1 is never above a new bound of -1 or more, so -1 to 3
    // marks nothing while 5 to 3 does. A failed media lookup or marking does not stop the write.
    if (maxWriters < row.MaxConcurrentWriters) {
        MMMediaDB media(*getLogger());
        MMMedia_t medium;
        if (media.getInfoByMountPathId(mountPathId, medium, tran) == 0)
            media.markActiveVolsInMediaFull(medium.MediaId, false, kReasonWritersLowered, -1, false, tran);
    }
    return setColumn(*this, "MountPathId", mountPathId, "MaxConcurrentWriters", maxWriters, tran);
}

MmStatus MMMountPathDB::setMaxDataToWrite(int mountPathId, int megabytes, DBtran* tran) {
    return setColumn(*this, "MountPathId", mountPathId, "MaxDataToWriteMB", megabytes, tran);
}

MmStatus MMMountPathDB::setMagneticReserveSpace(int mountPathId, int megabytes, DBtran* tran) {
    return setColumn(*this, "MountPathId", mountPathId, "MagneticSpaceRsrvInMB", megabytes, tran);
}

MmStatus MMMountPathDB::setChunkFileIncrSizeMB(int mountPathId, int megabytes, DBtran* tran) {
    return setColumn(*this, "MountPathId", mountPathId, "MagneticChunkFileIncrSizeMB", megabytes, tran);
}

MmStatus MMMountPathDB::setFileMarkerBySideId(int mediaSideId, int fileMarker, DBtran* tran) {
    // Keyed by MediaSideId, so every path of the side gets the marker.
    return setColumn(*this, "MediaSideId", mediaSideId, "CurrentFileMarker", fileMarker, tran);
}

MmStatus MMMountPathDB::freeAllMountPaths(DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMountPath_t* list = nullptr;
    int count = 0;
    // Candidates are all paths above id 0 whose media is not of kMagneticMediaType; the list is
    // read with a nullptr transaction, not with work.
    std::string where = MMDBsprintfSized(kWhereNonMagnetic, 0, kMagneticMediaType);
    char order[] = "MountPathId";
    if (GetListForQuery(where.data(), order, list, count, nullptr, __FILE__, __LINE__) != 0) return work.fail();
    for (int i = 0; i < count; ++i) {
        // The first failing removeMountPath ends the loop; the list is freed on this exit as well
        // as after the loop.
        if (removeMountPath(list[i].MountPathId, work.get()) != 0) {
            DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    // After the removals, NumberOfWriters is zeroed on every path, magnetic ones included.
    char all[] = "MountPathId > 0";
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIsInt, "NumberOfWriters", 0);
    int returnCode = 0;
    if (executeUpdateQuery(all, set, returnCode, work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMMountPathDB::isDiskAvailableForHost(int mountPathId, int hostClientId, bool& available,
                                               int& deviceControllerId, DBtran*) {
    // Outputs are cleared first, so on any -1 available is false and deviceControllerId is 0. The
    // transaction argument is not used; every lookup passes nullptr.
    available = false;
    deviceControllerId = 0;
    MMDeviceDB devices(*getLogger());
    MMDevice_t device;
    if (devices.getInfoByMountPath(mountPathId, device, nullptr) != 0) {
        getErrCodeAndString(devices);
        return -1;
    }
    // A disabled or broken device is an error returning -1, not a false result.
    if (device.DeviceEnabled == 0) {
        setError(MM_STATUS_DEVICE_DISABLED);
        return -1;
    }
    if (device.DeviceBroken == 1) {
        setError(MM_STATUS_DEVICE_BROKEN);
        return -1;
    }
    MMDeviceControllerDB controllers(*getLogger());
    MMDeviceController_t controller;
    if (controllers.getInfoByHstAndDeviceId(hostClientId, device.DeviceId, controller, nullptr) != 0) {
        getErrCodeAndString(controllers);
        return -1;
    }
    deviceControllerId = controller.DeviceControllerId;
    // Available only when both controller flags equal exactly 1; the controller id is returned
    // either way.
    available = controller.DeviceControllerEnabled == 1 && controller.DeviceAccessible == 1;
    return 0;
}

MmStatus MMMountPathDB::getEnabledListSorted(int libraryId, MMMountPath_t*& list, int& count, DBtran* tran) {
    // Enabled (1) and online (0) paths of the library, ordered by kOrderOldestBackup.
    std::string where = MMDBsprintfSized(kWhereEnabledOfLibrary, libraryId, 1, 0);
    return GetListForQuery(where.data(), kOrderOldestBackup, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountPathDB::getMountPathListForRoundRobin(int libraryId, int masterPoolId, MMMountPath_t*& list,
                                                      int& count, DBtran* tran) {
    list = nullptr;
    count = 0;
    std::vector<MMMountPath_t> rows;
    MMMediaDB media(*getLogger());
    MMMedia_t* unreserved = nullptr;
    int unreservedCount = 0;
    // fail releases both lists through their DeleteList and zeros count before returning -1.
    auto fail = [&] {
        media.DeleteList(unreserved, __FILE__, __LINE__);
        DeleteList(list, __FILE__, __LINE__);
        count = 0;
        return -1;
    };

    // First source: the library's oldest written media that are not reserved; their paths join
    // only when IsOffline is 0.
    if (media.getOldestWrittenMediaNotReserved(libraryId, unreserved, unreservedCount, nullptr) != 0) {
        getErrCodeAndString(media);
        return fail();
    }
    for (int i = 0; i < unreservedCount; ++i) {
        MMMountPath_t row;
        if (getInfoByMediaId(unreserved[i].MediaId, row, nullptr) != 0) return fail();
        if (row.IsOffline == 0) rows.push_back(row);
    }

    // Second source: media reserved by writers of the master pool, read through the stored
    // procedure at isolation type 4; their paths join whatever their IsOffline.
    MMS2GetMediaRsvdByWriters call(tran);
    call.setIsolationType(4);
    call.setValues(masterPoolId);
    int state = 0;
    for (;;) {
        // getNextRow advances a cursor kept in state; kNoData ends the loop and any other non-kOk
        // result fails.
        const int returnCode = getNextRow(call, &state, -1, 0);
        if (returnCode == mmdb::db::kNoData) break;
        if (returnCode != mmdb::db::kOk) {
            setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
            return fail();
        }
        MMMountPath_t row;
        if (getInfoByMediaId(call.getDataPtr()->o_MediaId, row, nullptr) != 0) return fail();
        rows.push_back(row);
    }

    // Rows of both sources are copied in order, unreserved first, into a newly allocated list.
    // With no rows, list stays nullptr, count stays 0 and 0 is returned.
    if (!rows.empty()) {
        if (allocateDBList(list, static_cast<int>(rows.size()), __FILE__, __LINE__) != 0) {
            getLogger()->CriticalEvent(0x20000001, 0, 0);
            return fail();
        }
        for (std::size_t i = 0; i < rows.size(); ++i) list[i] = rows[i];
        count = static_cast<int>(rows.size());
    }
    media.DeleteList(unreserved, __FILE__, __LINE__);
    return 0;
}

MmStatus MMMountPathDB::updateSpaceInfoForSamePathMPs(const std::set<int>& mountPathIds, DBtran* tran) {
    std::string xml = "<r>";
    // Each id becomes one h element: ids 5 and 9 give <r><h MPId="5" /><h MPId="9" /></r>, in
    // ascending set order, and an empty set sends <r></r>.
    for (const int id : mountPathIds) {
        char entry[100] = {};
        std::snprintf(entry, sizeof entry, "<h MPId=\"%d\" />", id);
        xml += entry;
    }
    xml += "</r>";

    MMUpdateSpaceInfoForSamePathMPs call(tran);
    call.setValues(xml.c_str(), 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    std::string libraries;
    // kNoData is accepted as success with no library list; only other non-kOk codes fail.
    if (returnCode == mmdb::db::kOk) {
        libraries = call.getDataPtr()->o_ListOfLibs;
    } else if (returnCode != mmdb::db::kNoData) {
        setError(MM_STATUS_FETCH_FAILED);
        getLogger()->Error("MMMountPathDB::updateSpaceInfoForSamePathMPs",
                           ":%s:%d, Failed to update space for MPs pointing to same dirname... DB err [%d].", __FILE__,
                           __LINE__, returnCode);
        return -1;
    }
    getLogger()->DebugMM(1, 0, "MNTPATH ", -1, -1,
                         "Updated space for MPs pointing to same dirname for Librares: [%s].", libraries.c_str());
    return 0;
}
