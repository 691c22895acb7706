// MMMountPathDB: one-row look-ups, lists and counts.
#include <functional>
#include <set>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Constants of the texts.
constexpr int kMagneticMediaType = 10001;
constexpr int kMagneticLibraryType = 3;
constexpr int kTarrovinRecordType = 1;
constexpr int kDeviceAccessBit = 2;

// Generic column-equals-integer filter: the first argument names the column, the second is its
// value, e.g. ("MountPathId", 42) gives MountPathId = 42.
constexpr const char* kWhereColumnInt = "%s = %d";
// A scalar subquery: a volume id with no MMVolume row yields NULL, which matches no path.
constexpr const char* kWhereByVolume = "MediaSideId = (SELECT MediaSideId FROM MMVolume WHERE VolumeId = %d)";
constexpr const char* kWhereByMedia = "MediaSideId = (SELECT MediaSideId FROM MMMediaSide WHERE MediaId = %d)";
// The name goes inside an N'' Unicode literal and the side id is an integer, and both must match
// for a row to be found.
constexpr const char* kWhereByNameAndSide = "%s = N'%b' AND %s = %d";
// Finds a path by the pair of its originating mount path id and tarrovin id; both column names are
// passed as arguments.
constexpr const char* kWhereByOrigIdAndDomain = "%s = %d AND %s = %d";
// Dynamic-type paths linked to any device that the given device controller serves; the type id is
// the first argument and the controller id the second.
constexpr const char* kWhereDynByDevCtrl =
    "MountPathTypeId = %d AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.DeviceControllerId = %d)";
// The drive pool leads to its master pool, and TOP 1 with READUNCOMMITTED picks one path of that
// pool with no ordering, possibly from rows not yet committed.
constexpr const char* kWhereByDrivePool =
    "MountPathId = (SELECT TOP 1 MP.MountPathId FROM  MMMountPath MP WITH(READUNCOMMITTED)INNER JOIN MMDrivePool DP "
    "on MP.MasterPoolId = DP.MasterPoolId WHERE DP.DrivePoolId = %llu)";

// Every path whose media side carries a volume of the given SIDB store.
constexpr const char* kWhereByStore = "MediaSideId IN (SELECT MediaSideId FROM MMVolume WHERE SIDBStoreId = %d)";
constexpr const char* kWhereByLibrary = "LibraryId = %d";
constexpr const char* kWhereByMasterPool = "MasterPoolId = %d";
// Paths linked to the device through MMMountPathToStorageDevice; the spaces around the text are
// part of it.
constexpr const char* kWhereByDevice =
    " MountPathId IN (SELECT MountPathId FROM MMMountPathToStorageDevice WHERE DeviceId = %d) ";
constexpr const char* kWhereByName = "%s = N'%b'";
// The host is reached through the library controller of the path's library, and that library must
// have the given library type.
constexpr const char* kWhereMagneticLibraryOfHost =
    "MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, "
    "MMLibraryController as LC where L.LibraryTypeId = %d AND MS.MediaId = M.MediaId AND M.LibraryId = L.LibraryId "
    "AND L.LibraryId = LC.LibraryId AND LC.ClientId = %d)";
// Same as the previous filter, with paths of the given type (the dynamic type in its caller) left
// out by the <> test.
constexpr const char* kWhereNonDynamicMagneticLibraryOfHost =
    "MountPathTypeId <> %d AND MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, "
    "MMLibrary as L, MMLibraryController as LC where L.LibraryTypeId = %d AND MS.MediaId = M.MediaId AND "
    "M.LibraryId = L.LibraryId AND L.LibraryId = LC.LibraryId AND LC.ClientId = %d)";
// Like the library-type filter, but it tests the media type of the side's media instead of the
// library type.
constexpr const char* kWhereMagneticMediaOfHost =
    "MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, "
    "MMLibraryController as LC where MS.MediaId = M.MediaId AND M.MediaTypeId = %d AND M.LibraryId = L.LibraryId "
    "AND L.LibraryId = LC.LibraryId AND LC.ClientId = %d)";
