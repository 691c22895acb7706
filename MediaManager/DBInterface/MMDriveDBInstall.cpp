// MMDriveDB: installing, adding and removing drives.
#include <cstdio>
#include <new>

#include "Db/Proc/MMS2InstallDriveDBOp.h"
#include "Db/Tbl/MMMasterPool.h"
#include "Db/Tbl/MMResource.h"
#include "Db/Tbl/MMSharedDriveAllocation.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMSharedDriveAllocationDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

namespace {
// The installation domain of rows this installation creates.
constexpr int kDriveOwnInstallation = 2;
constexpr std::size_t kDriveDescriptionBuffer = 4096;
}  // namespace

// Each failure after work.begin() goes through work.fail(), and work.get() is passed to every
// nested call, so the compatibility check, the insert and the alias update all run in one
// transaction. The drive is always stored with DriveSoftState and DriveEnabled set to 1, an
// install time in whole seconds and origDriveId 0.
MmStatus MMDriveDB::installDrive(MMDrive_t& drive, int& newDriveId, DBtran* tran) {
    drive.DriveSoftState = 1;
    drive.DriveEnabled = 1;
    drive.DriveInstallTime = static_cast<long long>(mmdb::nowSeconds());
    // An origTRId of 0 counts as unset and becomes kDriveOwnInstallation; any nonzero value the
    // caller gave is kept.
    if (drive.origTRId == 0) drive.origTRId = kDriveOwnInstallation;
    drive.origDriveId = 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // Magnetic drive types skip this check. For the others the procedure reports
    // o_TooManyDriveTypes for the pool and drive type, and any value of 1 or more rejects the
    // drive as incompatible before anything is inserted.
    if (drive.DriveTypeId != kMagneticDriveTypeId) {
        MMS2InstallDriveDBOp check(work.get());
        check.setValues(drive.MasterPoolId, drive.DriveTypeId);
        if (getOneRow(check, false, -1, 0) != 0) {
            setError(MM_STATUS_FETCH_FAILED);
            return work.fail();
        }
        if (check.getDataPtr()->o_TooManyDriveTypes >= 1) {
            setError(MM_STATUS_DRIVE_INCOMPATIBLE);
            return work.fail();
        }
    }
    if (addDrive(drive, newDriveId, work.get()) != 0) return work.fail();
    // An alias can only be written after the insert, because the update is keyed on the new
    // DriveId. For example, vendor "V", model "M" and number 3 give "V M_3", cut to fit AliasName
    // by utf8BoundedCopy. A caller-supplied alias is left as it is.
    if (drive.AliasName[0] == '\0') {
        char alias[4096];
        std::snprintf(alias, sizeof alias, "%s %s_%d", drive.DriveVendor, drive.DriveModel, drive.DriveNumber);
        mmdb::utf8BoundedCopy(drive.AliasName, alias, sizeof drive.AliasName);
        std::string where = MMDBsprintfSized("%s = %d", "DriveId", newDriveId);
        std::string set = MMDBsprintfSized("%s = N'%b'", "AliasName", drive.AliasName);
        if (executeUpdateQuery(where.data(), set.data(), work.get()) != 0) return work.fail();
    }
    return work.commit();
}

