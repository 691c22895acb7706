// The device procedures. The controller reads answer every column of MMDeviceController in its
// order, ordered by controller id:
//
// MMS2GetDeviceControllerInfoByDevCtrlId(id): the controller with that number.
// MMS2GetListDeviceControllerByHostAndDeviceId(device, host): the host's controllers of the
//   device (device first); no row when the host has none.
// MMS2GetListDeviceControllerByHostAndMediaId(host, media): the host's controllers of the devices
//   behind the mount paths of the media's sides (MMMediaSide → MMMountPath.MediaSideId →
//   MMMountPathToStorageDevice).
// MMS2GetListDeviceControllerByDeviceId(device): every controller of the device.
// MMS2GetListOfAliveDeviceControllerByDeviceId(device): alive = enabled and accessible.
// MMS2GetListOfReadWriteDeviceControllerByDeviceId(device): read-write = access bit 0x2.
// MMS2GetListOfAccessibleDeviceControllersByDeviceId(device): accessible = DeviceAccessible 1.
//
// MMCanAddDeviceController(a, b, c): one row, allowed (r_retCode 0, allowed 1).
// AppUpdateCredentialAssocForEntity(entity, type, assoc): links the association to the entity
//   (and, for a device controller, type 186, writes it into the controller's row) and answers
//   it; -1 when no such association exists.
// MMS2DeleteDeviceControllerByDevCtrlId(id): deletes the controller row; answers 0, 0, "".
// MMS2GetDevicePathsForMountPath(mountPath): one row per controller of the mount path's device,
//   in controller order, with its host's name, display name and service-pack level
//   (APP_ClientServicePack, 0 when the host has no row) and the credential of its association.

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

#define MMDB_DEVICE_CONTROLLER_COLUMNS                                                                              \
    "DC.DeviceControllerId, DC.ClientId, DC.DeviceId, DC.DeviceControllerActive, DC.DeviceControllerEnabled, "      \
    "DC.SNRVolumeId, DC.UseCount, DC.UserName, DC.UserPassword, DC.Folder, DC.DeviceMounted, DC.DeviceAccessible, " \
    "DC.VolumeRecoveryStatus, DC.VolumeRecoveryTime, DC.VolumeScsiReserved, DC.DeviceAccessType, DC.RMStatus, "     \
    "DC.RMStatusUpdateTime, DC.CredentialAssocId "

constexpr int kDevicesEntityTypeController = 186;

db::ProcedureResult devicesUpdateCredentialAssoc(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> found;
    result.rc = call.query("SELECT id FROM APP_CredentialAssoc WHERE id = ?1", {call.input(2)}, found);
    if (result.rc != db::kOk) return result;
    if (found.empty()) {
        result.rows.push_back({std::int64_t{-1}});
        return result;
    }
    result.rc = call.exec("UPDATE APP_CredentialAssoc SET entityId = ?1, entityType = ?2 WHERE id = ?3",
                          {call.input(0), call.input(1), call.input(2)});
    if (result.rc != db::kOk && result.rc != db::kNoData) return result;
    if (db::asInt(call.input(1)) == kDevicesEntityTypeController) {
        result.rc = call.exec("UPDATE MMDeviceController SET CredentialAssocId = ?2 WHERE DeviceControllerId = ?1",
                              {call.input(0), call.input(2)});
        if (result.rc != db::kOk && result.rc != db::kNoData) return result;
    }
    result.rc = db::kOk;
    result.rows.push_back({call.input(2)});
    return result;
}

void install() {
    db::registerProcedureSql("MMS2GetDeviceControllerInfoByDevCtrlId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceControllerId = ?1");
    db::registerProcedureSql("MMS2GetListDeviceControllerByHostAndDeviceId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceId = ?1 AND DC.ClientId = ?2 "
                             "ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql(
        "MMS2GetListDeviceControllerByHostAndMediaId",
        "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
        "FROM MMDeviceController DC WHERE DC.ClientId = ?1 AND DC.DeviceId IN (SELECT MSD.DeviceId "
        "FROM MMMountPathToStorageDevice MSD JOIN MMMountPath MP ON MP.MountPathId = MSD.MountPathId "
        "JOIN MMMediaSide MS ON MS.MediaSideId = MP.MediaSideId WHERE MS.MediaId = ?2) "
        "ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql("MMS2GetListDeviceControllerByDeviceId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceId = ?1 ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql("MMS2GetListOfAliveDeviceControllerByDeviceId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceId = ?1 AND DC.DeviceControllerEnabled = 1 AND "
                             "DC.DeviceAccessible = 1 ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql("MMS2GetListOfReadWriteDeviceControllerByDeviceId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceId = ?1 AND (DC.DeviceAccessType & 2) <> 0 "
                             "ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql("MMS2GetListOfAccessibleDeviceControllersByDeviceId",
                             "SELECT " MMDB_DEVICE_CONTROLLER_COLUMNS
                             "FROM MMDeviceController DC WHERE DC.DeviceId = ?1 AND DC.DeviceAccessible = 1 "
                             "ORDER BY DC.DeviceControllerId");
    db::registerProcedureSql("MMCanAddDeviceController", "SELECT 0, 1");
    db::registerProcedure("AppUpdateCredentialAssocForEntity", devicesUpdateCredentialAssoc);
    db::registerProcedureSql("MMS2DeleteDeviceControllerByDevCtrlId",
                             "DELETE FROM MMDeviceController WHERE DeviceControllerId = ?1; SELECT 0, 0, ''");
    db::registerProcedureSql(
        "MMS2GetDevicePathsForMountPath",
        "SELECT DC.DeviceControllerId, DC.DeviceControllerActive, DC.DeviceControllerEnabled, DC.DeviceAccessible, "
        "DC.ClientId, ISNULL(C.name, ''), DC.Folder, DC.UserName, DC.DeviceAccessType, ISNULL(SP.servicePack, 0), '', "
        "DC.DeviceId, ISNULL(CA.credentialId, 0), '', ISNULL(C.displayName, '') "
        "FROM MMMountPathToStorageDevice MSD JOIN MMDeviceController DC ON DC.DeviceId = MSD.DeviceId "
        "LEFT JOIN APP_Client C ON C.id = DC.ClientId LEFT JOIN APP_ClientServicePack SP ON SP.clientId = DC.ClientId "
        "LEFT JOIN APP_CredentialAssoc CA ON CA.id = DC.CredentialAssocId AND DC.CredentialAssocId <> 0 "
        "WHERE MSD.MountPathId = ?1 AND MSD.DeviceId > 0 ORDER BY DC.DeviceControllerId");
}

#undef MMDB_DEVICE_CONTROLLER_COLUMNS

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