// Here the host is reached through a device controller of a linked storage device, not through a
// library controller.
constexpr const char* kWhereLibraryAndHost =
    " LibraryId = %d AND MountPathId IN  (SELECT MountPathId FROM MMMountPathToStorageDevice AS MPSD, "
    "MMDeviceController AS MDC  WHERE MPSD.DeviceId=MDC.DeviceId AND MDC.ClientId = %d) ";
// Local paths of the given media type whose library has a controller on the host; the arguments
// are type, media type, host.
constexpr const char* kWhereRegular =
    "MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, "
    "MMLibraryController as LC where MountPathTypeId = %d AND MS.MediaId = M.MediaId AND M.MediaTypeId = %d AND "
    "M.LibraryId = L.LibraryId AND L.LibraryId = LC.LibraryId AND LC.ClientId = %d)";
// Instead of one client, takes every client whose unmodified 'Active Physical Node' property
// equals the host id written as a string; the host itself is included only if it has such a row.
constexpr const char* kWhereRegularAllVMs =
    "MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, "
    "MMLibraryController as LC where MountPathTypeId = %d AND MS.MediaId = M.MediaId AND M.MediaTypeId = %d AND "
    "M.LibraryId = L.LibraryId AND L.LibraryId = LC.LibraryId AND LC.ClientId in (select componentnameId from "
    "app_clientprop where attrVal = '%d' and modified = 0 and attrName = 'Active Physical Node') )";
// Five types, then the host, then the access bit twice; the access-bit test applies to every type
// in the list, not only the dynamic one.
constexpr const char* kWhereSharedWithDynamic =
    "MountPathTypeId IN (%d, %d, %d, %d, %d) AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice "
    "as MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId = %d and ((DC.DeviceAccessType "
    "& %d) = %d) )";
// The four shared types, reached through the host's device controllers, with no access-bit test.
constexpr const char* kWhereShared =
    "MountPathTypeId IN (%d, %d, %d, %d) AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId = %d)";
// As the shared filter, but for all clients whose active physical node is the given id.
constexpr const char* kWhereSharedAllVMs =
    "MountPathTypeId IN (%d, %d, %d, %d) AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId in (select componentnameId from "
    "app_clientprop where attrVal = '%d' and modified = 0 and attrName = 'Active Physical Node') )";
// Shared types plus dynamic, without the cloud type and without any access-bit test.
constexpr const char* kWhereNonCloudSharedWithDynamic =
    "MountPathTypeId IN (%d, %d, %d) AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId = %d)";
constexpr const char* kWhereNonCloudShared =
    "MountPathTypeId IN (%d, %d) AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId = %d)";
constexpr const char* kWhereCloud =
    "MountPathTypeId = %d AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.ClientId = %d)";
// Only controllers with VolumeScsiReserved = 1 qualify, so a dynamic path linked to the host
// without that reservation is not listed.
constexpr const char* kWhereDynamic =
    "MountPathTypeId = %d AND MountPathId IN (SELECT MountPathId from MMMountPathToStorageDevice as "
    "MPS,MMDeviceController as DC where MPS.DeviceId = DC.DeviceId and DC.VolumeScsiReserved = 1 AND DC.ClientId = "
    "%d)";

// Local paths reached through library controllers, with the record type and media type tests; the
// outer test is only on MediaSideId, so every row whose side is in the set is returned.
constexpr const char* kWhereLocalOfType =
    "MediaSideId in (select DISTINCT MS.MediaSideId from MMMediaSide as MS, MMMedia(nolock) as M, "
    "App_Tarrovin(nolock) APTR, MMLibraryController(nolock) as LC, MMMountPath(nolock) MP where MP.MountPathTypeId = "
    "%d AND MS.MediaId = M.MediaId AND M.MediaTypeId = %d AND MP.LibraryId = LC.LibraryId AND MP.MediaSideId = "
    "MS.MediaSideId AND MP.origTRtarrovinId = APTR.id  AND APTR.type = %d AND LC.ClientId = %d)";
