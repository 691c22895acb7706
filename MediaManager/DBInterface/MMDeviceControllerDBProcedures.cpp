// Device controllers read through the database's procedures: one controller by number, by host
// and device, by host and media, and the lists of a device's controllers. Every procedure answers
// the table's 19 columns in the table's order.
#include <new>
#include <vector>

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/Proc/MMS2GetListDeviceControllerByDeviceId.h"
#include "Db/Proc/MMS2GetListDeviceControllerByHostAndDeviceId.h"
#include "Db/Proc/MMS2GetListDeviceControllerByHostAndMediaId.h"
#include "Db/Proc/MMS2GetListOfAccessibleDeviceControllersByDeviceId.h"
#include "Db/Proc/MMS2GetListOfAliveDeviceControllerByDeviceId.h"
#include "Db/Proc/MMS2GetListOfReadWriteDeviceControllerByDeviceId.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/SafeString.h"

namespace {

// A procedure's result row into the table's row record, field by field.
template <class Result>
MMDeviceController_t controllerFromResult(const Result& got) {
    // All 19 columns are copied. The three text columns go through zkstrcpy with the row buffer's
    // own size as the limit; the rest are plain assignments.
    MMDeviceController_t row;
    row.DeviceControllerId = got.o_deviceControllerId;
    row.ClientId = got.o_clientId;
    row.DeviceId = got.o_deviceId;
    row.DeviceControllerActive = got.o_deviceControllerActive;
    row.DeviceControllerEnabled = got.o_deviceControllerEnabled;
    row.SNRVolumeId = got.o_SNRVolumeId;
    row.UseCount = got.o_useCount;
    zkstrcpy(row.UserName, got.o_userName, sizeof row.UserName);
    zkstrcpy(row.UserPassword, got.o_userPassword, sizeof row.UserPassword);
    zkstrcpy(row.Folder, got.o_folder, sizeof row.Folder);
    row.DeviceMounted = got.o_deviceMounted;
    row.DeviceAccessible = got.o_deviceAccessible;
    row.VolumeRecoveryStatus = got.o_volumeRecoveryStatus;
    row.VolumeRecoveryTime = got.o_volumeRecoveryTime;
    row.VolumeScsiReserved = got.o_volumeScsiReserved;
    row.DeviceAccessType = got.o_DeviceAccessType;
    row.RMStatus = got.o_RMStatus;
    row.RMStatusUpdateTime = got.o_RMStatusUpdateTime;
    row.CredentialAssocId = got.o_credentialAssocId;
    return row;
}

// Runs a one-row procedure at isolation type 4 (also inside a transaction): the table layer's code.
template <class Call, class... Inputs>
int controllerCallFirstRow(DBtran* tran, MMDeviceController_t& row, std::string* errorText, Inputs... inputs) {
    // The call is bound to the caller's transaction, which may be null, as it is for the pruner's
    // lookups.
    Call call(tran);
    call.setIsolationType(4);
    call.setValues(inputs...);
    // Only a kOk answer fills row; on any other code the caller's row is left as it was passed in.
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode == mmdb::db::kOk)
        row = controllerFromResult(*call.getDataPtr());
    else if (errorText != nullptr)
        *errorText = call.getErrorStr(returnCode);
    // The raw database code is returned rather than a status, so callers can tell kNoData (no such
    // row) apart from a failed read.
    return returnCode;
}

}  // namespace

MmStatus MMDeviceControllerDB::getInfo(int id, MMDeviceController_t& row, DBtran* tran) {
    std::string text;
    // Any non-kOk answer is reported as MM_STATUS_ROW_NOT_FOUND with the procedure's error text, a
    // failed read as well as a missing row.
    if (controllerCallFirstRow<MMS2GetDeviceControllerInfoByDevCtrlId>(tran, row, &text, id) == mmdb::db::kOk) return 0;
    setErrorCode(MM_STATUS_ROW_NOT_FOUND);
    setErrorText(text.c_str());
    return -1;
}

MmStatus MMDeviceControllerDB::getInfoByHstAndDeviceId(int hostClientId, int deviceId, MMDeviceController_t& row,
                                                       DBtran* tran) {
    // The procedure takes the device first.
    const int returnCode = controllerCallFirstRow<MMS2GetListDeviceControllerByHostAndDeviceId>(tran, row, nullptr,
                                                                                                deviceId, hostClientId);
    if (returnCode == mmdb::db::kOk) return 0;
    // No matching controller answers MM_STATUS_NO_DEVICE_CONTROLLER. Any other failure answers
    // MM_STATUS_ROW_NOT_FOUND and also sets the error flag, so callers can tell an absent
    // controller from a broken read.
    if (returnCode == mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_NO_DEVICE_CONTROLLER);
        return -1;
    }
    setErrorCode(MM_STATUS_ROW_NOT_FOUND);
    setErrorFlag(true);
    return -1;
}

