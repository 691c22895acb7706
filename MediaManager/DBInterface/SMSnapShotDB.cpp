/*
 * Implements the legacy snapshot records on the SMRecordDB frame, keyed by SnapShotId. Reads and
 * lists turn their key into a where clause for readWhere or listWhere; text keys first pass
 * refuseNull. One-column setters go through setColumn or executeUpdateQuery. addSnapShot fills
 * defaults, reads the archive file and its storage policy through ArchFile and MMMiscDB when
 * needed, then inserts through addSnapShotRow, so the text-length check comes before the insert.
 * setMountStatus joins two setters in one transaction; the trailing methods are no-ops kept for
 * callers.
 */
#include "MediaManager/DBInterface/SMSnapShotDB.h"

#include "Db/Tbl/ArchFile.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Applied by setText to every text column it writes.
constexpr int kTextLimit = 4096;
// TarrovinId that addSnapShot stores when the record's value is below 1.
constexpr int kOwnTarrovin = 2;
// Key column handed to setColumn by both numeric setters.
constexpr const char* kSnapShotKey = "SnapShotId";
constexpr const char* kWhereSnapShot = "SnapShotId = %d";
// Source label on addSnapShot's debug lines.
constexpr const char* kAddLabel = "SMSnapShotDB::addSnapShot";

}  // namespace

SMSnapShotDB::SMSnapShotDB(MMDebug& logger) : SMRecordDB(logger, "SMSnapShotDB") {}

SMSnapShotDB::~SMSnapShotDB() = default;

// ---- Frame ----------------------------------------------------------------------------------------

MmStatus SMSnapShotDB::checkValues(const SMSnapShot_t& row) { return checkSnapShotTexts(*this, row); }

MmStatus SMSnapShotDB::addSnapShotRow(SMSnapShot_t& row, DBtran* tran) {
    // The check's own status, such as 112, stays as the error; no insert is attempted.
    if (checkValues(row) != 0) return -1;
    return insertChecked(row, tran);
}

MmStatus SMSnapShotDB::setIntValueForField(int snapShotId, const char* column, int value, DBtran* tran) {
    // Both widths go through setColumn on the SnapShotId column.
    return setColumn(kSnapShotKey, snapShotId, column, value, tran);
}

MmStatus SMSnapShotDB::setLongLongValueForField(int snapShotId, const char* column, long long value, DBtran* tran) {
    return setColumn(kSnapShotKey, snapShotId, column, value, tran);
}

// ---- One-row reads ------------------------------------------------------------------------------------

MmStatus SMSnapShotDB::readByText(const char* text, SMSnapShot_t& row, DBtran* tran, const char* format) {
    // A null text stops here with its status set, so no statement runs; otherwise the text is
    // placed inside the caller's quoted format.
    if (refuseNull(text)) return -1;
    return readWhere(*this, row, tran, format, text);
}

MmStatus SMSnapShotDB::getInfo(int snapShotId, SMSnapShot_t& row, DBtran* tran) {
    return readWhere(*this, row, tran, kWhereSnapShot, snapShotId);
}

MmStatus SMSnapShotDB::getInfoByArchFileId(int archFileId, SMSnapShot_t& row, DBtran* tran) {
    // The subquery's top 1 has no order, so any one snapshot of the archive file may be chosen; no
    // snapshot leaves the subquery empty and the read answers 261.
    return readWhere(*this, row, tran, "SnapShotId = (select top 1 SnapShotId from smsnapshot where archFileId = %d)",
                     archFileId);
}

MmStatus SMSnapShotDB::getInfoByExternalSnapId(const char* externalSnapId, SMSnapShot_t& row, DBtran* tran) {
    return readByText(externalSnapId, row, tran, "ExternalSnapId = '%s'");
}

MmStatus SMSnapShotDB::getInfoBySourceMountPath(const char* path, SMSnapShot_t& row, DBtran* tran) {
    return readByText(path, row, tran, "SourceMountPath = '%s'");
}

