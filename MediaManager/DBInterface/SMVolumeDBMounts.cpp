// SMVolumeDB: mounts of snapshot volumes, the mounted copy a job has reserved, and the size
// totals of a job's volumes.

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Db/Tbl/SMMetaData.h"
#include "MediaManager/DBInterface/SMCatalogueDBOps.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"

namespace {

// Metadata of a volume (owner kind 1) holding "used|total" in bytes.
constexpr int kRefTypeVolume = 1;
constexpr int kMetaDataTypeVolumeSize = 47;

// An unsigned decimal number at the start of [begin, end): blanks skipped, one sign (a minus
// negates modulo 2^64), digits up to the first other character; no digits give 0, a value too
// large gives the largest one.
unsigned long long parseUnsigned(const char* begin, const char* end) {
    // Examples: " 1200" gives 1200, "-1" gives ULLONG_MAX, "abc" gives 0, and "7x" gives 7.
    const char* p = begin;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    unsigned long long value = 0;
    bool overflow = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // The test guards value*10+digit before it is computed: it passes exactly when the result
        // fits in 64 bits. Once set, the flag stays set while the remaining digits are consumed.
        if (value > (ULLONG_MAX - digit) / 10) overflow = true;
        value = value * 10 + digit;
    }
    // Any wrapped partial value is discarded in favour of the largest value.
    if (overflow) return ULLONG_MAX;
    // Unsigned negation wraps, so "-5" gives 2^64 - 5.
    return negative ? 0ULL - value : value;
}

}  // namespace

// A read by the mount's own Id; the overload below reads by the pair of mounting job and volume.
MmStatus SMVolumeDB::getMountVolumeInfo(int id, SMMountVolume_t& row, DBtran* tran) {
    return readWhere<SMMountVolume>(row, tran, nullptr, "Id = %d", id);
}

MmStatus SMVolumeDB::getMountVolumeInfo(int mountJobId, int smVolumeId, SMMountVolume_t& row, DBtran* tran) {
    return readWhere<SMMountVolume>(row, tran, nullptr, "MountJobId = %d AND SMVolumeId = %d", mountJobId,
                                    smVolumeId);
}

MmStatus SMVolumeDB::getMountVolumeList(int mountJobId, SMMountVolume_t*& list, int& count, DBtran* tran) {
    return listWhere<SMMountVolume>(list, count, tran, "MountJobId = %d", mountJobId);
}

MmStatus SMVolumeDB::checkValues(const SMMountVolume_t& row) {
    // SMVolumeId is tested first, so a record with SMVolumeId 0 and TarrovinId 0 gets 60237 only.
    // A negative TarrovinId passes.
    if (row.SMVolumeId < 1)
        return refuse(SM_STATUS_VOLUME_INVALID, __LINE__, ":%s:%d: SMVolumeId[%d] is invalid.", row.SMVolumeId);
    if (row.TarrovinId == 0)
        return refuse(SM_STATUS_TARROVIN_INVALID, __LINE__, ":%s:%d: TarrovinId[%d] is invalid.", row.TarrovinId);
    return 0;
}

MmStatus SMVolumeDB::addMountVolume(SMMountVolume_t& row, DBtran* tran) {
    return insertChecked<SMMountVolume>(row, tran);
}

MmStatus SMVolumeDB::updateMountVolume(SMMountVolume_t& row, DBtran* tran) {
    // The same rules as addMountVolume are applied before the whole row is rewritten.
    if (checkValues(row) != 0) return -1;
    return wholeRowUpdate<SMMountVolume>(row, tran, "SMVolumeDB::updateMountVolume", "SMVolumeDB", __LINE__);
}

MmStatus SMVolumeDB::deleteMountVolume(int mountJobId, int smVolumeId, DBtran* tran) {
    // Deletes only the mount of this volume by this job; deleteMountVolumes below removes all of
    // the job's mounts.
    return deleteWhere<SMMountVolume>(tran, "MountJobId = %d AND SMVolumeId = %d", mountJobId, smVolumeId);
}

MmStatus SMVolumeDB::deleteMountVolumes(int mountJobId, DBtran* tran) {
    return deleteWhere<SMMountVolume>(tran, "MountJobId = %d", mountJobId);
}

MmStatus SMVolumeDB::deleteBySMMountVolumeId(int id, DBtran* tran) {
    return deleteWhere<SMMountVolume>(tran, "Id = %d", id);
}