MmStatus MMDeviceControllerDB::getInfoByHostAndMediaId(int hostClientId, int mediaId, MMDeviceController_t& row,
                                                       DBtran* tran) {
    // Unlike the device lookup above, this procedure takes the host first, then the media.
    const int returnCode =
        controllerCallFirstRow<MMS2GetListDeviceControllerByHostAndMediaId>(tran, row, nullptr, hostClientId, mediaId);
    if (returnCode == mmdb::db::kOk) return 0;
    // Other failures answer -1 without setting any error code here, so the error state keeps what
    // it held before the call.
    if (returnCode == mmdb::db::kNoData) setErrorCode(MM_STATUS_NO_DEVICE_CONTROLLER);
    return -1;
}

// The rows are gathered first and the caller's array is allocated once, with the exact count.
// strict: a fetch failure answers -1 at once and hands nothing over.
template <class Call>
MmStatus MMDeviceControllerDB::readControllerList(bool strict, int deviceId, MMDeviceController_t*& list, int& count,
                                                  DBtran* tran) {
    std::vector<MMDeviceController_t> rows;
    int returnCode = 0;
    // A bad_alloc from the call or from growing the vector is caught; the rows read so far are
    // dropped with the vector, and list and count stay untouched.
    try {
        Call call(tran);
        call.setIsolationType(4);
        call.setValues(deviceId);
        int state = 0;
        // The loop stops at the first non-kOk code. kNoData is the normal end of rows; anything
        // else is a fetch failure and is kept in returnCode.
        while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk)
            rows.push_back(controllerFromResult(*call.getDataPtr()));
    } catch (const std::bad_alloc&) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    // Without strict, a fetch failure still hands over the rows read before it and answers -1 only
    // at the end.
    if (strict && returnCode != mmdb::db::kNoData) return -1;

    std::size_t capacity = rows.size();
    if (list == nullptr) {
        // With zero rows this allocates a zero-length array and count becomes 0.
        list = new (std::nothrow) MMDeviceController_t[rows.size()];
        if (list == nullptr) {
            setError(MM_STATUS_ALLOCATION_FAILED);
            return -1;
        }
        count = static_cast<int>(rows.size());
    } else {
        // A caller's array holds count elements: nothing is written past it.
        capacity = count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    // For example, 5 rows and a caller's count of 3: rows 1 to 3 are copied, then the check below
    // answers -1 with MM_STATUS_ALLOCATION_FAILED and rows 4 and 5 are lost.
    const std::size_t written = rows.size() < capacity ? rows.size() : capacity;
    for (std::size_t i = 0; i < written; ++i) list[i] = rows[i];
    if (written < rows.size()) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    // A non-strict fetch failure reaches here after the copy and still answers -1.
    return returnCode == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMDeviceControllerDB::getListByDeviceId(int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran) {
    // The three non-strict lists differ only in the procedure that filters the device's
    // controllers.
    return readControllerList<MMS2GetListDeviceControllerByDeviceId>(false, deviceId, list, count, tran);
}

MmStatus MMDeviceControllerDB::getListOfAliveByDeviceId(int deviceId, MMDeviceController_t*& list, int& count,
                                                        DBtran* tran) {
    return readControllerList<MMS2GetListOfAliveDeviceControllerByDeviceId>(false, deviceId, list, count, tran);
}

MmStatus MMDeviceControllerDB::getListOfReadWriteByDeviceId(int deviceId, MMDeviceController_t*& list, int& count,
                                                            DBtran* tran) {
    return readControllerList<MMS2GetListOfReadWriteDeviceControllerByDeviceId>(false, deviceId, list, count, tran);
}

MmStatus MMDeviceControllerDB::getAccessibleDevCtrls(int deviceId, MMDeviceController_t*& list, int& count,
                                                     DBtran* tran) {
    // Only this list is strict, so a fetch failure leaves list and count untouched.
    return readControllerList<MMS2GetListOfAccessibleDeviceControllersByDeviceId>(true, deviceId, list, count, tran);
}