MmStatus SMSnapShotDB::getInfoBySnapMountPath(const char* path, SMSnapShot_t& row, DBtran* tran) {
    return readByText(path, row, tran, "SnapMountPath = '%s'");
}

MmStatus SMSnapShotDB::getInfoByUniqueID(const char* uniqueId, SMSnapShot_t& row, DBtran* tran) {
    return readByText(uniqueId, row, tran, "UniqueIdentifier = '%s'");
}

MmStatus SMSnapShotDB::getInfoBySourceVolumeGUID(const char* guid, SMSnapShot_t& row, DBtran* tran) {
    return readByText(guid, row, tran, "sourceVolumeGUID = '%s'");
}

MmStatus SMSnapShotDB::getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId, SMSnapShot_t& row,
                                               DBtran* tran) {
    return readWhere(*this, row, tran, "ArchFileId = %d AND TarrovinId = %d AND CopyId = %d", archFileId, tarrovinId,
                     copyId);
}

MmStatus SMSnapShotDB::getInfoByAFIdTRIdCopyPrecedence(int archFileId, int tarrovinId, int copyNumber,
                                                       SMSnapShot_t& row, DBtran* tran) {
    // The copy ids are read from archgroupcopy with readuncommitted, so that subquery can see
    // uncommitted copy rows.
    return readWhere(*this, row, tran,
                     "ArchFileId = %d AND TarrovinId = %d AND CopyId in (select id from archgroupcopy with "
                     "(readuncommitted) where copy = %d)",
                     archFileId, tarrovinId, copyNumber);
}

// ---- Lists ----------------------------------------------------------------------------------------

MmStatus SMSnapShotDB::listByText(const char* text, SMSnapShot_t*& list, int& count, DBtran* tran,
                                  const char* format) {
    if (refuseNull(text)) return -1;
    return listWhere(*this, list, count, tran, format, text);
}

MmStatus SMSnapShotDB::getList(SMSnapShot_t*& list, int& count, DBtran* tran) {
    // A null where clause lists every snapshot.
    return listWhere(*this, list, count, tran, nullptr);
}

MmStatus SMSnapShotDB::getListBySnapEngineId(int engineId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "SnapShotEngineId = %d", engineId);
}

MmStatus SMSnapShotDB::getListBySourceClientId(int clientId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "SourceClientId = %d", clientId);
}

MmStatus SMSnapShotDB::getListByExternalGroup(const char* group, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listByText(group, list, count, tran, "ExternalGroup = '%s'");
}

MmStatus SMSnapShotDB::getListByControlHostId(int controlHostId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "ControlHostId = %d", controlHostId);
}

MmStatus SMSnapShotDB::getListBySnapShotType(int type, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "SnapShotType = %d", type);
}

MmStatus SMSnapShotDB::getListByCopy(int copyId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "CopyId = %d", copyId);
}

MmStatus SMSnapShotDB::getListByArchFileId(int archFileId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "ArchFileId = %d", archFileId);
}

MmStatus SMSnapShotDB::getListBySourcePath(const char* path, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listByText(path, list, count, tran, "SourceMountPath = '%s'");
}

MmStatus SMSnapShotDB::getListByMountHostId(int hostId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "MountHostId = %d", hostId);
}

MmStatus SMSnapShotDB::getSnapShotsForJob(int jobId, SMSnapShot_t*& list, int& count, DBtran* tran) {
    return listWhere(*this, list, count, tran, "jobId = %d", jobId);
}

// The caller's source and line are ignored; the free is logged with this file and line.
void SMSnapShotDB::DeleteList(SMSnapShot_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }

// ---- Whole rows -----------------------------------------------------------------------------------

