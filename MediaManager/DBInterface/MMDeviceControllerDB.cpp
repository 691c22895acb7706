#include "MediaManager/DBInterface/MMDeviceControllerDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDeviceControllerDB::MMDeviceControllerDB(MMDebug& logger) { initBase(logger, "MMDeviceControllerDB"); }

MMDeviceControllerDB::~MMDeviceControllerDB() = default;

MmStatus MMDeviceControllerDB::getMountedAndScsiReservedForDevice(int deviceId, MMDeviceController_t& row,
                                                                  DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "DeviceId = %d AND VolumeScsiReserved = 1 AND DeviceAccessible = 1 AND DeviceMounted = %d",
                      deviceId, 2);
    int returnCode = 0;
    return getRowForQuery(where, row, returnCode, tran);
}

MmStatus MMDeviceControllerDB::getRowForQuery(char* where, MMDeviceController_t& row, int& returnCode, DBtran* tran) {
    return rowForQuery<MMDeviceController>(where, row, tran, &returnCode);
}
