// Adding and removing device controllers, the duplicate-path rule, folders and credentials.
#include <cctype>
#include <cstring>

#include "Db/Proc/AppUpdateCredentialAssocForEntity.h"
#include "Db/Proc/MMCanAddDeviceController.h"
#include "Db/Proc/MMS2DeleteDeviceControllerByDevCtrlId.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/AppManager/CredentialMgrHelper.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// This name is the source of every log line written by checkForDuplicatePath.
constexpr const char* kDuplicateCheckFunction = "MMDeviceControllerDB::checkForDuplicatePath";
// Access bits whose controllers are added without the duplicate-path check.
constexpr int kAccessSkipsDuplicateCheck = 0x10 | 0x20 | 0x80;
// On mount paths of this type, a shared name counts as a duplicate only when the user names also
// match.
constexpr int kMountPathTypeMatchesUser = 7;

// The text is taken by value and the copy is upper-cased. The cast to unsigned char keeps
// std::toupper defined for bytes above 127.
std::string upperCaseFolder(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The folder must be non-null. An empty folder fails the first test, so folder[1] is never read.
bool isUncDeviceFolder(const char* folder) { return folder[0] == '\\' && folder[1] == '\\'; }

}  // namespace

MmStatus MMDeviceControllerDB::canAddController(int a, int b, int c, DBtran* tran) {
    MMCanAddDeviceController call(tran);
    call.setValues(a, b, c);
    const int returnCode = getOneRow(call, false, -1, 0);
    // The database code is recorded before the check, so it reflects the call on success as well
    // as on failure.
    setDBError(returnCode);
    if (returnCode != mmdb::db::kOk) {
        setError(MM_STATUS_ROW_NOT_FOUND);
        return -1;
    }
    if (call.getDataPtr()->r_allowAddDeviceController == 0) {
        // A refusal passes the procedure's own r_retCode through as the status and sets the flag.
        setError(call.getDataPtr()->r_retCode);
        return -1;
    }
    return 0;
}

// AppUpdateCredentialAssocForEntity on the caller's transaction at isolation type 4: 81190 when the
// association was refused, 261 when the call failed or gave no row.
MmStatus MMDeviceControllerDB::linkCredential(int id, int credentialAssocId, DBtran* tran) {
    AppUpdateCredentialAssocForEntity call(tran);
    // Isolation type 4 is applied to this call even though it runs on the caller's transaction.
    call.setIsolationType(4);
    call.setValues(id, MM_ENTITY_TYPE_DEVICE_CONTROLLER, credentialAssocId);
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode != mmdb::db::kOk) {
        setError(MM_STATUS_ROW_NOT_FOUND);
        setDBError(returnCode);
        return -1;
    }
    // An o_credentialAssocId of -1 is the procedure's refusal, even though the call itself
    // succeeded.
    if (call.getDataPtr()->o_credentialAssocId == -1) {
        setError(MM_STATUS_CREDENTIAL_ASSOC_REFUSED);
        return -1;
    }
    return 0;
}

MmStatus MMDeviceControllerDB::addController(MMDeviceController_t& row, int& newId, DBtran* tran,
                                             int credentialAssocId) {
    // Without the caller's transaction, nothing is checked or written and no status is set.
    if (tran == nullptr) return -1;
    // For example, access 0x12 holds bit 0x10, so the check is skipped; access 0x6 holds none of
    // the bits and is checked.
    if ((row.DeviceAccessType & kAccessSkipsDuplicateCheck) == 0) {
        bool duplicate = false;
        if (checkForDuplicatePath(row.ClientId, row.DeviceId, row.Folder, row.UserName, duplicate, tran) != 0)
            return -1;
        if (duplicate) {
            setError(MM_STATUS_DUPLICATE_DEVICE_PATH);
            return -1;
        }
    }
    MMDeviceController_t existing;
    // The look-up doubles as the existence test: a success means the host already has a controller
    // on the device.
    if (getInfoByHstAndDeviceId(row.ClientId, row.DeviceId, existing, tran) == 0) {
        setError(MM_STATUS_DEVICE_CONTROLLER_EXISTS);
        return -1;
    }
    // Only the no-controller answer lets the insert go ahead. Any other look-up failure keeps its
    // own status.
    if (getErrorCode() != MM_STATUS_NO_DEVICE_CONTROLLER) return -1;
    // The caller's row is changed, and it still holds enabled 1 and accessible 1 after the call
    // returns.
    row.DeviceControllerEnabled = 1;
    row.DeviceAccessible = 1;
    if (insertController(row, newId, tran) != 0) return -1;
    // With no association to link, the insert alone is success. A failed link answers -1 without
    // undoing the insert.
    if (credentialAssocId <= 0) return 0;
    return linkCredential(newId, credentialAssocId, tran);
}

