#pragma once

// Snapshot volumes (table SMVolume, one row per source volume that a snapshot job protects),
// their deleted copies (SMVolumeDeleted, read only) and their mounts (SMMountVolume).
//
//   SMVolumeDB volumes(log);
//   SMVolume_t row;  row.SourceClientId = 2;  row.JobId = 41;  row.ArchFileId = 7;
//   std::snprintf(row.SourcePath, sizeof row.SourcePath, "%s", "/data");
//   int id = 0;
//   if (volumes.addVolume(row, id, tran) != 0) report(volumes.getErrorCode());
//   volumes.setMountStatus(id, 59, nullptr);             // its own transaction
//
// The row operations, their answers and what a missing row means are the catalogue frame's
// (SMCatalogueDB.h). A value check that fails sets its own status (60218 and siblings) and logs
// its message at level 3 under "SMVolumeDB::checkValues"; nothing is written then.

#include "Db/Tbl/SMMountVolume.h"
#include "Db/Tbl/SMVolume.h"
#include "HistoryDB/Tbl/SMVolumeDeleted.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

// Status codes of the volume catalogue.
enum SMVolumeStatus : int {
    SM_STATUS_SOURCE_CLIENT_NOT_SET = 60218,
    SM_STATUS_TARROVIN_INVALID = 60219,
    SM_STATUS_JOB_NOT_SET = 60220,
    SM_STATUS_ARCH_FILE_NOT_SET = 60221,
    SM_STATUS_SOURCE_PATH_NOT_SET = 60223,
    SM_STATUS_SOURCE_PATH_TOO_LONG = 60232,
    SM_STATUS_VOLUME_INVALID = 60237,
    SM_STATUS_NO_VALID_VOLUMES = 60308,
    SM_STATUS_VOLUME_SIZE_UNREADABLE = 60309,
};

// Mount status of a mounted copy.
inline constexpr int kSMMountStatusMounted = 59;

class SMVolumeDB;
struct SMVolumeDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMVolume;
    static constexpr const char* contextName = "SMVolumeDB";
    static constexpr const char* keyWhere = "SMVolumeId = %d";
    static constexpr auto key = &SMVolume_t::SMVolumeId;
    static constexpr bool checkStringTakesStatus = true;
    static constexpr bool ownValueCheck = true;
};

class SMVolumeDB : public SMCatalogueDB<SMVolumeDB, SMVolumeDBTraits> {
public:
    explicit SMVolumeDB(MMDebug& logger);
    ~SMVolumeDB() override;

    using SMCatalogueDB::DeleteList;
    // Frees a list of getMountVolumeList.
    void DeleteList(SMMountVolume_t*& list, const char* file, int line);

