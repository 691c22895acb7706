#pragma once

// The links of disk mount paths to what holds them (table MMMountPathToStorageDevice, one row per
// mount path): a storage device (CenteraId 0) or a Centera cluster (DeviceId 0).
//
//   MMMountPathToStorageDeviceDB links(log);
//   if (links.addMountPathToDevice(mountPathId, deviceId, tran) != 0) report(links.getErrorCode());
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null); none opens one of its own. Lists come in ascending MountPathId and
// are freed with DeleteList. One object serves one caller at a time.

#include "Db/Tbl/MMMountPathToStorageDevice.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMountPathToStorageDeviceDB : public MMBaseDB {
public:
    explicit MMMountPathToStorageDeviceDB(MMDebug& logger);
    ~MMMountPathToStorageDeviceDB() override;

    // Inserts the row (copied back on success); -1 with 264 when the path has a link already,
    // 288 for another failure.
    MmStatus addMountPathToStorageDevice(MMMountPathToStorageDevice_t& row, DBtran* tran);
    MmStatus addMountPathToCentera(int mountPathId, int centeraId, DBtran* tran);
    MmStatus addMountPathToDevice(int mountPathId, int deviceId, DBtran* tran);
    // Deletes the path's link; a path without one is success. -1 with 287 when the delete fails.
    MmStatus deleteMountPathToStorageDevice(int mountPathId, DBtran* tran);

    // The path's link; -1 with 261 when it has none or the read fails.
    MmStatus getInfoByMountPath(int mountPathId, MMMountPathToStorageDevice_t& row, DBtran* tran);
    // Links of a Centera cluster or of a device (null and 0 when none).
    MmStatus getListByCenteraId(int centeraId, MMMountPathToStorageDevice_t*& list, int& count, DBtran* tran);
    MmStatus getListByDeviceId(int deviceId, MMMountPathToStorageDevice_t*& list, int& count, DBtran* tran);

    // ---- Wrappers of the generic row operations (trusted WHERE texts) ---------------------------
    MmStatus getRowForQuery(char* where, MMMountPathToStorageDevice_t& row, DBtran* tran);
    // A null order keeps "MountPathId". On failure the list is freed and the count is 0.
    MmStatus GetListForQuery(char* where, char* orderBy, MMMountPathToStorageDevice_t*& list, int& count,
                             DBtran* tran, const char* file, int line);
    void DeleteList(MMMountPathToStorageDevice_t*& list, const char* file, int line);
};