// Paths of one type reached through the host's device controllers; the arguments run host, type,
// record type, media type, an order unlike the local filter's.
constexpr const char* kWhereSharedOfType =
    "MediaSideId in (select DISTINCT MS.MediaSideId  from MMMountPath(nolock) MP  INNER JOIN "
    "MMMountPathToStorageDevice(nolock) MSD ON MP.MountPathId = MSD.MountPathId  INNER JOIN "
    "MMDeviceController(nolock) DC ON MSD.DeviceId = DC.DeviceId  INNER JOIN App_Tarrovin(nolock) APTR ON "
    "MP.origTRtarrovinId = APTR.id  INNER JOIN MMMediaSide(nolock) MS ON MP.MediaSideId = MS.MediaSideId  INNER JOIN "
    "MMMedia(nolock) MM ON MS.MediaId = MM.MediaId  WHERE DC.ClientId = %d AND MP.MountPathTypeId = %d AND APTR.type "
    "= %d AND MM.MediaTypeId = %d )";
// The same joins with the type test negated: device-reached paths whose type is not local.
constexpr const char* kWhereSharedNotLocal =
    "MediaSideId in (select DISTINCT MS.MediaSideId  from MMMountPath(nolock) MP  INNER JOIN "
    "MMMountPathToStorageDevice(nolock) MSD ON MP.MountPathId = MSD.MountPathId  INNER JOIN "
    "MMDeviceController(nolock) DC ON MSD.DeviceId = DC.DeviceId  INNER JOIN App_Tarrovin(nolock) APTR ON "
    "MP.origTRtarrovinId = APTR.id  INNER JOIN MMMediaSide(nolock) MS ON MP.MediaSideId = MS.MediaSideId  INNER JOIN "
    "MMMedia(nolock) MM ON MS.MediaId = MM.MediaId  WHERE DC.ClientId = %d AND MP.MountPathTypeId != %d AND "
    "APTR.type = %d AND MM.MediaTypeId = %d )";
// Union of the host's local paths (through library controllers) and its device-reached paths whose
// type is neither local nor the given one; nine arguments fill it, the host twice and local twice.
constexpr const char* kWhereLocalAndOtherShared =
    "MediaSideId in (select DISTINCT MS.MediaSideId from MMMediaSide as MS,  MMMedia as M, App_Tarrovin APTR,  "
    "MMLibraryController as LC, MMMountPath MP  where MP.MountPathTypeId = %d AND  MS.MediaId = M.MediaId AND  "
    "M.MediaTypeId = %d AND  MP.LibraryId = LC.LibraryId AND  MP.MediaSideId = MS.MediaSideId AND  "
    "MP.origTRtarrovinId = APTR.id  AND  APTR.type = %d AND LC.ClientId = %d  UNION  select DISTINCT MS.MediaSideId  "
    "from MMMountPath(nolock) MP  INNER JOIN MMMountPathToStorageDevice(nolock) MSD ON MP.MountPathId = "
    "MSD.MountPathId  INNER JOIN MMDeviceController(nolock) DC ON MSD.DeviceId = DC.DeviceId  INNER JOIN "
    "App_Tarrovin(nolock) APTR ON MP.origTRtarrovinId = APTR.id  INNER JOIN MMMediaSide(nolock) MS ON MP.MediaSideId "
    "= MS.MediaSideId  INNER JOIN MMMedia(nolock) MM ON MS.MediaId = MM.MediaId  WHERE DC.ClientId = %d AND "
    "MP.MountPathTypeId NOT IN(%d, %d) AND APTR.type = %d AND MM.MediaTypeId = %d )";

// Order column passed to GetListForQuery by the lists that are returned ordered by id.
char kOrderById[] = "MountPathId";

}  // namespace

// ---- One path -----------------------------------------------------------------------------------