// addDrive opens no transaction of its own and uses tran as given. It fails with -1 if checkValues
// fails or the pool has no matching recording format. After the insert it updates the spare-group
// media type for the drive's library, so a failure there reports -1 even though the row was
// already inserted within tran.
MmStatus MMDriveDB::addDrive(MMDrive_t& drive, int& newDriveId, DBtran* tran) {
    if (checkValues(drive) != 0) return -1;
    bool compatible = false;
    if (isDriveCompatible(drive.DriveTypeId, drive.MasterPoolId, compatible, tran) != 0) return -1;
    if (!compatible) {
        setError(MM_STATUS_DRIVE_INCOMPATIBLE);
        return -1;
    }
    // Any earlier description buffer is freed and replaced by a zero-filled one of
    // kDriveDescriptionBuffer bytes. With std::nothrow, running out of memory is reported as
    // MM_STATUS_ALLOCATION_FAILED instead of throwing.
    delete[] drive.Descript;
    drive.Descript = new (std::nothrow) char[kDriveDescriptionBuffer]();  // stored empty
    if (drive.Descript == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    const MmStatus inserted = insertRow<MMDrive>(drive, tran);
    // The buffer is freed whether or not the insert succeeded, and the pointer is set to null so
    // drive never keeps a pointer to freed memory.
    delete[] drive.Descript;
    drive.Descript = nullptr;
    if (inserted != 0) return -1;
    // The id is read from drive after insertRow, so callers get whatever value the insert left in
    // drive.DriveId.
    newDriveId = drive.DriveId;

    MMMasterPoolDB masterPools(*getLogger());
    MMMasterPool_t masterPool;
    if (masterPools.getInfo(drive.MasterPoolId, masterPool, tran) != 0) {
        getErrCodeAndString(masterPools);
        return -1;
    }
    MMSpareGroupDB spares(*getLogger());
    if (spares.setMediaTypeByDriveType(masterPool.LibraryId, drive.DriveTypeId, tran) != 0) {
        getErrCodeAndString(spares);
        return -1;
    }
    return 0;
}

// The drive row is read outside the transaction, and is used for the master pool and for the event
// after commit. Uninstalling is refused with MM_STATUS_DRIVE_IN_USE while any resource row names
// the drive.
MmStatus MMDriveDB::uninstallDrive(int driveId, DBtran* tran) {
    MMDrive_t drive;
    if (getInfo(driveId, drive, nullptr) != 0) return -1;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    {
        MMResourceDB resources(*getLogger());
        MMResource_t* list = nullptr;
        int count = 0;
        if (resources.getListByDriveId(driveId, list, count, nullptr) != 0) {
            getErrCodeAndString(resources);
            return work.fail();
        }
        // Only the count matters here, so the list is freed before the count is checked.
        resources.DeleteList(list, __FILE__, __LINE__);
        if (count > 0) {
            setError(MM_STATUS_DRIVE_IN_USE);
            return work.fail();
        }
    }
    MMMasterPoolDB masterPools(*getLogger());
    MMMasterPool_t masterPool;
    if (masterPools.getInfo(drive.MasterPoolId, masterPool, nullptr) != 0) {
        getErrCodeAndString(masterPools);
        return work.fail();
    }
    {
        MMSharedDriveAllocationDB requests(*getLogger());
        MMSharedDriveAllocation_t* list = nullptr;
        int count = 0;
        // This check covers the whole library. Any allocation request listed for the drive's
        // library blocks the uninstall, even one that concerns a different drive.
        if (requests.getListByLibraryId(masterPool.LibraryId, true, list, count, nullptr) != 0) {
            getErrCodeAndString(requests);
            return work.fail();
        }
        requests.DeleteList(list, __FILE__, __LINE__);
        if (count > 0) {
            setError(MM_STATUS_DRIVE_IN_USE);
            return work.fail();
        }
    }
    if (removeDrive(driveId, work.get()) != 0) return work.fail();
    if (work.commit() != 0) return -1;
    // The event is posted only after a successful commit, so a rolled-back removal is never
    // announced. Magnetic drives get no event.
    if (drive.DriveTypeId != kMagneticDriveTypeId) postInfoEvent(drive, mmdb::driveevent::kRemoved, true, nullptr);
    return 0;
}

MmStatus MMDriveDB::removeDrive(int driveId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    std::string where = MMDBsprintfSized("DriveId = %d", driveId);
    // Deletes every MMDrive row with this DriveId. When tran is given, the delete is part of the
    // caller's work.
    if (deleteForQuery<MMDrive>(where.data(), work.get()) != 0) return work.fail();
    return work.commit();
}

// Drives are removed one at a time inside a single transaction, and the loop stops at the first
// failure. For example, with 3 drives where the second fails, the third is never tried and
// everything is failed together. A pool with no drives just commits. The list is freed on both
// paths.
MmStatus MMDriveDB::removeByMasterPool(int masterPoolId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMDrive_t* list = nullptr;
    int count = 0;
    if (getListInMasterPool(masterPoolId, list, count, work.get()) != 0) return work.fail();
    MmStatus result = 0;
    for (int i = 0; result == 0 && i < count; ++i) result = removeDrive(list[i].DriveId, work.get());
    DeleteList(list, __FILE__, __LINE__);
    if (result != 0) return work.fail();
    return work.commit();
}