    // ---- Volumes: reads (getInfo and getList are the frame's) --------------------------------
    // The first volume of the archive file, installation domain and copy: 0, or -1 with 261.
    MmStatus getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId, SMVolume_t& row, DBtran* tran);
    // As above, the copy named by its precedence number in its storage policy.
    MmStatus getInfoByAFIdTRIdCopyPrecedence(int archFileId, int tarrovinId, int copyPrecedence, SMVolume_t& row,
                                             DBtran* tran);
    // The deleted copy of a volume. The record is reset first and stays all zero on failure (261).
    MmStatus getDeletedInfo(int smVolumeId, SMVolumeDeleted_t& row, DBtran* tran);

    // Lists in SMVolumeId order, freed with DeleteList.
    MmStatus getListByJobId(int jobId, SMVolume_t*& list, int& count, DBtran* tran);
    // At most one volume: the first whose archive file matches.
    MmStatus getListByArchFileId(int archFileId, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourceClientId(int clientId, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountHostId(int hostId, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountStatus(int mountStatus, SMVolume_t*& list, int& count, DBtran* tran);

    // Lists by a path, device or GUID given as one SQL string literal ('text', N'text', quotes
    // doubled inside, blanks around). The literal's value is matched as data. A null text
    // answers -1 with 109, anything but one literal -1 with 103; both before any statement,
    // with the caller's list and count left as they were.
    MmStatus getListBySourcePath(const char* path, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountPath(const char* path, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourceDevice(const char* device, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountDevice(const char* device, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountGUID(const char* guid, SMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourceGUID(const char* guid, SMVolume_t*& list, int& count, DBtran* tran);

    // ---- Volumes: writes ----------------------------------------------------------------------
    // Fills CreationTime (when 0 or below) and, for a mount status above 0,
    // MountStatusUpdateTime (when 0 or below) with the current time, then checks and inserts.
    // 0 with the new id in the record and in newId; -1 with newId untouched (the default times
    // stay in the record).
    MmStatus addVolume(SMVolume_t& row, int& newId, DBtran* tran);
    // The frame's insert: value check, then insert; the record receives the new id.
    MmStatus addVolumeRow(SMVolume_t& row, DBtran* tran);
    // Checks, rewrites the row of the record's SMVolumeId and reads it back into the record.
    // A failed update (no such row included) answers -1 with 289 alone and a log line.
    MmStatus updateVolume(SMVolume_t& row, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteVolume(int smVolumeId, DBtran* tran);
    // Deletes every volume that no volume-snap map names.
    MmStatus cleanVolume(DBtran* tran);

    // Field setters. Without a caller's transaction each runs in one of its own (committed, or
    // rolled back on any failure: 290 start, 254 commit); a missing volume answers 0.
    MmStatus increaseRetryCount(int smVolumeId, DBtran* tran);
    MmStatus setRetryCount(int smVolumeId, int count, DBtran* tran);
    MmStatus setPruneFlags(int smVolumeId, int flags, DBtran* tran);
    MmStatus setMountHostId(int smVolumeId, int hostId, DBtran* tran);
    // The status, then MountStatusUpdateTime := now (only when the status was written).
    MmStatus setMountStatus(int smVolumeId, int status, DBtran* tran);
    // LogicalUnmountTime := the database's current UTC time in seconds since 1970.
    MmStatus setLogicalUnmountTime(int smVolumeId, DBtran* tran);
    MmStatus resetLogicalUnmountTime(int smVolumeId, DBtran* tran);

    // Rules in order: SourceClientId at least 1 (60218), JobId not 0 (60220), ArchFileId not 0
    // (60221), SourcePath not empty (60223) and at most 4,096 bytes (60232, no message).
    MmStatus checkValues(const SMVolume_t& row);

    // ---- Mounts -------------------------------------------------------------------------------
    MmStatus getMountVolumeInfo(int id, SMMountVolume_t& row, DBtran* tran);
    MmStatus getMountVolumeInfo(int mountJobId, int smVolumeId, SMMountVolume_t& row, DBtran* tran);
    // The mounts of a job in Id order, freed with DeleteList.
    MmStatus getMountVolumeList(int mountJobId, SMMountVolume_t*& list, int& count, DBtran* tran);
    // Checks, then inserts; the record receives the new Id.
    MmStatus addMountVolume(SMMountVolume_t& row, DBtran* tran);
    // Checks and rewrites the row of the record's Id; a failure (no row included) answers -1
    // with 289 alone and a log line. Nothing is read back.
    MmStatus updateMountVolume(SMMountVolume_t& row, DBtran* tran);
    // Deletes; no row is success. Only SMMountVolume rows go.
    MmStatus deleteMountVolume(int mountJobId, int smVolumeId, DBtran* tran);
    MmStatus deleteMountVolumes(int mountJobId, DBtran* tran);
    MmStatus deleteBySMMountVolumeId(int id, DBtran* tran);
    // Rules in order: SMVolumeId at least 1 (60237), TarrovinId not 0 (60219).
    MmStatus checkValues(const SMMountVolume_t& row);

    // The mount (status 59, on the host) whose Id a reservation of the volume by the job with
    // exactly resourceFlags names; with mountFlags above 0 it must also carry one of those
    // flags. returnCode receives the layer's code (0, 100 none, else an error); a miss answers
    // -1 with 261 and leaves the record.
    MmStatus getMountedVolumeInfo(int smVolumeId, int jobId, int mountHostId, int resourceFlags, int mountFlags,
                                  SMMountVolume_t& row, int& returnCode, DBtran* tran);

    // Adds up, over the job's volumes whose archive file is a valid one of the job, the two
    // numbers "used|total" of each volume's size metadata (type 47). 0 with the sums;
    // -1 with 60308 when the volumes cannot be read or there are none, 60309 when a volume's
    // size metadata is missing or has no bar. The sums keep what was added before a failure.
    MmStatus getHostVolumeSizeDetails(long long jobId, int unused, unsigned long long& usedBytes,
                                      unsigned long long& totalBytes, DBtran* tran);

private:
    MmStatus listByLiteral(const char* whereFormat, const char* literal, SMVolume_t*& list, int& count,
                           DBtran* tran);
};