MmStatus MMMountPathDB::getInfo(int mountPathId, MMMountPath_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MountPathId", mountPathId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getInfoBySideId(int mediaSideId, MMMountPath_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MediaSideId", mediaSideId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getInfoByVolId(int volumeId, MMMountPath_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereByVolume, volumeId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getInfoByMediaId(int mediaId, MMMountPath_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereByMedia, mediaId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getInfo(const char* mountPathName, int mediaSideId, MMMountPath_t& row, DBtran* tran) {
    // A null name fails with MM_STATUS_NULL_ARGUMENT and -1 before any query is built.
    if (mountPathName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Sized to the name: a path of 4,096 characters with doubled quotes still fits.
    std::string where = MMDBsprintfSized(kWhereByNameAndSide, "MountPathName", mountPathName, "MediaSideId", mediaSideId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getInfoByOrigMPIdAndTRId(int origMountPathId, int tarrovinId, MMMountPath_t& row,
                                                 DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereByOrigIdAndDomain, "OrigTRMountPathId", origMountPathId,
                                         "origTRtarrovinID", tarrovinId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMMountPathDB::getDynSharedMagneticMPInfoByDevCtrl(int deviceControllerId, MMMountPath_t& row,
                                                            DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereDynByDevCtrl, MOUNTPATH_TYPE_DYNAMIC_SAN, deviceControllerId);
    return getRowForQuery(where.data(), row, tran);
}

// The id goes to %llu in the filter, which matches its unsigned long long type.
MmStatus MMMountPathDB::getMountPathByDrivePool(unsigned long long drivePoolId, MMMountPath_t& row, DBtran* tran) {
    // The whole 64-bit id: a large id matches no pool instead of another one.
    std::string where = MMDBsprintfSized(kWhereByDrivePool, drivePoolId);
    return getRowForQuery(where.data(), row, tran);
}

// ---- Lists --------------------------------------------------------------------------------------

#define MP_LIST(ORDER, ...)                                                                         \
    do {                                                                                            \
        std::string where = MMDBsprintfSized(__VA_ARGS__);                                          \
        return GetListForQuery(where.data(), ORDER, list, count, tran, __FILE__, __LINE__);         \
    } while (false)

// MP_LIST formats the filter and returns GetListForQuery's status straight from the calling
// method, so in a method with several MP_LIST calls only the first one reached runs; list and
// count are the caller's own parameters.
MmStatus MMMountPathDB::getListBySide(int mediaSideId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereColumnInt, "MediaSideId", mediaSideId);
}

MmStatus MMMountPathDB::getListByStore(int storeId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereByStore, storeId);
}

MmStatus MMMountPathDB::getListForLibrary(int libraryId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(kOrderById, kWhereByLibrary, libraryId);
}

MmStatus MMMountPathDB::getInfoByMasterPoolId(int masterPoolId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(kOrderById, kWhereByMasterPool, masterPoolId);
}

MmStatus MMMountPathDB::getListForDevice(int deviceId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereByDevice, deviceId);
}

MmStatus MMMountPathDB::getListByMountPathName(std::string mountPathName, MMMountPath_t*& list, int& count,
                                               DBtran* tran) {
    // Matches the name on every media side, unlike the by-name getInfo, which also needs the side
    // id.
    MP_LIST(nullptr, kWhereByName, "MountPathName", mountPathName.c_str());
}

MmStatus MMMountPathDB::getListForRevevEzuze(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereMagneticLibraryOfHost, kMagneticLibraryType, hostId);
}

MmStatus MMMountPathDB::getNonDynamicListForRevevEzuze(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    // The dynamic type comes first because the filter excludes it with <> before testing library
    // type and host.
    MP_LIST(nullptr, kWhereNonDynamicMagneticLibraryOfHost, MOUNTPATH_TYPE_DYNAMIC_SAN, kMagneticLibraryType, hostId);
}

MmStatus MMMountPathDB::getMagListForMA(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereMagneticMediaOfHost, kMagneticMediaType, hostId);
}

MmStatus MMMountPathDB::getMagListForLibraryAndHost(int libraryId, int hostId, MMMountPath_t*& list, int& count,
                                                    DBtran* tran) {
    MP_LIST(nullptr, kWhereLibraryAndHost, libraryId, hostId);
}

MmStatus MMMountPathDB::getRegularMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    // Local paths only; shared and dynamic paths of the same host come from the lists below.
    MP_LIST(nullptr, kWhereRegular, MOUNTPATH_TYPE_LOCAL, kMagneticMediaType, hostId);
}

MmStatus MMMountPathDB::getRegularMagneticMPListForAllVMs(int hostId, MMMountPath_t*& list, int& count,
                                                          DBtran* tran) {
    MP_LIST(nullptr, kWhereRegularAllVMs, MOUNTPATH_TYPE_LOCAL, kMagneticMediaType, hostId);
}