MmStatus MMDeviceControllerDB::checkForDuplicatePath(int hostClientId, int deviceId, std::string folder,
                                                     std::string userName, bool& duplicate, DBtran* tran) {
    // duplicate is cleared first, so it is false on every early return.
    duplicate = false;
    MMDebug* logger = getLogger();
    if (hostClientId < 2 || deviceId < 1) {
        if (logger) logger->Error(kDuplicateCheckFunction, "Invalid input parameters.");
        return -1;
    }
    // For example, "d:\data" and "D:\DATA" compare equal.
    const std::string wanted = upperCaseFolder(std::move(folder));

    MMMountPathDB mountPaths(*logger);
    MMMountPath_t* ours = nullptr;
    int ourCount = 0;
    if (mountPaths.getListForDevice(deviceId, ours, ourCount, tran) != 0) {
        if (logger) logger->Error(kDuplicateCheckFunction, "Failed to get mountpath list for device [%d]", deviceId);
        return -1;
    }
    // A device without mount paths cannot share a mount path name, so the host's controllers are
    // not read.
    if (ourCount == 0) {
        mountPaths.DeleteList(ours, __FILE__, __LINE__);
        return 0;
    }
    MMDeviceController_t* controllers = nullptr;
    int controllerCount = 0;
    if (getListByHostId(hostClientId, controllers, controllerCount, tran) != 0) {
        if (logger) logger->Error(kDuplicateCheckFunction, "Failed to get device list for host [%d]", hostClientId);
        mountPaths.DeleteList(ours, __FILE__, __LINE__);
        return -1;
    }
    MmStatus answer = 0;
    // The loop ends at the first duplicate or the first failed read.
    for (int k = 0; k < controllerCount && !duplicate && answer == 0; ++k) {
        const MMDeviceController_t& other = controllers[k];
        // Controllers on the same device, or with a different folder, are skipped without reading
        // their mount paths.
        if (other.DeviceId == deviceId || upperCaseFolder(other.Folder) != wanted) continue;
        MMMountPath_t* theirs = nullptr;
        int theirCount = 0;
        if (mountPaths.getListForDevice(other.DeviceId, theirs, theirCount, tran) != 0) {
            if (logger)
                logger->Error(kDuplicateCheckFunction, "Failed to get mountpath list for device [%d]", other.DeviceId);
            answer = -1;
            break;
        }
        for (int p = 0; p < theirCount && !duplicate; ++p) {
            for (int q = 0; q < ourCount; ++q) {
                // Mount path names are compared exactly, with case counting, unlike folders.
                if (std::strcmp(theirs[p].MountPathName, ours[q].MountPathName) != 0) continue;
                // The type of this device's mount path decides. For type 7, a different user name
                // means the pair is not a duplicate.
                if (ours[q].MountPathTypeId == kMountPathTypeMatchesUser && userName != other.UserName) continue;
                duplicate = true;
                if (logger)
                    logger->Error(kDuplicateCheckFunction, "Duplicate MP [%d-%d] found.", theirs[p].MountPathId,
                                  ours[q].MountPathId);
                // This leaves the inner loop, and the !duplicate condition then ends both outer
                // loops.
                break;
            }
        }
        // Each controller's mount path list is freed before the next controller is examined.
        mountPaths.DeleteList(theirs, __FILE__, __LINE__);
    }
    DeleteList(controllers, __FILE__, __LINE__);
    mountPaths.DeleteList(ours, __FILE__, __LINE__);
    return answer;
}

MmStatus MMDeviceControllerDB::removeController(int id, DBtran* tran) {
    MMS2DeleteDeviceControllerByDevCtrlId call(tran);
    call.setIsolationType(4);
    call.setValues(id);
    const int returnCode = getOneRow(call, false, -1, 0);
    // No row from the call counts as success and sets no status.
    if (returnCode == mmdb::db::kNoData) return 0;
    if (returnCode != mmdb::db::kOk) {
        // A failed call never reads as a removed controller.
        setErrorCode(MM_STATUS_DELETE_FAILED);
        setDBError(returnCode);
        return -1;
    }
    const auto& answer = *call.getDataPtr();
    // Both codes are recorded before the answer is decided. For example, dbErrorCode 5 with
    // errorCode 0 gives -1 while the status stays 0.
    setDBError(answer.dbErrorCode);
    setErrorCode(answer.errorCode);
    return answer.dbErrorCode > 0 || answer.errorCode != 0 ? -1 : 0;
}

