/*
 * Reads, writes and field setters for snapshot-volume rows. Each one builds a WHERE or SET text
 * and hands it to the catalogue frame's helpers (readWhere, listWhere, deleteWhere, updateWhere,
 * insertChecked, insertHandingBackKey). Text lookups by path, device or GUID go through
 * listByLiteral. It accepts only one SQL string literal, unwraps it with singleLiteral and formats
 * just the value into the column pattern. addVolume fills default times before inserting, and
 * updateVolume checks, rewrites and then reads the row back. The field setters pass the caller's
 * transaction to runInTransaction.
 */
#include "MediaManager/DBInterface/SMVolumeDB.h"

#include <cctype>
#include <string>

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"
#include "Platform/Util/TimeSource.h"

// Explicit instantiation: the frame's member definitions for SMVolumeDB are emitted in this
// translation unit, so other units can link against them.
template class SMCatalogueDB<SMVolumeDB, SMVolumeDBTraits>;

namespace {

// The value of exactly one SQL string literal: blanks, an optional N, a quoted text with ''
// as its only escape, blanks. False for anything else (two literals, SQL around it, no quotes).
bool singleLiteral(const char* text, std::string& value) {
    // Worked through: "  N'O''Brien' " skips the blanks and the N and collects O. The doubled
    // quote then yields one quote, Brien is collected, the lone closing quote stops the scan, and
    // the trailing blank is accepted, giving O'Brien and true.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The N prefix may be in either case or absent; a bare quoted text is accepted too.
    if (*p == 'N' || *p == 'n') ++p;
    if (*p != '\'') return false;
    ++p;
    value.clear();
    for (;; ++p) {
        // An unterminated literal such as 'abc reaches the terminator here and is refused.
        if (*p == '\0') return false;
        if (*p == '\'') {
            // A quote not followed by another quote closes the literal; a doubled quote skips the
            // first and keeps the second.
            if (p[1] != '\'') break;
            ++p;
        }
        value.push_back(*p);
    }
    ++p;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Only blanks may follow the closing quote, so "'a' OR 'b'" stops at the O and is refused.
    return *p == '\0';
}

}  // namespace

SMVolumeDB::SMVolumeDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMVolumeDB::~SMVolumeDB() = default;

void SMVolumeDB::DeleteList(SMMountVolume_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Reads --------------------------------------------------------------------------------------

MmStatus SMVolumeDB::getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId, SMVolume_t& row,
                                             DBtran* tran) {
    return readWhere(row, tran, nullptr, "ArchFileId = %d AND TarrovinId = %d AND CopyId = %d ", archFileId,
                     tarrovinId, copyId);
}

MmStatus SMVolumeDB::getInfoByAFIdTRIdCopyPrecedence(int archFileId, int tarrovinId, int copyPrecedence,
                                                     SMVolume_t& row, DBtran* tran) {
    // The copy is found by its precedence through the archgroupcopy subquery, read with the
    // READUNCOMMITTED hint so uncommitted rows are seen.
    return readWhere(row, tran, nullptr,
                     "ArchFileId = %d AND TarrovinId = %d AND CopyId in (select id from archgroupcopy with "
                     "(readuncommitted) where copy = %d)",
                     archFileId, tarrovinId, copyPrecedence);
}

MmStatus SMVolumeDB::getDeletedInfo(int smVolumeId, SMVolumeDeleted_t& row, DBtran* tran) {
    // Resetting first means a failed read leaves a default record rather than the caller's earlier
    // contents.
    row = SMVolumeDeleted_t();
    return readWhere<SMVolumeDeleted>(row, tran, nullptr, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMVolumeDB::getListByJobId(int jobId, SMVolume_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "JobId = %d", jobId);
}

MmStatus SMVolumeDB::getListByArchFileId(int archFileId, SMVolume_t*& list, int& count, DBtran* tran) {
    // The subquery picks a single SMVolumeId whose archive file matches, so the list holds that
    // one volume or nothing.
    return listWhere(list, count, tran, "SMVolumeId = (select top 1 SMVolumeId from SMVolume where archFileId = %d)",
                     archFileId);
}

MmStatus SMVolumeDB::getListBySourceClientId(int clientId, SMVolume_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SourceClientId = %d", clientId);
}

MmStatus SMVolumeDB::getListByMountHostId(int hostId, SMVolume_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "MountHostId = %d", hostId);
}

MmStatus SMVolumeDB::getListByMountStatus(int mountStatus, SMVolume_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "MountStatus = %d", mountStatus);
}