MmStatus MMMountPathDB::getSharedMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                                bool includeDynamic) {
    // With includeDynamic the first MP_LIST returns, so the plain shared query is never run.
    if (includeDynamic) {
        MP_LIST(nullptr, kWhereSharedWithDynamic, MOUNTPATH_TYPE_SHARED_4, MOUNTPATH_TYPE_DYNAMIC_SAN,
                MOUNTPATH_TYPE_SHARED_5, MOUNTPATH_TYPE_CLOUD, MOUNTPATH_TYPE_SHARED_6, hostId, kDeviceAccessBit,
                kDeviceAccessBit);
    }
    MP_LIST(nullptr, kWhereShared, MOUNTPATH_TYPE_SHARED_4, MOUNTPATH_TYPE_SHARED_5, MOUNTPATH_TYPE_CLOUD,
            MOUNTPATH_TYPE_SHARED_6, hostId);
}

MmStatus MMMountPathDB::getSharedMagneticMPListForAllVMs(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                                         bool includeDynamic) {
    // With includeDynamic the single-host query of getSharedMagneticMPList is used, so the result
    // covers only hostId's own device controllers.
    if (includeDynamic) return getSharedMagneticMPList(hostId, list, count, tran, true);
    MP_LIST(nullptr, kWhereSharedAllVMs, MOUNTPATH_TYPE_SHARED_4, MOUNTPATH_TYPE_SHARED_5, MOUNTPATH_TYPE_CLOUD,
            MOUNTPATH_TYPE_SHARED_6, hostId);
}

MmStatus MMMountPathDB::getNonCloudSharedMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                                        bool includeDynamic) {
    // Same branching as the shared list: the dynamic variant returns before the plain one.
    if (includeDynamic) {
        MP_LIST(nullptr, kWhereNonCloudSharedWithDynamic, MOUNTPATH_TYPE_SHARED_4, MOUNTPATH_TYPE_DYNAMIC_SAN,
                MOUNTPATH_TYPE_SHARED_5, hostId);
    }
    MP_LIST(nullptr, kWhereNonCloudShared, MOUNTPATH_TYPE_SHARED_4, MOUNTPATH_TYPE_SHARED_5, hostId);
}

MmStatus MMMountPathDB::getCloudMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereCloud, MOUNTPATH_TYPE_CLOUD, hostId);
}

MmStatus MMMountPathDB::getDynamicMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran) {
    MP_LIST(nullptr, kWhereDynamic, MOUNTPATH_TYPE_DYNAMIC_SAN, hostId);
}

MmStatus MMMountPathDB::getMountPathsOfOrNotOfType(int hostId, MountPathType type, bool ofType,
                                                   MMMountPath_t*& list, int& count, DBtran* tran) {
    const int local = MOUNTPATH_TYPE_LOCAL;
    // Four cases: of type local, of another type, not local, and not of another non-local type;
    // each MP_LIST returns, so the tests run in this order.
    if (ofType && type == MOUNTPATH_TYPE_LOCAL) {
        MP_LIST(kOrderById, kWhereLocalOfType, local, kMagneticMediaType, kTarrovinRecordType, hostId);
    }
    // ofType with a non-local type: device-reached paths of exactly that type.
    if (ofType) {
        MP_LIST(kOrderById, kWhereSharedOfType, hostId, static_cast<int>(type), kTarrovinRecordType,
                kMagneticMediaType);
    }
    // Reached only when ofType is false: every device-reached path that is not local.
    if (type == MOUNTPATH_TYPE_LOCAL) {
        MP_LIST(kOrderById, kWhereSharedNotLocal, hostId, local, kTarrovinRecordType, kMagneticMediaType);
    }
    // ofType false and type not local: the host's local paths plus device-reached paths of any
    // third type.
    MP_LIST(kOrderById, kWhereLocalAndOtherShared, local, kMagneticMediaType, kTarrovinRecordType, hostId, hostId,
            local, static_cast<int>(type), kTarrovinRecordType, kMagneticMediaType);
}

#undef MP_LIST

// ---- Counts -------------------------------------------------------------------------------------

