// MMDriveDB: drives of stand-alone libraries (library type 4).
#include <vector>

#include "Db/Proc/MMS2GetStdAlnDrivesToCheck.h"
#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"

namespace {
// Only type 4 counts as stand-alone for these operations (the selection also counts type 5).
constexpr int kDriveStandAloneLibraryType = 4;
}  // namespace

// standAlone is cleared first, so every failure path leaves it false. The drive's MasterPoolId
// leads to its library, and only LibraryTypeId 4 sets it true.
MmStatus MMDriveDB::isStandAloneDrive(int driveId, bool& standAlone) {
    standAlone = false;
    MMDrive_t row;
    if (getInfo(driveId, row, nullptr) != 0) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMasterPoolId(row.MasterPoolId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    standAlone = library.LibraryTypeId == kDriveStandAloneLibraryType;
    return 0;
}

MmStatus MMDriveDB::setAllStdAlnDrivesForHostAsNotMountedForMountingAndUnmounting(int hostId, DBtran* tran) {
    // The rows matched are drives that have a controller on this host, sit in a pool of a type-4
    // library, and have MountStatus 2 or 3. All of them are reset to MountStatus 0 in one
    // statement. Drives with any other MountStatus are left alone.
    std::string where = MMDBsprintfSized(
        "DriveId in (select DriveId from MMDriveController as DC where DC.ClientId = %d) AND MasterPoolId IN (Select "
        "MasterPoolId from MMMasterPool as MP, MMLibrary as L where MP.LibraryId = L.LibraryId AND L.LibraryTypeId = "
        "%d)AND (MountStatus = %d OR MountStatus = %d)",
        hostId, kDriveStandAloneLibraryType, 2, 3);
    std::string set = MMDBsprintfSized("MountStatus = %d", 0);
    if (executeUpdateQuery(where.data(), set.data(), tran) != 0) return -1;
    // The debug line is written only after the update succeeded.
    getLogger()->DebugMM(3, 0, "DRIVEDB ", -1, -1, "ALL STDALN DRIVES FOR HOST MOUNTSTATUS %d", 0);
    return 0;
}

MmStatus MMDriveDB::setAllStdAloneDrivesSoftState(int hostId, bool softState, DBtran* tran) {
    // Unlike the mount-status reset above, the host is matched through MMDrivePool.ClientId rather
    // than MMDriveController. As a result, every drive in a pool the host uses is changed, whether
    // or not it has a controller there.
    std::string where = MMDBsprintfSized(
        "MasterPoolId in (select MP.MasterPoolId from MMMasterPool as MP, MMLibrary as L, MMDrivePool as DP where "
        "DP.ClientId = %d AND DP.MasterPoolId = MP.MasterPoolId AND MP.LibraryId = L.LibraryId AND L.LibraryTypeId = "
        "%d)",
        hostId, kDriveStandAloneLibraryType);
    std::string set = MMDBsprintfSized("%s = %d", "DriveSoftState", softState ? 1 : 0);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMDriveDB::hasDriveBeenScsiReserved(int driveId, bool& reserved, DBtran* tran) {
    reserved = false;
    MMDriveControllerDB controllers(*getLogger());
    MMDriveController_t* list = nullptr;
    int count = 0;
    if (controllers.getListByDriveId(driveId, list, count, tran) != 0) {
        getErrCodeAndString(controllers);
        return -1;
    }
    // The loop stops at the first controller with HasScsiReserved nonzero. With count 0, reserved
    // stays false.
    for (int i = 0; i < count && !reserved; ++i) reserved = list[i].HasScsiReserved != 0;
    // The list is freed only after a successful fetch; on the failure path above no list is freed.
    controllers.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMDriveDB::getStdAlnDrivesToCheck(int selector, int& count, MMDrive_t*& drives, DBtran*) {
    MMS2GetStdAlnDrivesToCheck call(nullptr);
    // The procedure runs with isolation type 4 on its own call object, not on a passed
    // transaction.
    call.setIsolationType(4);
    call.setValues(selector);
    std::vector<MMS2GetStdAlnDrivesToCheck_t> rows;
    if (fetchAllRows(call, rows) != 0) {
        // On a fetch failure, count and drives are left untouched.
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    count = static_cast<int>(rows.size());
    // An empty result sets count to 0 and returns without allocating, so drives keeps whatever the
    // caller passed.
    if (count == 0) return 0;
    MMDrive_t* list = nullptr;
    // The list is allocated here and handed to the caller through drives, which then owns it.
    if (allocateDBList(list, count, "MMDriveDB", __LINE__) != 0) return -1;
    for (int i = 0; i < count; ++i) {
        const MMS2GetStdAlnDrivesToCheck_t& from = rows[static_cast<std::size_t>(i)];
        MMDrive_t& to = list[i];
        to.DriveId = from.o_DriveId;
        // Each text copy is bounded by the destination field's size, so longer procedure values
        // are cut to fit the record.
        mmdb::utf8BoundedCopy(to.DriveName, from.o_DriveName, sizeof to.DriveName);
        mmdb::utf8BoundedCopy(to.AliasName, from.o_AliasName, sizeof to.AliasName);
        // The procedure's serial holds up to 256 characters, the record's 32.
        mmdb::utf8BoundedCopy(to.SerialNumber, from.o_SerialNumber, sizeof to.SerialNumber);
        // Only the fields copied in this loop are filled from the procedure; the other MMDrive_t
        // members keep the state allocateDBList gave them.
        to.DriveSoftState = from.o_DriveSoftState;
        to.DriveEnabled = from.o_DriveEnabled;
        to.DriveBroken = from.o_DriveBroken;
        to.CleaningRequired = from.o_CleaningRequired;
        to.DriveOccupied = from.o_DriveOccupied;
        to.MediaId = from.o_MediaId;
        to.MasterPoolId = from.o_MasterPoolId;
        to.DriveTypeId = from.o_DriveTypeId;
        to.DriveNumber = from.o_DriveNumber;
        to.VolumeId = from.o_VolumeId;
        to.MountStatus = from.o_MountStatus;
        to.Attributes = from.o_Attributes;
    }
    drives = list;
    return 0;
}

MmStatus MMDriveDB::getStdAllDrivesToStamp(int& count, MMDrive_t*& drives, DBtran* tran) {
    // The arguments map in order onto the placeholders. Drives are picked that have no MMResource
    // row, MountStatus 0 or 1, are enabled, have soft state 1, are not broken, have DriveOccupied
    // 1 and MediaId 0, and have attribute bit 8. Their library must be type 4, have no inventory
    // in progress, be enabled, not broken, have soft state 1, and have LibraryAttribute bit 8.
    return listWhere(
        MMDBsprintfSized(
            "DriveId NOT IN (Select DriveId from MMResource) AND (MountStatus = %d or MountStatus = %d) AND DriveEnabled "
            "= %d AND DriveSoftState = %d AND DriveBroken = %d AND DriveOccupied = %d AND MediaId = %d AND (0 <> "
            "(Attributes & %d)) AND MasterPoolId in (select MP.MasterPoolId from MMMasterPool as MP, MMLibrary as L "
            "where L.LibraryTypeId = %d AND L.LibraryId = MP.LibraryId AND L.InventoryInProgress = %d And "
            "L.LibraryEnabled = %d and L.LibraryBroken = %d and L.LibrarySoftState = %d AND 0 <> (L.LibraryAttribute & "
            "%d))",
            0, 1, 1, 1, 0, 1, 0, 8, kDriveStandAloneLibraryType, 0, 1, 0, 1, 8),
        nullptr, drives, count, tran);
}
