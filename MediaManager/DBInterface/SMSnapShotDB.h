#pragma once

// The legacy snapshot records: one row of SMSnapShot per array snapshot, with its engine,
// control host, source client and volume, archive file, job, storage-policy copy and mount.
//
//   SMSnapShotDB snapshots(log);
//   SMSnapShot_t snap;  snap.ArchFileId = afId;  …                // copy and job come from the
//   int id = 0;                                                     // archive file and its policy
//   if (snapshots.addSnapShot(snap, id, tran) != 0) report(snapshots.getErrorCode());
//   snapshots.setMountStatus(id, 1, tran);
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). Only updateSnapShotRow and
// setMountStatus open a transaction of their own. Texts given as null answer 109 and run
// nothing; texts are never cut. Five operations kept for their callers answer 0 and do nothing.

#include "Db/Tbl/SMSnapShot.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

// The length checks of a snapshot record, live or deleted (the two tables share their columns):
// ExternalSnapId, SourceMountPath, SnapMountPath, UniqueIdentifier, ExternalGroup,
// sourceVolumeGUID, SnapDeviceName and MountOptions at most 4,096 characters, ShadowCopyId 160,
// in this order (112 at the first too long). LVMInfo, Partition and ReserveFieldStr are free.
template <class Frame, class Record>
MmStatus checkSnapShotTexts(Frame& frame, const Record& row) {
    constexpr int kText = 4096;
    constexpr int kShadowCopyId = 160;
    const auto tooLong = [&](const auto& field, int limit) { return frame.checkField(field, limit) != 0; };
    if (tooLong(row.ExternalSnapId, kText) || tooLong(row.SourceMountPath, kText) ||
        tooLong(row.SnapMountPath, kText) || tooLong(row.UniqueIdentifier, kText) ||
        tooLong(row.ExternalGroup, kText) || tooLong(row.sourceVolumeGUID, kText) ||
        tooLong(row.SnapDeviceName, kText) || tooLong(row.ShadowCopyId, kShadowCopyId) ||
        tooLong(row.MountOptions, kText))
        return -1;
    return 0;
}

class SMSnapShotDB : public SMRecordDB<SMSnapShot> {
public:
    explicit SMSnapShotDB(MMDebug& logger);
    ~SMSnapShotDB() override;

    // ---- Frame ------------------------------------------------------------------------------------
    // checkSnapShotTexts.
    MmStatus checkValues(const SMSnapShot_t& row);
    // checkValues, then the insert (264, 288); the record gets the stored row with its new id.
    MmStatus addSnapShotRow(SMSnapShot_t& row, DBtran* tran);
    // One integer column (i, b or x; any letter case; else 103) of the snapshot; 0 also when
    // none.
    MmStatus setIntValueForField(int snapShotId, const char* column, int value, DBtran* tran);
    MmStatus setLongLongValueForField(int snapShotId, const char* column, long long value, DBtran* tran);

