// The data-mover procedures and the Unix-time function.
//
// MMForceResetMAInformation(client, value): what still refers to the data mover, as rows
//   (type, id, text): type 1 for each drive pool of the client (by DrivePoolId), then type 2 for
//   each library that has a controller on the client (by LibraryId). The second input is not
//   interpreted.
// MMUpdateRevevEzuzeRoles(client): one row (client, RolesBitMask, 1 when on line else 0) for a
//   host; no row for a client that is none.
// MMGetRevevEzuzeInfo(client, '', 1): one row of 29 columns from the host and its client row:
//   state, attributes, release, libraries with a controller on the host, index-cache texts, host
//   name, description and display name; figures the database does not keep are 0 or empty. No
//   row without a host.
// MMGetHostListForRevevEzuzeAdmin(selector): every host but clients 0 and 1, by client id, in 17
//   columns; o_reserveParam 0. The selector is not interpreted.
// MMScaleOutUpdateHwInformationForNode(2, host, ''): one row (0, an empty hardware-description
//   message) for a host; no row otherwise.
// MMS2GetRevevEzuzeVersion(client): one row (releaseId, 0) for a known client.
// MMS2GetScaleOutStatusForHost(0, mountPath): for a mount path whose library has a distributed-
//   storage pool (the lowest StoragePoolId), one row: the path's first device, the path, the
//   pool's name, dispersal and redundancy factors, and the disks of that device in MMDiskHWInfo,
//   a disk counting as offline when its ErrorCode is not 0. No row otherwise.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Xml/AppMessages.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult forceResetInformation(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query("SELECT 1, DrivePoolId, '' FROM MMDrivePool WHERE ClientId = ? ORDER BY DrivePoolId",
                           {call.input(0)}, result.rows);
    if (result.rc != db::kOk) return result;
    result.rc = call.query(
        "SELECT DISTINCT 2, LibraryId, '' FROM MMLibraryController WHERE ClientId = ? ORDER BY LibraryId",
        {call.input(0)}, result.rows);
    return result;
}

constexpr const char* kUpdateRolesSql =
    "SELECT ClientId, RolesBitMask, CASE WHEN MmHostSoftState = 1 AND MmHostEnabled = 1 THEN 1 ELSE 0 END "
    "FROM MMHost WHERE ClientId = ?1";

constexpr const char* kRevevEzuzeInfoSql =
    "SELECT H.ClientId, H.MmHostType, H.MmHostSoftState, H.MmHostEnabled, H.OfflineReason, H.Attribute, "
    "C.releaseId, (SELECT COUNT(DISTINCT LC.LibraryId) FROM MMLibraryController AS LC WHERE LC.ClientId = "
    "H.ClientId), 0, H.IndexCachePathName, H.IndexCacheUser, H.IndexCachePassword, H.IsIndexShared, 0, "
    "H.MaxReservations, C.net_hostname, '', H.Descript, '', C.displayName, '', 0, 0, 0, 0, 0, 0, 0, 0 "
    "FROM MMHost AS H JOIN APP_Client AS C ON C.id = H.ClientId WHERE H.ClientId = ?1";

constexpr const char* kHostListForAdminSql =
    "SELECT ClientId, MmHostType, MmHostSoftState, MmHostEnabled, OfflineReason, OfflineTimeStamp, PatchLevel, "
    "IndexCacheUser, IndexCachePassword, IndexCachePathName, IsIndexShared, Attribute, ScanIntervalInSec, "
    "MaxReservations, RMStatus, RMStatusUpdateTime, 0 FROM MMHost WHERE ClientId > 1 ORDER BY ClientId";

db::ProcedureResult scaleOutHardware(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> host;
    result.rc = call.query("SELECT ClientId FROM MMHost WHERE ClientId = ?", {call.input(1)}, host);
    if (result.rc != db::kOk || host.empty()) return result;
    MediaManager::WSPlatformHwInfo empty;
    std::string xml;
    if (empty.serialize(xml, false) != 0) {
        result.rc = db::kStandInFailed;
        result.error = "MMScaleOutUpdateHwInformationForNode: the hardware description could not be written";
        return result;
    }
    result.rows.push_back({std::int64_t{0}, xml});
    return result;
}

db::ProcedureResult revevEzuzeVersion(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query("SELECT releaseId, 0 FROM APP_Client WHERE id = ?", {call.input(0)}, result.rows);
    return result;
}

constexpr const char* kScaleOutStatusSql =
    "SELECT D.DeviceId, MP.MountPathId, SP.StoragePoolName, SP.DisperseFactor, SP.RedundancyFactor, "
    "(SELECT COUNT(*) FROM MMDiskHWInfo AS DH WHERE DH.deviceId = D.DeviceId), "
    "(SELECT COUNT(*) FROM MMDiskHWInfo AS DH WHERE DH.deviceId = D.DeviceId AND DH.ErrorCode <> 0) "
    "FROM MMMountPath AS MP "
    "JOIN MMSDSStoragePool AS SP ON SP.StoragePoolId = (SELECT MIN(P.StoragePoolId) FROM MMSDSStoragePool AS P "
    "WHERE P.LibraryId = MP.LibraryId) "
    "JOIN MMMountPathToStorageDevice AS D ON D.DeviceId = (SELECT MIN(X.DeviceId) FROM "
    "MMMountPathToStorageDevice AS X WHERE X.MountPathId = MP.MountPathId) "
    "WHERE MP.MountPathId = ?2";

void install() {
    db::registerProcedure("MMForceResetMAInformation", forceResetInformation);
    db::registerProcedureSql("MMUpdateRevevEzuzeRoles", kUpdateRolesSql);
    db::registerProcedureSql("MMGetRevevEzuzeInfo", kRevevEzuzeInfoSql);
    db::registerProcedureSql("MMGetHostListForRevevEzuzeAdmin", kHostListForAdminSql);
    db::registerProcedure("MMScaleOutUpdateHwInformationForNode", scaleOutHardware);
    db::registerProcedure("MMS2GetRevevEzuzeVersion", revevEzuzeVersion);
    db::registerProcedureSql("MMS2GetScaleOutStatusForHost", kScaleOutStatusSql);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