namespace {

// The sum of the rows of list reads run one after the other; each list is freed at once. The
// count stays 0 when any read fails.
template <class... Reads>
MmStatus sumOfLists(MMMountPathDB& db, int& count, Reads... reads) {
    // count is cleared first, so a failed read leaves 0, not an earlier value.
    count = 0;
    int sum = 0;
    // Wrapping each lambda in std::function lets reads of different lambda types share one
    // initializer list, which runs them in argument order.
    for (auto& read : {std::function<MmStatus(MMMountPath_t*&, int&)>(reads)...}) {
        MMMountPath_t* list = nullptr;
        int rows = 0;
        const MmStatus answer = read(list, rows);
        // Freed before the status is checked, so a list from a failed read is released as well.
        db.DeleteList(list, __FILE__, __LINE__);
        // The first failure ends the loop; later reads are not run and count stays 0.
        if (answer != 0) return -1;
        sum += rows;
    }
    // Written only after every read succeeded, e.g. reads of 3 and 2 rows give count 5.
    count = sum;
    return 0;
}

}  // namespace

MmStatus MMMountPathDB::getMountPathCountForMA(int hostId, int& count, DBtran* tran) {
    // Local paths plus shared ones without the dynamic variant; e.g. 3 local and 2 shared rows
    // give 5.
    return sumOfLists(
        *this, count,
        [&](MMMountPath_t*& list, int& rows) { return getRegularMagneticMPList(hostId, list, rows, tran); },
        [&](MMMountPath_t*& list, int& rows) { return getSharedMagneticMPList(hostId, list, rows, tran, false); });
}

MmStatus MMMountPathDB::getNonCloudMountPathCountForMA(int hostId, int& count, DBtran* tran) {
    // As the count above, with the cloud type left out of the shared half.
    return sumOfLists(
        *this, count,
        [&](MMMountPath_t*& list, int& rows) { return getRegularMagneticMPList(hostId, list, rows, tran); },
        [&](MMMountPath_t*& list, int& rows) {
            return getNonCloudSharedMagneticMPList(hostId, list, rows, tran, false);
        });
}

MmStatus MMMountPathDB::getMountPathCountForLibrary(int libraryId, int& count, DBtran* tran) {
    // A single read, so count is the number of paths getListForLibrary returns for the library.
    return sumOfLists(*this, count, [&](MMMountPath_t*& list, int& rows) {
        return getListForLibrary(libraryId, list, rows, tran);
    });
}

MmStatus MMMountPathDB::getMountPathCountForMAByType(int hostId, MountPathType type, bool ofType, int& count,
                                                     DBtran* tran) {
    count = 0;
    MMMountPath_t* list = nullptr;
    int rows = 0;
    // On failure count stays 0.
    if (getMountPathsOfOrNotOfType(hostId, type, ofType, list, rows, tran) != 0) return -1;
    // With zero or one row no device look-up is made, so a single non-local path counts 1 even
    // when its device could not be read.
    if (rows <= 1) {
        count = rows;
        DeleteList(list, __FILE__, __LINE__);
        return 0;
    }
    // Shared paths on one storage device count once.
    std::set<int> countedDevices;
    for (int i = 0; i < rows; ++i) {
        // Each local row counts by itself, without a device look-up.
        if (list[i].MountPathTypeId == MOUNTPATH_TYPE_LOCAL) {
            ++count;
            continue;
        }
        // A fresh MMDeviceDB per non-local row, reading outside tran.
        MMDeviceDB devices(*getLogger());
        MMDevice_t device;
        if (devices.getInfoByMountPath(list[i].MountPathId, device, nullptr) != 0) {
            getErrCodeAndString(devices);
            getLogger()->DebugMM(0, 0, "MNTPATH ", -1, -1, "Failed to get device info for mountpath [%d]. Error [%d:%s].",
                                 list[i].MountPathId, getErrorCode(), getLastErrorText());
            // A path whose device can't be read is logged and left uncounted; the loop goes on and
            // the method still returns 0.
            continue;
        }
        // insert reports true only for a device not seen yet; e.g. one local row and shared rows
        // on devices 7, 7 and 9 give 1 + 2 = 3.
        if (countedDevices.insert(device.DeviceId).second) ++count;
    }
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}
