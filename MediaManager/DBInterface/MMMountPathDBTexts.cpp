// MMMountPathDB: account, credential record, path texts and identity.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "Db/Proc/MMIsMountPathSingleInstanced.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Events/EvEvent.h"

namespace {

// Bounds handed to checkString for user names, passwords and paths; a nonzero checkString result
// ends the call with -1 before any SQL is built.
constexpr int kUserNameLimit = 1024;
constexpr int kPasswordLimit = 2048;
constexpr int kPathLimit = 4096;
// The entityType matched in APP_CredentialAssoc when kWhereCredential looks up the credential of a
// mount path's storage device.
constexpr int kStorageDeviceEntity = 185;
constexpr const char* kWhereColumnInt = "%s = %d";
// Picks the credentialId associated with the device that MMMountPathToStorageDevice links to the
// mount path. All three tables are read with READUNCOMMITTED, so rows of uncommitted transactions
// count.
constexpr const char* kWhereCredential =
    "credentialId = (SELECT AA.credentialId FROM APP_Credentials AS A WITH(READUNCOMMITTED) INNER JOIN "
    "APP_CredentialAssoc AS AA WITH(READUNCOMMITTED) ON A.credentialId = AA.credentialId  INNER JOIN "
    "MMMountPathToStorageDevice M WITH (READUNCOMMITTED) ON AA.entityId = M.DeviceId WHERE AA.entityType = %d AND "
    "M.mountpathId = %d)";

}  // namespace

MmStatus MMMountPathDB::setUserNameAndPassword(int mountPathId, const char* userName, const char* password,
                                               DBtran* tran) {
    if (userName == nullptr || password == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Name and password are both checked before either is written, so one over its limit leaves
    // the row untouched.
    if (checkString(userName, kUserNameLimit) != 0 || checkString(password, kPasswordLimit) != 0) return -1;
    // Sized to the texts: names and passwords at their limits with doubled quotes fit whole.
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MountPathId", mountPathId);
    std::string set = MMDBsprintfSized("%s = '%s', %s = '%s'", "UserName", userName, "UserPassword", password);
    int returnCode = 0;
    // returnCode is not examined: an update that matches no MountPathId still yields
    // executeUpdateQuery's own status.
    return executeUpdateQuery(where.data(), set.data(), returnCode, tran);
}

MmStatus MMMountPathDB::resetUserNameAndPassword(int mountPathId, bool passwordOnly, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MountPathId", mountPathId);
    // With passwordOnly the UserName column keeps its stored value; otherwise both columns are
    // reset in one update.
    std::string set = passwordOnly ? MMDBsprintfSized("%s = '%s'", "UserPassword", "")
                                   : MMDBsprintfSized("%s = '%s', %s = '%s'", "UserName", "", "UserPassword", "");
    int returnCode = 0;
    return executeUpdateQuery(where.data(), set.data(), returnCode, tran);
}

MmStatus MMMountPathDB::getCredentialInfo(int mountPathId, APP_Credentials_t& credential, DBtran* tran) {
    std::string where = MMDBsprintfSized(kWhereCredential, kStorageDeviceEntity, mountPathId);
    // One row is read into credential; the mount path is reached only through its storage device
    // link.
    return rowForQuery<APP_Credentials>(where.data(), credential, tran);
}

MmStatus MMMountPathDB::setNewMountPath(int mountPathId, const char* path, DBtran* tran) {
    if (path == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(path, kPathLimit) != 0) return -1;
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MountPathId", mountPathId);
    // Updates the single row keyed by MountPathId; setMountPath below keys by MediaSideId instead
    // and also sets CurrentFileMarker.
    std::string set = MMDBsprintfSized("%s = N'%b'", "MountPathName", path);
    int returnCode = 0;
    return executeUpdateQuery(where.data(), set.data(), returnCode, tran);
}

MmStatus MMMountPathDB::setMountPath(int mediaSideId, const char* path, int fileMarker, DBtran* tran) {
    if (path == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(path, kPathLimit) != 0) return -1;
    // Keyed by MediaSideId, so every mount path row of that side gets the same name and file
    // marker.
    std::string where = MMDBsprintfSized(kWhereColumnInt, "MediaSideId", mediaSideId);
    std::string set = MMDBsprintfSized("%s = N'%b', %s = %d", "MountPathName", path, "CurrentFileMarker", fileMarker);
    int returnCode = 0;
    return executeUpdateQuery(where.data(), set.data(), returnCode, tran);
}

MmStatus MMMountPathDB::isMountPathSingleInstanced(int mountPathId, bool& singleInstanced, DBtran* tran) {
    // Cleared first so the output reads false whenever -1 is returned.
    singleInstanced = false;
    MMIsMountPathSingleInstanced call(tran);
    call.setValues(mountPathId, 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    // Any result other than kOk, kNoData included, is treated as a fetch failure.
    if (returnCode != mmdb::db::kOk) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        setErrorFlag(true);
        return -1;
    }
    // Only a positive o_isSingleInstanced counts; 0 or a negative value gives false.
    singleInstanced = call.getDataPtr()->o_isSingleInstanced > 0;
    return 0;
}

bool MMMountPathDB::isMountPathStorageArchive(const std::string& path, int vendorId) {
    // Vendors outside these five never qualify, and 22 and 28 qualify without reading the path, so
    // only 2, 3 and 23 go on to parse it.
    if (vendorId != 2 && vendorId != 3 && vendorId != 22 && vendorId != 23 && vendorId != 28) return false;
    if (vendorId == 22 || vendorId == 28) return true;

    // The number is the text between the first '@' and the next "//" after it; if either is
    // missing the result is false with no event. Example: "h@5//d" yields "5".
    const std::size_t at = path.find('@');
    if (at == std::string::npos) return false;
    const std::size_t end = path.find("//", at + 1);
    if (end == std::string::npos) return false;
    const std::string between = path.substr(at + 1, end - at - 1);

    // A conversion that cannot throw: no digits, a negative number or one beyond 32 bits is no
    // number.
    errno = 0;
    char* stop = nullptr;
    const long value = std::strtol(between.c_str(), &stop, 10);
    // strtol stops at the first non-digit, so trailing text is ignored and "7x" reads as 7.
    if (stop == between.c_str() || errno == ERANGE || value < 0 || value > INT_MAX) {
        EvEvent event;
        event.Error("MMMountPathDB::isMountPathStorageArchive", "Unable to identify if mountpath is storage archive %s",
                    path.c_str());
        return false;
    }
    // Vendor 3 needs 3 to 5, while vendors 2 and 23 need 8 or more. With "h@5//d", vendor 3 gives
    // true and vendor 2 gives false; with "h@12//d" it is the reverse.
    if (vendorId == 3) return value >= 3 && value <= 5;
    return value >= 8;
}