MmStatus SMVolumeDB::listByLiteral(const char* whereFormat, const char* literal, SMVolume_t*& list, int& count,
                                   DBtran* tran) {
    // Checked here because singleLiteral dereferences the text at once.
    if (literal == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Callers pass a ready literal; only its value goes into the text, quoted by the formatter,
    // so a value can never carry SQL of its own.
    std::string value;
    if (!singleLiteral(literal, value)) {
        setError(MM_STATUS_INVALID_ARGUMENT, "the value is not one SQL string literal");
        return -1;
    }
    return listWhere(list, count, tran, whereFormat, value.c_str());
}

MmStatus SMVolumeDB::getListBySourcePath(const char* path, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("SourcePath = N'%s'", path, list, count, tran);
}

MmStatus SMVolumeDB::getListByMountPath(const char* path, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("MountPath = N'%s'", path, list, count, tran);
}

MmStatus SMVolumeDB::getListBySourceDevice(const char* device, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("SourceDevice = N'%s'", device, list, count, tran);
}

MmStatus SMVolumeDB::getListByMountDevice(const char* device, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("MountDevice = N'%s'", device, list, count, tran);
}

MmStatus SMVolumeDB::getListByMountGUID(const char* guid, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("MountGUID = N'%s'", guid, list, count, tran);
}

MmStatus SMVolumeDB::getListBySourceGUID(const char* guid, SMVolume_t*& list, int& count, DBtran* tran) {
    return listByLiteral("SourceGUID = N'%s'", guid, list, count, tran);
}

// ---- Writes -------------------------------------------------------------------------------------

MmStatus SMVolumeDB::checkValues(const SMVolume_t& row) {
    // Rules run in order and stop at the first failure, so a record with SourceClientId 0 and
    // JobId 0 gets 60218 only. SourceClientId must be at least 1, while JobId and ArchFileId
    // refuse only exact 0.
    if (row.SourceClientId < 1)
        return refuse(SM_STATUS_SOURCE_CLIENT_NOT_SET, __LINE__, ":%s:%d: SourceClientId is not set.");
    if (row.JobId == 0) return refuse(SM_STATUS_JOB_NOT_SET, __LINE__, ":%s:%d: JobId is not set.");
    if (row.ArchFileId == 0) return refuse(SM_STATUS_ARCH_FILE_NOT_SET, __LINE__, ":%s:%d: ArchFileId is not set.");
    if (row.SourcePath[0] == '\0')
        return refuse(SM_STATUS_SOURCE_PATH_NOT_SET, __LINE__, ":%s:%d: SourcePath is not set.");
    return checkString(row.SourcePath, 4096, SM_STATUS_SOURCE_PATH_TOO_LONG);
}

MmStatus SMVolumeDB::addVolumeRow(SMVolume_t& row, DBtran* tran) { return insertChecked(row, tran); }

MmStatus SMVolumeDB::addVolume(SMVolume_t& row, int& newId, DBtran* tran) {
    // One reading of the clock feeds both defaults, so the two times match when both are filled.
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    if (row.CreationTime <= 0) row.CreationTime = now;
    // For example, MountStatus 59 with MountStatusUpdateTime 0 gets the current time; MountStatus
    // 0 leaves the time as given.
    if (row.MountStatusUpdateTime <= 0 && row.MountStatus > 0) row.MountStatusUpdateTime = now;
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMVolumeDB::updateVolume(SMVolume_t& row, DBtran* tran) {
    // The check comes first so a refused record never reaches the table.
    if (checkValues(row) != 0) return -1;
    if (wholeRowUpdate<SMVolume>(row, tran, "SMVolumeDB::updateVolume", "SMVolumeDB", __LINE__) != 0) return -1;
    // Reading back replaces the record with the stored row; when this read fails the rewrite has
    // already been made and the answer is still -1.
    if (getInfo(row.SMVolumeId, row, tran) != 0) {
        logLine(3, "SMVolumeDB::updateVolume", ":%s:%d: Failed with error [%d,%s].", "SMVolumeDB", __LINE__, -1,
                getLastErrorText());
        return -1;
    }
    return 0;
}

MmStatus SMVolumeDB::deleteVolume(int smVolumeId, DBtran* tran) {
    return deleteByKey(smVolumeId, tran);
}

MmStatus SMVolumeDB::cleanVolume(DBtran* tran) {
    // Removes orphans: volumes whose id appears in no SMVolSnapMap row.
    return deleteWhere(tran, "SMVolumeId not in (select SMVolumeId from SMVolSnapMap)");
}

MmStatus SMVolumeDB::increaseRetryCount(int smVolumeId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* in) {
        // The database adds 1 to the stored value itself, so no earlier read of the count is
        // needed.
        return updateWhere("RetryCount = RetryCount + 1", in, "SMVolumeId = %d", smVolumeId);
    });
}

MmStatus SMVolumeDB::setRetryCount(int smVolumeId, int count, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* in) { return setIntValueForField(smVolumeId, "RetryCount", count, in); });
}

MmStatus SMVolumeDB::setPruneFlags(int smVolumeId, int flags, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* in) { return setIntValueForField(smVolumeId, "PruneFlags", flags, in); });
}

MmStatus SMVolumeDB::setMountHostId(int smVolumeId, int hostId, DBtran* tran) {
    return runInTransaction(tran,
                            [&](DBtran* in) { return setIntValueForField(smVolumeId, "MountHostId", hostId, in); });
}

MmStatus SMVolumeDB::setMountStatus(int smVolumeId, int status, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* in) {
        // Both writes share one transaction; a failed status write returns before the time is
        // touched.
        if (setIntValueForField(smVolumeId, "MountStatus", status, in) != 0) return -1;
        // A 64-bit column: the time goes in whole.
        return updateWhere(sql("MountStatusUpdateTime = %lld", static_cast<long long>(mmdb::nowSeconds())), in,
                           "SMVolumeId = %d", smVolumeId);
    });
}

MmStatus SMVolumeDB::setLogicalUnmountTime(int smVolumeId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* in) {
        // The time comes from the database's clock, unlike setMountStatus, which uses this
        // process's clock.
        return updateWhere(sql("%s = dbo.GetUnixTime(GetUTCDate())", "LogicalUnmountTime"), in, "SMVolumeId = %d",
                           smVolumeId);
    });
}

MmStatus SMVolumeDB::resetLogicalUnmountTime(int smVolumeId, DBtran* tran) {
    return runInTransaction(tran,
                            [&](DBtran* in) { return setIntValueForField(smVolumeId, "LogicalUnmountTime", 0, in); });
}