// Deletes the controller's credential association (when assocId is not 0) and writes the SET
// text, in one transaction of its own when the caller passes none: a failed update never leaves
// the row naming a deleted association.
MmStatus MMDeviceControllerDB::writeDroppingAssociation(int id, int assocId, const std::string& set, DBtran* tran) {
    // An assocId of 0 means there is nothing to delete. A non-zero answer of the credential store
    // becomes the status, and the row is not written.
    if (assocId != 0) {
        CredentialMgrHelper credentials;
        const int code = credentials.deleteAssocIdForEntity(assocId, id, MM_ENTITY_TYPE_DEVICE_CONTROLLER, tran);
        if (code != 0) {
            setError(code);
            return -1;
        }
    }
    return updateText(MMDBsprintfSized("%s = %d", "DeviceControllerId", id), set, tran);
}

MmStatus MMDeviceControllerDB::setUserNameAndPassword(int id, const char* userName, const char* password,
                                                      DBtran* tran) {
    if (userName == nullptr || password == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Empty strings skip strlen. The limits are 1024 characters for the user name and 2048 for the
    // password.
    if ((userName[0] != '\0' && std::strlen(userName) > 1024) ||
        (password[0] != '\0' && std::strlen(password) > 2048)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // Every step of the lambda uses the work transaction, so the read, the association delete and
    // the update share one transaction.
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        MMDeviceController_t row;
        if (getInfo(id, row, work) != 0) return -1;
        // A linked association is dropped and CredentialAssocId is written as 0 in the same
        // update. Without an association, only the two texts are written.
        if (row.CredentialAssocId != 0)
            return writeDroppingAssociation(id, row.CredentialAssocId,
                                            MMDBsprintfSized("%s = '%s', %s = '%s', %s = %d", "UserName", userName,
                                                             "UserPassword", password, "CredentialAssocId", 0),
                                            work);
        return writeDroppingAssociation(
            id, 0, MMDBsprintfSized("%s = '%s', %s = '%s'", "UserName", userName, "UserPassword", password), work);
    });
}

MmStatus MMDeviceControllerDB::setUserName(int id, const char* userName, DBtran* tran) {
    if (userName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (userName[0] != '\0' && std::strlen(userName) > 1024) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // UserPassword and CredentialAssocId are left as they are.
    return updateText(MMDBsprintfSized("%s = %d", "DeviceControllerId", id),
                      MMDBsprintfSized("%s = '%s'", "UserName", userName), tran);
}

MmStatus MMDeviceControllerDB::updateCredentialAssociation(int id, int credentialAssocId, DBtran* tran) {
    // Unlike the link made inside addController, this entry refuses to run without a transaction.
    if (tran == nullptr) return -1;
    return linkCredential(id, credentialAssocId, tran);
}

MmStatus MMDeviceControllerDB::setFolder(int id, const char* folder, DBtran* tran, int mountPathType) {
    if (folder == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // A limit of 1024 rejects empty and over-long folders and raises the error flag.
    if (checkString(folder, 1024) != 0) return -1;
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        MMDeviceController_t row;
        if (getInfo(id, row, work) != 0) return -1;
        bool duplicate = false;
        // The check uses the controller's own host, device and user name together with the new
        // folder.
        if (checkForDuplicatePath(row.ClientId, row.DeviceId, folder, row.UserName, duplicate, work) != 0) return -1;
        if (duplicate) {
            setError(MM_STATUS_DUPLICATE_DEVICE_PATH);
            return -1;
        }
        // For example, mountPathType 1, folder "D:\data" and association 5 drop the association.
        // The same folder with type 3, or a UNC folder with type 1, keeps it.
        const bool dropsAssociation =
            (mountPathType < 2 || mountPathType > 1000) && !isUncDeviceFolder(folder) && row.CredentialAssocId != 0;
        if (dropsAssociation)
            return writeDroppingAssociation(
                id, row.CredentialAssocId,
                MMDBsprintfSized("%s = '%s', %s = %d", "Folder", folder, "CredentialAssocId", 0), work);
        // An assocId of 0 makes writeDroppingAssociation write the folder alone.
        return writeDroppingAssociation(id, 0, MMDBsprintfSized("%s = '%s'", "Folder", folder), work);
    });
}

MmStatus MMDeviceControllerDB::getFolder(int deviceId, int id, std::string& folder, DBtran* tran) {
    // With neither selector given, the answer is -1 with no status.
    if (deviceId < 1 && id < 1) return -1;
    const std::string where =
        deviceId >= 1
            ? MMDBsprintfSized(" DeviceId = %d AND DeviceAccessType & (%d | %d) = (%d | %d)", deviceId, 6, 8, 6, 8)
            : MMDBsprintfSized("DeviceControllerId = %d ", id);
    MMDeviceController_t row;
    int returnCode = 0;
    // A single row is read even when several controllers of the device qualify.
    if (readText(where, row, returnCode, tran) == 0) {
        folder = row.Folder;
        return 0;
    }
    // A read failure other than a missing row keeps the read's own status.
    if (returnCode == mmdb::db::kNoData) setError(MM_STATUS_NO_CONTROLLER_FOLDER);
    return -1;
}
