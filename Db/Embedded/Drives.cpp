// The drive procedures.
//
// Mount status values the stand-ins write: 0 not mounted, and 5 for "stuck" (a mount or an
// unmount that will not finish by itself), beside the library's own 1 to 4. "Mounting or
// unmounting" is mount status 2 or 3; a drive's mount has timed out when its LastUseTime lies more
// than its library's MountTimeoutSec seconds back. Each bulk procedure answers one row: rowCount,
// the number of drives changed (the occupied-timed-out one answers a DriveId row per drive).
//
// MMS2SetMountStatusAsStuckForLibraryHost(client): mounting or unmounting drives of the libraries
//   that have a library controller on the client -> stuck.
// MMS2SetMountStatusAsStuckForHost(client): mounting or unmounting drives that have a drive
//   controller on the client -> stuck.
// MMS2SetMountStatusAsStuckForLibraryController(controller): mounting or unmounting drives of the
//   library controller's library -> stuck.
// MMS2SetMountStatusAsStuckForDrvController(controller): the controller's drive, when mounting or
//   unmounting -> stuck.
// MMS2SetAllMountedDrivesAsStuckForLibraryController(controller): drives of the library
//   controller's library with a mount status 1 to 4 -> stuck.
// MMS2SetAllDrivesAsStuckForMountAndUnmount(selector): every mounting or unmounting drive -> stuck.
// MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting(selector): mounting or unmounting
//   drives of stand-alone libraries (type 4) -> 0.
// MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted(selector): mounting or unmounting drives
//   that are not occupied and timed out -> 0.
// MMS2SetAllMountTimedOutOccupiedDrivesAsStuck(selector): mounting or unmounting drives that are
//   occupied and timed out -> stuck; one DriveId row per drive changed, in DriveId order.
//   The selectors (always 2) are not interpreted.
// MMS2GetCacheMountExpiredDriveList(selector): drives holding a cached mount (VolumeId > 0,
//   MountStatus > 0, type not 10001) whose LastUseTime lies more than their library's
//   CacheMountPeriodInSec back, ten columns, in DriveId order.
// MMS2GetStdAlnDrivesToCheck(selector): the drives of stand-alone libraries (type 4) in DriveId
//   order, 17 columns; the element address is the library's BaseAddress + DriveNumber - 1.
// MMS2InstallDriveDBOp(masterPool, driveType): one row (0, 0): the embedded database sets no limit
//   on the drive types of a master pool.
// MMS2SetSoftStateForAllDCPInLib(library, second, flag, 0): soft state flag on every controller of
//   the drives of the library; NumRows = controllers changed. The second input is not interpreted.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::embedded {
namespace {

constexpr std::int64_t kStuckMountStatus = 5;

db::SqlValue driveProcNow() { return static_cast<std::int64_t>(mmdb::nowSeconds()); }

// Sets the mount status of the drives the selection (a WHERE text on MMDrive with ?1 = the input,
// ?2 = now) names, answering one row with the number changed.
db::ProcedureResult setDriveMountStatus(db::ProcedureCall& call, const std::string& where, std::int64_t status) {
    db::ProcedureResult result;
    result.rc = call.exec("UPDATE MMDrive SET MountStatus = ?3 WHERE " + where,
                          {call.input(0), driveProcNow(), db::SqlValue{status}});
    if (result.rc == db::kOk) result.rows.push_back({std::int64_t{call.changes()}});
    return result;
}

constexpr const char* kMountingOrUnmounting = "MountStatus IN (2, 3)";
constexpr const char* kMountTimedOut =
    "(?2 - LastUseTime) > (SELECT L.MountTimeoutSec FROM MMMasterPool AS MP JOIN MMLibrary AS L ON L.LibraryId = "
    "MP.LibraryId WHERE MP.MasterPoolId = MMDrive.MasterPoolId)";

db::ProcedureBody driveMountStatusBody(std::string where, std::int64_t status) {
    return [where = std::move(where), status](db::ProcedureCall& call) { return setDriveMountStatus(call, where, status); };
}

db::ProcedureResult timedOutOccupiedAsStuck(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string where = std::string("DriveOccupied = 1 AND ") + kMountingOrUnmounting + " AND " + kMountTimedOut;
    result.rc = call.query("SELECT DriveId FROM MMDrive WHERE " + where + " ORDER BY DriveId",
                           {call.input(0), driveProcNow()}, result.rows);
    if (result.rc != db::kOk) return result;
    for (const db::ResultRow& row : result.rows) {
        result.rc = call.exec("UPDATE MMDrive SET MountStatus = ?1 WHERE DriveId = ?2",
                              {db::SqlValue{kStuckMountStatus}, row[0]});
        if (result.rc != db::kOk) return result;
    }
    return result;
}

db::ProcedureResult cacheMountExpired(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query(
        "SELECT D.DriveId, D.DriveSoftState, D.DriveEnabled, D.DriveBroken, D.CleaningRequired, D.DriveOccupied, "
        "D.MediaId, D.MasterPoolId, D.VolumeId, D.MountStatus FROM MMDrive AS D JOIN MMMasterPool AS MP ON "
        "MP.MasterPoolId = D.MasterPoolId JOIN MMLibrary AS L ON L.LibraryId = MP.LibraryId WHERE D.VolumeId > 0 AND "
        "D.MountStatus > 0 AND D.DriveTypeId <> 10001 AND (?1 - D.LastUseTime) > L.CacheMountPeriodInSec ORDER BY "
        "D.DriveId",
        {driveProcNow()}, result.rows);
    return result;
}

constexpr const char* kStandAloneDrivesToCheckSql =
    "SELECT D.DriveId, D.DriveName, D.AliasName, D.DriveSoftState, D.DriveEnabled, D.DriveBroken, "
    "D.CleaningRequired, D.DriveOccupied, D.MediaId, D.MasterPoolId, D.SerialNumber, D.DriveTypeId, D.DriveNumber, "
    "D.VolumeId, D.MountStatus, L.BaseAddress + D.DriveNumber - 1, D.Attributes FROM MMDrive AS D JOIN MMMasterPool "
    "AS MP ON MP.MasterPoolId = D.MasterPoolId JOIN MMLibrary AS L ON L.LibraryId = MP.LibraryId WHERE "
    "L.LibraryTypeId = 4 ORDER BY D.DriveId";

db::ProcedureResult softStateForAllControllersInLibrary(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.exec(
        "UPDATE MMDriveController SET DriveControllerSoftState = ?2 WHERE DriveId IN (SELECT D.DriveId FROM MMDrive "
        "AS D JOIN MMMasterPool AS MP ON MP.MasterPoolId = D.MasterPoolId WHERE MP.LibraryId = ?1)",
        {call.input(0), call.input(2)});
    if (result.rc == db::kOk) result.rows.push_back({std::int64_t{call.changes()}});
    return result;
}

void install() {
    const std::string mounting = kMountingOrUnmounting;
    db::registerProcedure(
        "MMS2SetMountStatusAsStuckForLibraryHost",
        driveMountStatusBody(mounting + " AND MasterPoolId IN (SELECT MP.MasterPoolId FROM MMMasterPool AS MP JOIN "
                                        "MMLibraryController AS LC ON LC.LibraryId = MP.LibraryId WHERE LC.ClientId = ?1)",
                             kStuckMountStatus));
    db::registerProcedure(
        "MMS2SetMountStatusAsStuckForHost",
        driveMountStatusBody(mounting + " AND DriveId IN (SELECT DriveId FROM MMDriveController WHERE ClientId = ?1)",
                             kStuckMountStatus));
    const std::string ofLibraryController =
        " AND MasterPoolId IN (SELECT MP.MasterPoolId FROM MMMasterPool AS MP JOIN MMLibraryController AS LC ON "
        "LC.LibraryId = MP.LibraryId WHERE LC.LibraryControllerId = ?1)";
    db::registerProcedure("MMS2SetMountStatusAsStuckForLibraryController",
                          driveMountStatusBody(mounting + ofLibraryController, kStuckMountStatus));
    db::registerProcedure(
        "MMS2SetMountStatusAsStuckForDrvController",
        driveMountStatusBody(mounting + " AND DriveId IN (SELECT DriveId FROM MMDriveController WHERE "
                                        "DriveControllerId = ?1)",
                             kStuckMountStatus));
    db::registerProcedure("MMS2SetAllMountedDrivesAsStuckForLibraryController",
                          driveMountStatusBody("MountStatus BETWEEN 1 AND 4" + ofLibraryController, kStuckMountStatus));
    db::registerProcedure("MMS2SetAllDrivesAsStuckForMountAndUnmount",
                          driveMountStatusBody(mounting, kStuckMountStatus));
    db::registerProcedure(
        "MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting",
        driveMountStatusBody(mounting + " AND MasterPoolId IN (SELECT MP.MasterPoolId FROM MMMasterPool "
                                        "AS MP JOIN MMLibrary AS L ON L.LibraryId = MP.LibraryId WHERE "
                                        "L.LibraryTypeId = 4)",
                             0));
    db::registerProcedure("MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted",
                          driveMountStatusBody("DriveOccupied = 0 AND " + mounting + " AND " + kMountTimedOut,
                                               0));
    db::registerProcedure("MMS2SetAllMountTimedOutOccupiedDrivesAsStuck", timedOutOccupiedAsStuck);
    db::registerProcedure("MMS2GetCacheMountExpiredDriveList", cacheMountExpired);
    db::registerProcedureSql("MMS2GetStdAlnDrivesToCheck", kStandAloneDrivesToCheckSql);
    db::registerProcedureSql("MMS2InstallDriveDBOp", "SELECT 0, 0");
    db::registerProcedure("MMS2SetSoftStateForAllDCPInLib", softStateForAllControllersInLibrary);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