MmStatus SMSnapShotDB::addSnapShot(SMSnapShot_t& row, int& snapShotId, DBtran* tran) {
    // Any positive CreationTime is kept; 0 or a negative value becomes the current time in
    // seconds.
    if (row.CreationTime < 1) row.CreationTime = static_cast<long long>(mmdb::nowSeconds());
    if (row.TarrovinId < 1) row.TarrovinId = kOwnTarrovin;

    // The file is read when either value is missing. Example: CopyId 5 and JobId 0 still read it
    // to take the job, but keep CopyId 5 and skip the policy.
    if (row.CopyId <= 0 || row.JobId <= 0) {
        // The archive file and its policy are read outside the caller's transaction (a read
        // without one still sees what this thread's open transaction wrote).
        ArchFile archFile(nullptr);
        archFile.setIsolationType(4);
        archFile.setWhere("id = %d", row.ArchFileId);
        const int code = getOneRow(archFile, false, -1, 0);
        // The error is set as an insert failure and flagged here; the archive-file read's own text
        // only reaches the debug line.
        if (code != 0) {
            getLogger()->Debug(kAddLabel, "Unable to get archFile row for given AFId [%d], due to err [%s].",
                               row.ArchFileId, archFile.getErrorStr(code));
            setErrorCode(MM_STATUS_INSERT_FAILED);
            setErrorFlag(true);
            return -1;
        }
        // Points into archFile's buffer, so it is used only inside this block, while archFile
        // lives.
        const ArchFile_t& file = *archFile.getDataPtr();
        if (row.CopyId < 1) {
            // Shares this object's logger; getErrCodeAndString copies its status and text here, so
            // the debug line prints the policy read's error.
            MMMiscDB misc(*getLogger());
            ArchGroup_t policy;
            // The policy is read without the caller's transaction.
            if (misc.getSPInfo(file.archGroupId, policy, nullptr) != 0) {
                getErrCodeAndString(misc);
                getLogger()->Debug(kAddLabel, "Unable to get archGroup row for given SPId [%d], due to err [%s].",
                                   file.archGroupId, getLastErrorText());
                return -1;
            }
            row.CopyId = policy.defaultSnapCopy;
        }
        // The job comes from the archive file whatever the policy step did.
        if (row.JobId < 1) row.JobId = file.jobId;
    }
    if (addSnapShotRow(row, tran) != 0) return -1;
    // Written only after a successful insert, which leaves the new id in row.SnapShotId.
    snapShotId = row.SnapShotId;
    return 0;
}

MmStatus SMSnapShotDB::updateSnapShotRow(SMSnapShot_t& row, DBtran* tran) { return replaceRow(row, tran); }

MmStatus SMSnapShotDB::removeSnapShot(int snapShotId, DBtran* tran) {
    return deleteWhere(tran, kWhereSnapShot, snapShotId);
}

// ---- Mount columns ----------------------------------------------------------------------------------

MmStatus SMSnapShotDB::setMountStatus(int snapShotId, int status, DBtran* tran) {
    // A failed status write returns -1 before the timestamp is written, and both writes share one
    // transaction: the caller's, or one runInTransaction supplies.
    return runInTransaction(tran, [&](DBtran* use) {
        if (setIntValueForField(snapShotId, "MountStatus", status, use) != 0) return -1;
        // The 64-bit column takes the whole time: no wrap in 2038.
        return setLongLongValueForField(snapShotId, "LastMountStatusUpdateTime",
                                        static_cast<long long>(mmdb::nowSeconds()), use);
    });
}

