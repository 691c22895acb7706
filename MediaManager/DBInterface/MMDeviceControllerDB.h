#pragma once

// Device controllers: one row of table MMDeviceController per path by which a data-mover host
// reaches a storage device (mount state, accessibility, SCSI reservation).
//
//   MMDeviceControllerDB controllers(log);
//   MMDeviceController_t mounted;
//   if (controllers.getMountedAndScsiReservedForDevice(deviceId, mounted, tran) == 0) use(mounted.ClientId);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMDeviceController.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDeviceControllerDB : public MMBaseDB {
public:
    explicit MMDeviceControllerDB(MMDebug& logger);
    ~MMDeviceControllerDB() override;

    // The accessible controller that has the device mounted (DeviceMounted 2) and holds its SCSI
    // reservation: 0 with the row; -1 with 261 when there is none or the read fails.
    MmStatus getMountedAndScsiReservedForDevice(int deviceId, MMDeviceController_t& row, DBtran* tran);

    // One-row read; returnCode receives the table layer's code (100 when no row matched).
    MmStatus getRowForQuery(char* where, MMDeviceController_t& row, int& returnCode, DBtran* tran);
};
