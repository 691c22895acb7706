// MMDriveDB: the setters of single columns, the whole-row update of a drive's identity, the
// operation phase and the description.
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/Util/TimeSource.h"

// Every per-drive setter in this file funnels through here. The WHERE text is built from driveId
// alone, and the caller's set text is copied into a local string whose buffer goes to
// executeUpdateQuery, so one call updates the listed columns of that single drive row.
MmStatus MMDriveDB::updateDrive(int driveId, const std::string& set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    std::string text = set;
    return executeUpdateQuery(where, text.data(), tran);
}

// Null is refused with MM_STATUS_NULL_ARGUMENT. Otherwise the length from strlen is compared
// against allowed, so with allowed 32 a 32-character serial passes and a 33-character one fails
// with MM_STATUS_STRING_TOO_LONG.
MmStatus MMDriveDB::checkTextArgument(const char* text, std::size_t allowed) {
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (std::strlen(text) > allowed) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return 0;
}

// Unlike checkTextArgument, only the null case is handled here; the length rule is whatever
// checkString applies to allowed.
MmStatus MMDriveDB::requireText(const char* text, int allowed) {
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return checkString(text, allowed);
}

MmStatus MMDriveDB::renameDrive(int driveId, const char* alias, DBtran* tran) {
    if (requireText(alias, 4096) != 0) return -1;
    // The alias goes into an N'' (national) literal through the %b conversion, while the plain
    // text columns below use '%s'.
    return updateDrive(driveId, MMDBsprintfSized("%s = N'%b'", "AliasName", alias), tran);
}

MmStatus MMDriveDB::setAliasName(int driveId, const char* alias, DBtran* tran) {
    // A null alias is refused as renameDrive refuses it, never handed to the formatter.
    if (alias == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return updateDrive(driveId, MMDBsprintfSized("%s = N'%b'", "AliasName", alias), tran);
}

MmStatus MMDriveDB::setFirmwareRevision(int driveId, const char* revision, DBtran* tran) {
    // The revision is limited to 32 through checkString, whereas serial, WWN and private data use
    // checkTextArgument with limits of 32, 64 and 256.
    if (requireText(revision, 32) != 0) return -1;
    return updateDrive(driveId, MMDBsprintfSized("%s = '%s'", "FirmwareRevision", revision), tran);
}

MmStatus MMDriveDB::setSerialNumber(int driveId, const char* serial, DBtran* tran) {
    if (checkTextArgument(serial, 32) != 0) return -1;
    return updateDrive(driveId, MMDBsprintfSized("%s = '%s'", "SerialNumber", serial), tran);
}

MmStatus MMDriveDB::setWWNNumber(int driveId, const char* wwn, DBtran* tran) {
    if (checkTextArgument(wwn, 64) != 0) return -1;
    return updateDrive(driveId, MMDBsprintfSized("%s = '%s'", "WWNNumber", wwn), tran);
}

MmStatus MMDriveDB::setPrivateData(int driveId, const char* data, DBtran* tran) {
    if (checkTextArgument(data, 256) != 0) return -1;
    return updateDrive(driveId, MMDBsprintfSized("%s = '%s'", "PrivateData", data), tran);
}

MmStatus MMDriveDB::setDriveAttribute(int driveId, int attributes, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %d", "Attributes", attributes), tran);
}

MmStatus MMDriveDB::setDriveReadThroughputMBSec(int driveId, int mbPerSec, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %d", "ReadThrougputMBsec", mbPerSec), tran);
}

MmStatus MMDriveDB::setDriveWriteThroughputMBSec(int driveId, int mbPerSec, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %d", "WriteThrougputMBsec", mbPerSec), tran);
}

MmStatus MMDriveDB::setOpPhase(int driveId, DriveOpPhase phase, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("OpPhase = %d", static_cast<int>(phase)), tran);
}

MmStatus MMDriveDB::setRequestId(int driveId, int requestId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("RequestId = %d", requestId), tran);
}

MmStatus MMDriveDB::setRMStatusUpdateTime(int driveId, long long time, DBtran* tran) {
    // A zero or negative time means "now". For example, passing 0 stores the current seconds from
    // mmdb::nowSeconds rather than 0.
    if (time <= 0) time = static_cast<long long>(mmdb::nowSeconds());
    return updateDrive(driveId, MMDBsprintfSized("RMStatusUpdateTime = %lld", time), tran);
}

MmStatus MMDriveDB::setQWUsingDrive(int driveId, const std::string& serverName, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("LSQWName = '%s'", serverName.c_str()), tran);
}

MmStatus MMDriveDB::updateValidationResult(int driveId, int attributeBits, int writeMBsec, int readMBsec,
                                           DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "DriveId", driveId);
    // Attributes is OR-ed with attributeBits, so validation can only add bits and never clears
    // one. For example, stored 8 with attributeBits 1 becomes 9. Both throughput columns are
    // overwritten outright.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %s|%d, %s = %d, %s = %d", "Attributes",
                      "Attributes", attributeBits, "ReadThrougputMBsec", readMBsec, "WriteThrougputMBsec", writeMBsec);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMDriveDB::updateDriveInfo(MMDrive_t& row, DBtran* tran) {
    // All eleven identity columns are rewritten from row in one update, keyed by row.DriveId.
    // State columns such as OpPhase, MountStatus or the enabled and broken flags are not in the
    // SET list and stay as stored.
    return updateDrive(row.DriveId,
                       MMDBsprintfSized("DriveName = '%s', AliasName = N'%b', DriveVendor = '%s', DriveModel = '%s', "
                                     "FirmwareRevision = '%s', SerialNumber = '%s', WWNNumber = '%s', DriveTypeId = "
                                     "%d, DriveNumber = %d, ExternalGUID = '%s', PrivateData = '%s'",
                                     row.DriveName, row.AliasName, row.DriveVendor, row.DriveModel,
                                     row.FirmwareRevision, row.SerialNumber, row.WWNNumber, row.DriveTypeId,
                                     row.DriveNumber, row.ExternalGUID, row.PrivateData),
                       tran);
}

MmStatus MMDriveDB::getOpPhase(int driveId, DriveOpPhase& phase, DBtran* tran) {
    MMDrive_t row;
    // On a failed read, phase is left as the caller passed it and -1 is returned.
    if (getInfo(driveId, row, tran) != 0) return -1;
    phase = static_cast<DriveOpPhase>(row.OpPhase);
    return 0;
}

MmStatus MMDriveDB::setDescription(int driveId, const char* text, DBtran* tran) {
    // The drive table name selects which table setDescriptionByProcedure writes the text to.
    return setDescriptionByProcedure("MMDrive", driveId, text, tran);
}