    // ---- One-row reads (261 when none) ------------------------------------------------------------
    MmStatus getInfo(int snapShotId, SMSnapShot_t& row, DBtran* tran);
    // One snapshot of the archive file; which one the database decides.
    MmStatus getInfoByArchFileId(int archFileId, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoByExternalSnapId(const char* externalSnapId, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoBySourceMountPath(const char* path, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoBySnapMountPath(const char* path, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoByUniqueID(const char* uniqueId, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoBySourceVolumeGUID(const char* guid, SMSnapShot_t& row, DBtran* tran);
    MmStatus getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId, SMSnapShot_t& row, DBtran* tran);
    // CopyId any storage-policy copy whose copy number is the given one, in any policy.
    MmStatus getInfoByAFIdTRIdCopyPrecedence(int archFileId, int tarrovinId, int copyNumber, SMSnapShot_t& row,
                                             DBtran* tran);

    // ---- Lists, by id (free with DeleteList) -------------------------------------------------------
    MmStatus getList(SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapEngineId(int engineId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourceClientId(int clientId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByExternalGroup(const char* group, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByControlHostId(int controlHostId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapShotType(int type, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopy(int copyId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByArchFileId(int archFileId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourcePath(const char* path, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountHostId(int hostId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getSnapShotsForJob(int jobId, SMSnapShot_t*& list, int& count, DBtran* tran);
    void DeleteList(SMSnapShot_t*& list, const char* source, int line);

    // ---- Whole rows --------------------------------------------------------------------------------
    // Completes and inserts the record: CreationTime below 1 becomes now, TarrovinId below 1
    // becomes 2 (both stay in the record whatever the outcome). Unless CopyId and JobId are both
    // above 0, the archive file (ArchFileId) is read outside the caller's transaction (none:
    // 288 and a debug line); CopyId below 1 becomes its storage policy's default snapshot copy
    // (policy not read: the policy read's status, 261, and a debug line), JobId below 1 its
    // job. Nothing is inserted on failure; on success snapShotId receives the new id.
    MmStatus addSnapShot(SMSnapShot_t& row, int& snapShotId, DBtran* tran);
    // Writes every column over the row of its SnapShotId, in the caller's transaction or an own
    // one; an id without a row answers -1 with 289 alone.
    MmStatus updateSnapShotRow(SMSnapShot_t& row, DBtran* tran);
    MmStatus removeSnapShot(int snapShotId, DBtran* tran);  // 0 also when none

    // ---- Mount columns ------------------------------------------------------------------------------
    // MountStatus, then LastMountStatusUpdateTime (now, seconds since 1970), together: in an own
    // transaction without the caller's.
    MmStatus setMountStatus(int snapShotId, int status, DBtran* tran);
    // LogicalUnmountTime from the database's clock; reset writes 0.
    MmStatus setLogicalUnmountTime(int snapShotId, DBtran* tran);
    MmStatus resetLogicalUnmountTime(int snapShotId, DBtran* tran);

    // ---- One-column setters (0 also when the id has no row) ---------------------------------------
    MmStatus setSnapShotEngineId(int snapShotId, int engineId, DBtran* tran);
    MmStatus setSourceClientId(int snapShotId, int clientId, DBtran* tran);
    MmStatus setMountHostId(int snapShotId, int hostId, DBtran* tran);
    MmStatus setCreationTime(int snapShotId, int creationTime, DBtran* tran);
    MmStatus setControlHostId(int snapShotId, int controlHostId, DBtran* tran);
    MmStatus setSnapShotType(int snapShotId, int type, DBtran* tran);
    MmStatus setCopyId(int snapShotId, int copyId, DBtran* tran);
    // Null: 109; longer than 4,096 characters: 112; nothing runs then.
    MmStatus setExternalSnapId(int snapShotId, const char* text, DBtran* tran);
    MmStatus setSourceMountPath(int snapShotId, const char* text, DBtran* tran);
    MmStatus setSnapMountPath(int snapShotId, const char* text, DBtran* tran);
    MmStatus setUniqueIdentifier(int snapShotId, const char* text, DBtran* tran);
    MmStatus setExternalGroup(int snapShotId, const char* text, DBtran* tran);
    MmStatus setSrcVolumeGUID(int snapShotId, const char* text, DBtran* tran);

    // ---- Kept for their callers: each answers 0 at once and touches nothing ------------------------
    MmStatus getSnapShotsForJob(int jobId, int tarrovinId, SMSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getAllSnapShotsForJob(int jobId, int tarrovinId, SMSnapShot_t*& list, bool*& flags, int& count,
                                   DBtran* tran);
    MmStatus pruneSnapArchiveFile(int archFileId, int copyId, bool force, DBtran* tran);
    MmStatus deleteSnapArchiveFile(int archFileId, int copyId, DBtran* tran);
    MmStatus getExpiredSnapshotMounts(SMSnapShot_t*& list, int& count);

private:
    MmStatus readByText(const char* text, SMSnapShot_t& row, DBtran* tran, const char* format);
    MmStatus listByText(const char* text, SMSnapShot_t*& list, int& count, DBtran* tran, const char* format);
    MmStatus setText(int snapShotId, const char* column, const char* text, DBtran* tran);
};
