// The device procedures.
//
// MMS2GetListDeviceControllerByHostAndDeviceId(device, host): the host's controllers of the
// device (every column of MMDeviceController in its order), by controller id; no row when the
// host has none.

#include "Db/Embedded/BuiltIn.h"

namespace mmdb::embedded {
namespace {

void install() {
    db::registerProcedureSql("MMS2GetListDeviceControllerByHostAndDeviceId",
                             "SELECT DeviceControllerId, ClientId, DeviceId, DeviceControllerActive, "
                             "DeviceControllerEnabled, SNRVolumeId, UseCount, UserName, UserPassword, Folder, "
                             "DeviceMounted, DeviceAccessible, VolumeRecoveryStatus, VolumeRecoveryTime, "
                             "VolumeScsiReserved, DeviceAccessType, RMStatus, RMStatusUpdateTime, CredentialAssocId "
                             "FROM MMDeviceController WHERE DeviceId = ?1 AND ClientId = ?2 ORDER BY DeviceControllerId");
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