MmStatus SMSnapShotDB::setLogicalUnmountTime(int snapShotId, DBtran* tran) {
    // The time comes from the database server's UTC clock through dbo.GetUnixTime, not from this
    // process, so it can differ from times stamped with mmdb::nowSeconds.
    std::string where = sql(kWhereSnapShot, snapShotId);
    std::string set = sql("%s = dbo.GetUnixTime(GetUTCDate())", "LogicalUnmountTime");
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus SMSnapShotDB::resetLogicalUnmountTime(int snapShotId, DBtran* tran) {
    // Goes through the 64-bit setter because the column holds a long long time.
    return setLongLongValueForField(snapShotId, "LogicalUnmountTime", 0, tran);
}

// ---- One-column setters -----------------------------------------------------------------------------

MmStatus SMSnapShotDB::setSnapShotEngineId(int snapShotId, int engineId, DBtran* tran) {
    return setIntValueForField(snapShotId, "SnapShotEngineId", engineId, tran);
}

MmStatus SMSnapShotDB::setSourceClientId(int snapShotId, int clientId, DBtran* tran) {
    return setIntValueForField(snapShotId, "SourceClientId", clientId, tran);
}

MmStatus SMSnapShotDB::setMountHostId(int snapShotId, int hostId, DBtran* tran) {
    return setIntValueForField(snapShotId, "MountHostId", hostId, tran);
}

MmStatus SMSnapShotDB::setCreationTime(int snapShotId, int creationTime, DBtran* tran) {
    return setIntValueForField(snapShotId, "CreationTime", creationTime, tran);
}

MmStatus SMSnapShotDB::setControlHostId(int snapShotId, int controlHostId, DBtran* tran) {
    return setIntValueForField(snapShotId, "ControlHostId", controlHostId, tran);
}

MmStatus SMSnapShotDB::setSnapShotType(int snapShotId, int type, DBtran* tran) {
    return setIntValueForField(snapShotId, "SnapShotType", type, tran);
}

MmStatus SMSnapShotDB::setCopyId(int snapShotId, int copyId, DBtran* tran) {
    return setIntValueForField(snapShotId, "CopyId", copyId, tran);
}

MmStatus SMSnapShotDB::setText(int snapShotId, const char* column, const char* text, DBtran* tran) {
    // The where clause and the assignment are built with sql() and run by executeUpdateQuery in
    // the caller's transaction; an id without a row changes nothing.
    if (checkString(text, kTextLimit) != 0) return -1;
    std::string where = sql(kWhereSnapShot, snapShotId);
    std::string set = sql("%s = '%s'", column, text);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus SMSnapShotDB::setExternalSnapId(int snapShotId, const char* text, DBtran* tran) {
    return setText(snapShotId, "ExternalSnapId", text, tran);
}

MmStatus SMSnapShotDB::setSourceMountPath(int snapShotId, const char* text, DBtran* tran) {
    return setText(snapShotId, "SourceMountPath", text, tran);
}

MmStatus SMSnapShotDB::setSnapMountPath(int snapShotId, const char* text, DBtran* tran) {
    return setText(snapShotId, "SnapMountPath", text, tran);
}

MmStatus SMSnapShotDB::setUniqueIdentifier(int snapShotId, const char* text, DBtran* tran) {
    return setText(snapShotId, "UniqueIdentifier", text, tran);
}

MmStatus SMSnapShotDB::setExternalGroup(int snapShotId, const char* text, DBtran* tran) {
    return setText(snapShotId, "ExternalGroup", text, tran);
}

MmStatus SMSnapShotDB::setSrcVolumeGUID(int snapShotId, const char* text, DBtran* tran) {
    // The column name is spelled as the table has it, matching getInfoBySourceVolumeGUID's where
    // clause.
    return setText(snapShotId, "sourceVolumeGUID", text, tran);
}

// ---- Kept for their callers ---------------------------------------------------------------------------

MmStatus SMSnapShotDB::getSnapShotsForJob(int, int, SMSnapShot_t*&, int&, DBtran*) { return 0; }

// Answers 0 without writing list, flags or count, so they keep whatever the caller set before the
// call.
MmStatus SMSnapShotDB::getAllSnapShotsForJob(int, int, SMSnapShot_t*&, bool*&, int&, DBtran*) { return 0; }

// Nothing is pruned; success is reported whatever the arguments, force included.
MmStatus SMSnapShotDB::pruneSnapArchiveFile(int, int, bool, DBtran*) { return 0; }

// Nothing is deleted; success is reported whatever the arguments.
MmStatus SMSnapShotDB::deleteSnapArchiveFile(int, int, DBtran*) { return 0; }

// Neither list nor count is written; the answer is always 0.
MmStatus SMSnapShotDB::getExpiredSnapshotMounts(SMSnapShot_t*&, int&) { return 0; }
