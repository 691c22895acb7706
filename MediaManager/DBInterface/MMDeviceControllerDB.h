#pragma once

// Device controllers: a host's access to a storage device (table MMDeviceController), read
// through the database's procedures.
//
//   MMDeviceControllerDB controllers(log);
//   MMDeviceController_t row;
//   if (controllers.getInfoByHstAndDeviceId(hostId, deviceId, row, tran) != 0 &&
//       controllers.getErrorCode() == 319) { /* the host has no controller for the device */ }
//
// One object serves one caller at a time.

#include "Db/Tbl/MMDeviceController.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The host has no controller for the device.
inline constexpr int MM_STATUS_NO_DEVICE_CONTROLLER = 319;

class MMDeviceControllerDB : public MMBaseDB {
public:
    explicit MMDeviceControllerDB(MMDebug& logger);
    ~MMDeviceControllerDB() override;

    // The host's controller of the device: 0 with the row; -1 with 319 when the host has none
    // (error flag and text untouched), -1 with 261 (flag set, no text) when the call fails. The
    // row is untouched on failure.
    MmStatus getInfoByHstAndDeviceId(int hostClientId, int deviceId, MMDeviceController_t& row, DBtran* tran);
};
