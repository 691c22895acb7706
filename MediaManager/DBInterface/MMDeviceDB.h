#pragma once

// Storage devices: one row of table MMDevice per disk or volume that mount paths of disk
// libraries live on.
//
//   MMDeviceDB devices(log);
//   MMDevice_t device;
//   if (devices.getInfoByMountPath(mountPathId, device, tran) == 0) use(device.DeviceId);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMDevice.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDeviceDB : public MMBaseDB {
public:
    explicit MMDeviceDB(MMDebug& logger);
    ~MMDeviceDB() override;

    // The device linked to the mount path: 0 with the row; -1 with 261 when none or the read
    // fails, the row untouched.
    MmStatus getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDevice_t& row, DBtran* tran);
};