MmStatus SMVolumeDB::getMountedVolumeInfo(int smVolumeId, int jobId, int mountHostId, int resourceFlags,
                                          int mountFlags, SMMountVolume_t& row, int& returnCode, DBtran* tran) {
    // With mountFlags of 1 or above, a bitwise filter is added. For mountFlags 6, a mount whose
    // MountFlags is 4 matches because 4 & 6 is above 0. Zero or negative mountFlags skip the flag
    // test.
    if (mountFlags >= 1)
        return readWhere<SMMountVolume>(row, tran, &returnCode,
                                        " Id IN (SELECT SnapshotId FROM SMSnapResource (NOLOCK) WHERE SMVolumeId = %d "
                                        "AND JobID = %d AND Flags = %d)AND MountHostId = %d AND MountStatus = %d AND "
                                        "(MountFlags & %d) > 0 ",
                                        smVolumeId, jobId, resourceFlags, mountHostId, kSMMountStatusMounted,
                                        mountFlags);
    // Both branches pass returnCode so the caller can tell "no row" from a database error.
    return readWhere<SMMountVolume>(row, tran, &returnCode,
                                    " Id IN (SELECT SnapshotId FROM SMSnapResource (NOLOCK) WHERE SMVolumeId = %d AND "
                                    "JobID = %d AND Flags = %d)AND MountHostId = %d AND MountStatus = %d",
                                    smVolumeId, jobId, resourceFlags, mountHostId, kSMMountStatusMounted);
}

MmStatus SMVolumeDB::getHostVolumeSizeDetails(long long jobId, int, unsigned long long& usedBytes,
                                              unsigned long long& totalBytes, DBtran* tran) {
    // The sums start from 0 whatever the caller passed in.
    usedBytes = 0;
    totalBytes = 0;
    // The message goes into the error text and the log; it is formed apart from the error text,
    // since it quotes that text.
    auto fail = [&](int status, int line, const std::string& message) {
        setErrorText(message.c_str());
        logLine(3, "SMVolumeDB::getHostVolumeSizeDetails", ":%s:%d: %s", "SMVolumeDB", line, message.c_str());
        setErrorCode(status);
        return -1;
    };
    auto text = [](const char* format, auto... args) {
        char buffer[4096];
        // Messages longer than the buffer are cut short by snprintf rather than overflowing it.
        std::snprintf(buffer, sizeof buffer, format, args...);
        return std::string(buffer);
    };

    SMVolume_t* volumes = nullptr;
    int count = 0;
    // jobId is used twice: to pick the job's volumes and to limit their archive files to the job's
    // valid ones.
    if (listWhere(volumes, count, tran,
                  "JobId = %lld AND ArchFileId IN (SELECT Id FROM ArchFile WITH(NOLOCK) WHERE JobId = %lld AND "
                  "isValid = 1)",
                  jobId, jobId) != 0)
        return fail(SM_STATUS_NO_VALID_VOLUMES, __LINE__,
                    text("Failed to valid snap volumes for Job[%lld] with Err[%d-%d-%s].", jobId, getDBError(),
                         getErrorCode(), getLastErrorText()));
    // With no volumes, only the code is set: no error text and no log line, unlike the fail path.
    if (count == 0) {
        setErrorCode(SM_STATUS_NO_VALID_VOLUMES);
        return -1;
    }

    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        const int volumeId = volumes[i].SMVolumeId;
        SMMetaData_t size;
        int returnCode = 0;
        // The size metadata is the single row of owner kind volume and this type whose RefId is
        // the volume's id.
        if (readWhere<SMMetaData>(size, tran, &returnCode, "RefType = %d AND MetaDataType = %d AND RefId = %d",
                                  kRefTypeVolume, kMetaDataTypeVolumeSize, volumeId) != 0) {
            answer = fail(SM_STATUS_VOLUME_SIZE_UNREADABLE, __LINE__,
                          text("Failed to get Volume Size details for Vol[%d] Job[%lld] with Err[%d-%d-%s].", volumeId,
                               jobId, returnCode, getErrorCode(), getLastErrorText()));
            break;
        }
        // A null MetaData is treated as empty, so it fails the bar test below with 60309.
        const char* sizes = size.MetaData ? size.MetaData : "";
        const char* bar = std::strchr(sizes, '|');
        if (bar == nullptr) {
            answer = fail(SM_STATUS_VOLUME_SIZE_UNREADABLE, __LINE__,
                          text("Failed to parse Volume Size details for Vol[%d] Job[%lld].", volumeId, jobId));
            break;
        }
        // For "1000|4000", usedBytes grows by 1000 and totalBytes by 4000; the text before and
        // after the bar is parsed separately.
        usedBytes += parseUnsigned(sizes, bar);
        totalBytes += parseUnsigned(bar + 1, sizes + std::strlen(sizes));
    }
    // Every loop exit, success or break, reaches this point, so the listed volumes are freed once.
    DeleteList(volumes, "SMVolumeDB", __LINE__);
    return answer;
}
