#pragma once

// Storage devices behind disk mount paths (table MMDevice, one row per device): name, enabled and
// broken state, off-line reason, lifetime counters, DRU membership and flags.
//
//   MMDeviceDB devices(log);
//   MMDevice_t device;
//   if (devices.getInfoByMountPath(mountPathId, device, tran) != 0) report(devices.getErrorCode());
//
// Every operation answers 0, or -1 with the reason in the error state; each takes the caller's
// transaction (may be null). Lists are arrays the caller frees with DeleteList. One object serves
// one caller at a time.

#include "Db/Tbl/MMDevice.h"
#include "Db/Tbl/MMMountPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDeviceDB : public MMBaseDB {
public:
    explicit MMDeviceDB(MMDebug& logger);
    ~MMDeviceDB() override;

    // ---- Wrappers of the generic row operations on MMDevice ------------------------------------
    // WHERE and SET texts are trusted SQL built with the formatter.
    // The first matching row; -1 with 261 when none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDevice_t& row, DBtran* tran);
    // Every matching row; a null order keeps "DeviceId". On failure the list is freed, count 0.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDevice_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success; -1 with 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMDevice_t*& list, const char* file, int line);

    // ---- One device (-1 with 261 when none matches) --------------------------------------------
    MmStatus getInfo(int deviceId, MMDevice_t& row, DBtran* tran);
    // The device a mount path is linked to.
    MmStatus getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran);

    // ---- Reservation by a data mover ---------------------------------------------------------------
    // canReserve: every active reservation of the mount path's media is the host's, and for each
    // either the host's controller of the device holds its volume under SCSI reservation or the
    // job already holds the reservation (false with 457 otherwise). All reads run without a
    // transaction; a failed read answers -1 (the controller's 319 when the host has none).
    MmStatus canDeviceBeReservedByHost(long long jobId, MMMountPath_t mountPath, int hostClientId, bool& canReserve);
};
