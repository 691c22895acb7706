#pragma once

// The physical disks that hosts lend to scale-out storage pools: the rows of MMDiskHWInfo, one
// per disk (host, device, OS path, geometry, brick and configuration state), and the client
// group of a client that is marked as a storage-pool group.
//
//   MMDiskHWInfoDB disks(log);
//   disks.addDiskHWInfo(disk, tran);                       // once per host and path
//   disks.updateDiskHWInfo(disk, 0x2 | 0x10, tran);        // hostId and flags only
//   bool inGluster = false;
//   disks.isHostPartOfGluster(hostId, inGluster, tran);
//
// Reads answer 261 when nothing matches (the caller's record untouched); lists null and 0 (283,
// 262, 259, 105), in diskId order, freed with DeleteList. No operation opens a transaction.
// Paths and texts are data in every statement: quotes are doubled and '%' is a character.

#include <string>

#include "Db/Tbl/APP_ClientGroup.h"
#include "Db/Tbl/MMDiskHWInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Bits of the update mask of updateDiskHWInfo, in the order their assignments are written.
enum MMDiskHWInfoField : unsigned long long {
    DISKHW_SERIAL_NUM = 0x1,
    DISKHW_HOST_ID = 0x2,
    DISKHW_BLOCK_SIZE = 0x4,
    DISKHW_NUM_BLOCKS = 0x8,
    DISKHW_FLAGS = 0x10,
    DISKHW_DEVICE_LOCATION = 0x20,
    DISKHW_DEVICE_OS_PATH = 0x40,
    DISKHW_CAPACITY_MB = 0x80,
    DISKHW_ERROR_CODE = 0x100,
    DISKHW_PROPERTIES = 0x200,
    DISKHW_DEVICE_ID = 0x400,
    DISKHW_BLOCK_NUMBER = 0x800,
};

class MMDiskHWInfoDB : public MMBaseDB {
public:
    explicit MMDiskHWInfoDB(MMDebug& logger);
    ~MMDiskHWInfoDB() override;

    // ---- Writing -----------------------------------------------------------------------------------
    // Inserts the disk unless its host already has a disk at that path (0 and a debug line,
    // nothing changed). Any failed look-up leads to the insert: 264 or 288 when it fails. The
    // stored row, with its diskId, is copied back.
    MmStatus addDiskHWInfo(MMDiskHWInfo_t& disk, DBtran* tran);
    // Writes the masked columns (MMDiskHWInfoField) of the disk with the row's diskId, texts whole
    // (a null Properties as the empty text). A mask without any of the twelve bits runs nothing;
    // no such disk answers 0; a failure 289 with an error line.
    MmStatus updateDiskHWInfo(MMDiskHWInfo_t& disk, unsigned long long mask, DBtran* tran);
    // 0 also when nothing matched (the error state then holds 287).
    MmStatus deleteDiskHWInfo(int diskId, DBtran* tran);
    MmStatus deleteDiskHWInfoByDeviceAndHost(int deviceId, int hostId, DBtran* tran);
    // 0 only when rows were deleted: no row answers -1, as any failure; the error state is not set.
    MmStatus deleteDiskHwInfoByDeviceId(int deviceId, DBtran* tran);

    // ---- Reading -----------------------------------------------------------------------------------
    MmStatus getInfoByDiskId(int diskId, MMDiskHWInfo_t& disk, DBtran* tran);
    // A null path answers 103 and runs nothing.
    MmStatus getInfoByHostAndDiskPath(int hostId, const char* path, MMDiskHWInfo_t& disk, DBtran* tran);
    MmStatus getInfoByHostAndDevice(int hostId, int deviceId, MMDiskHWInfo_t& disk, DBtran* tran);
    MmStatus getListByHostId(int hostId, MMDiskHWInfo_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostAndDevice(int hostId, int deviceId, MMDiskHWInfo_t*& list, int& count, DBtran* tran);
    MmStatus getListByDeviceId(int deviceId, MMDiskHWInfo_t*& list, int& count, DBtran* tran);
    // The host's disks not yet configured into the GlusterFS storage (flags bit 0x1 clear).
    MmStatus getDisksToConfigureForHost(int hostId, MMDiskHWInfo_t*& list, int& count, DBtran* tran);

    // Whether a disk of the host (and device) is configured (flags bit 0x1). 0 with the answer
    // when the rows end; -1 with 259 when a fetch fails.
    MmStatus isHostPartOfGluster(int hostId, int deviceId, bool& partOfGluster, DBtran* tran);
    MmStatus isHostPartOfGluster(int hostId, bool& partOfGluster, DBtran* tran);
    // Whether the host has a brick (usage type 2) at the path: 0 with true and the row copied, or
    // 0 with false and the record untouched; -1 (no status set) when the read fails.
    MmStatus isBrickExistForHost(int hostId, std::string path, bool& exists, MMDiskHWInfo_t& disk, DBtran* tran);

    // The client group of the client that carries the enabled advanced setting "StoragePool" =
    // true. The second argument takes no part. 261, with the text "The APP_Client may not be
    // installed?" when no group qualifies.
    MmStatus getClientGroupInfo(int clientId, int unused, APP_ClientGroup_t& group, DBtran* tran);

    // ---- Wrappers of the generic row operations ------------------------------------------------------
    MmStatus getRowForQuery(char* where, MMDiskHWInfo_t& disk, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMDiskHWInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Trusted WHERE and SET texts; a null WHERE updates every row.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMDiskHWInfo_t*& list, const char* file, int line);
};
