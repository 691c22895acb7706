// Media, volumes and mount status in drives: one media in one drive, emptying and filling a
// drive, the file marker reset, volume removal, and the bulk mount-status procedures that run
// outside the caller's transaction.
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// Adds raw-SQL helpers and a media counter to the drive fixture. Each test drives the records
// through the single MMDriveDB member, so the error code and flag a test reads belong to the last
// call made on it.
class DriveMounts : public DriveFixture {
protected:
    // Runs a statement through queryRows and drops any rows it returns; the tests use it to stage
    // state directly in the tables.
    void sql(const std::string& text) { queryRows(text); }
    // The set text is spliced into the statement as it stands, so callers must quote and escape
    // their own literals, as in 'S1' or the doubled quote in 'g''1'.
    void setDrive(int driveId, const std::string& set) {
        sql("UPDATE MMDrive SET " + set + " WHERE DriveId = " + std::to_string(driveId));
    }
    // The pre-increment numbers the rows from 1, so the first call writes BC1 and U1 and the
    // second BC2 and U2, keeping both texts distinct within a test; the id returned is the MediaId
    // the row holds after insert.
    int addMedia(int location) {
        MMMedia_t row;
        std::snprintf(row.BarCode, sizeof row.BarCode, "BC%d", ++mediaCount);
        std::snprintf(row.UniqueId, sizeof row.UniqueId, "U%d", mediaCount);
        row.LibraryId = lib1;
        row.MediaLocation = location;
        insert<MMMedia>(row);
        return row.MediaId;
    }
    // Answers -99 when no media row matches, a value no location assertion in this file expects,
    // so a missing row can't pass for any location.
    int mediaLocation(int mediaId) {
        // std::get throws if the first column does not come back as a 64-bit integer.
        auto rows = queryRows("SELECT MediaLocation FROM MMMedia WHERE MediaId = ?", {std::int64_t{mediaId}});
        return rows.empty() ? -99 : static_cast<int>(std::get<std::int64_t>(rows[0][0]));
    }
    // Puts the library of mp1 (drives d1, d2) under the given type.
    void libraryType(int type) { sql("UPDATE MMLibrary SET LibraryTypeId = " + std::to_string(type) + " WHERE LibraryId = " + std::to_string(lib1)); }

    // Starts at 0 in each test, since each test gets a new fixture.
    int mediaCount = 0;
    // Built from the fixture's logger; the one instance every test in this fixture calls.
    MMDriveDB drives{logger};
};

// ---- Media ------------------------------------------------------------------------------------------

TEST_F(DriveMounts, SetMediaIdKeepsOneMediaInOneDrive) {
    // In the cases below location 1 is treated as a slot and 2 as a drive. fresh starts in a slot
    // and is the media later put into drives.
    const int inSlot = addMedia(1);
    const int inDrive = addMedia(2);
    const int fresh = addMedia(1);

    // The same media: cleared from every other drive, its record untouched.
    setDrive(d1, "MediaId = " + std::to_string(inDrive));
    // d1 and d2 both record inDrive. Setting the same media again in d1 must clear it from d2 and
    // leave the media's own location at 2.
    setDrive(d2, "MediaId = " + std::to_string(inDrive));
    ASSERT_EQ(drives.setMediaId(d1, inDrive, nullptr), 0);
    EXPECT_EQ(drive(d1).MediaId, inDrive);
    EXPECT_EQ(drive(d2).MediaId, 0);
    EXPECT_EQ(mediaLocation(inDrive), 2);

    // A different media recorded in a drive: exported without location, gone from every drive.
    setDrive(d3, "MediaId = " + std::to_string(inDrive));
    // d1 and d3 both hold inDrive when fresh replaces it in d1. The displaced media is cleared
    // from d3 as well and its location moves away from 2; only the change is asserted, not the new
    // value.
    ASSERT_EQ(drives.setMediaId(d1, fresh, nullptr), 0) << drives.getErrorCode();
    EXPECT_EQ(drive(d1).MediaId, fresh);
    EXPECT_EQ(drive(d3).MediaId, 0);
    EXPECT_NE(mediaLocation(inDrive), 2);

    // A different media in a slot: only replaced.
    setDrive(d2, "MediaId = " + std::to_string(inSlot));
    // fresh is in d1 at this point, so putting it into d2 also clears d1. The replaced inSlot
    // media keeps location 1.
    ASSERT_EQ(drives.setMediaId(d2, fresh, nullptr), 0);
    EXPECT_EQ(drive(d2).MediaId, fresh);
    EXPECT_EQ(drive(d1).MediaId, 0);
    EXPECT_EQ(mediaLocation(inSlot), 1);
}

TEST_F(DriveMounts, DiskLibrariesAndTheirDrivesAreRefusedWith314) {
    // Drive type 10001 is one the drive records refuse with MM_STATUS_NOT_FOR_MAGNETIC. The media
    // and volume are set so the refusals can be shown to leave them unchanged.
    setDrive(d1, "DriveTypeId = 10001, MediaId = 5, VolumeId = 6");
    EXPECT_EQ(drives.unsetMediaId(d1, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_NOT_FOR_MAGNETIC);
    EXPECT_EQ(drives.removeVolume(d1, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_NOT_FOR_MAGNETIC);
    EXPECT_EQ(drive(d1).MediaId, 5);
    EXPECT_EQ(drive(d1).VolumeId, 6);
    // With library type 3 the library-level unset is refused with the same status, even though
    // d1's row is what holds the media.
    libraryType(3);
    EXPECT_EQ(drives.unsetMediaIdInLibrary(lib1, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_NOT_FOR_MAGNETIC);

    // The all-drives unset returns 0 yet skips these drives, so d1 still holds media 5.
    ASSERT_EQ(drives.unsetAllDriveMediaId(nullptr), 0);
    EXPECT_EQ(drive(d1).MediaId, 5) << "disk-library drives keep theirs";
}

TEST_F(DriveMounts, UpdateConfigFillsAndEmptiesADrive) {
    struct Case {
        const char* what;
        std::string before;
        bool occupied;
        int mountStatus;
        int volumeId;
        int fileMarker;
    };
    // Emptying clears the volume to 0 and the marker to -1 and keeps status 2 but turns 4 into 0.
    // Filling with VolumeId -1 gives status 4 and marker -1. Filling with volume 0 keeps status 1
    // and marker 9.
    const Case cases[] = {
        {"emptying keeps mounting", "MountStatus = 2, VolumeId = 7", false, 2, 0, -1},
        {"emptying clears 4", "MountStatus = 4, VolumeId = 7", false, 0, 0, -1},
        {"filling without a volume number", "MountStatus = 1, VolumeId = -1", true, 4, -1, -1},
        {"filling with volume 0", "MountStatus = 1, VolumeId = 0", true, 1, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DriveOccupied is set to the opposite of the case's target, so every call is a real
        // change. The media, soft state, marker and slot values are there so the resets made by
        // emptying can be seen.
        setDrive(d1, c.before + ", DriveOccupied = " + (c.occupied ? "0" : "1") +
                         ", MediaId = 3, DriveSoftState = 0, CurrentFileMarker = 9, SlotName = 'S1'");
        // Zeroes every controller's soft state, so the count of 2 below can only come from this
        // call.
        sql("UPDATE MMDriveController SET DriveControllerSoftState = 0");
        ASSERT_EQ(drives.updateConfig(d1, c.occupied, 0, nullptr), 0);
        const MMDrive_t row = drive(d1);
        EXPECT_EQ(row.DriveOccupied, c.occupied ? 1 : 0);
        EXPECT_EQ(row.MountStatus, c.mountStatus);
        EXPECT_EQ(row.VolumeId, c.volumeId);
        EXPECT_EQ(row.CurrentFileMarker, c.fileMarker);
        // Only emptying clears the media and slot details, sets the drive soft state to 1 and sets
        // the soft state of d1's two controller rows.
        if (!c.occupied) {
            EXPECT_EQ(row.MediaId, 0);
            EXPECT_EQ(row.DriveSoftState, 1);
            EXPECT_STREQ(row.SlotName, "N/A");
            EXPECT_EQ(row.SlotElementAddress, -1);
            EXPECT_EQ(rowCount<MMDriveController>("DriveControllerSoftState = 1"), 2) << "both paths of d1";
        }
    }
}

// ---- Volumes ----------------------------------------------------------------------------------------

TEST_F(DriveMounts, EveryVolumeWriteResetsTheFileMarker) {
    // Four ways of writing volume 8 into d1. Each must reset the file marker to -1 and the cache
    // type to 0 and stamp LastUseTime.
    const std::function<int()> writes[] = {
        [this] { return drives.setVolume(d1, 8, 3, "slot 'A'", 12, nullptr); },
        [this] {
            // replaceVolume is the only write given an explicit use time, so its LastUseTime
            // becomes kNow - 10, while the others take the fixture's kNow.
            MDTime use(kNow - 10), unmount(kNow - 20);
            return drives.replaceVolume(d1, 8, 3, use, unmount, nullptr);
        },
        [this] { return drives.replaceVolumeIdInDrive(7, 8, nullptr); },
        [this] { return drives.replaceVolByDrive(d1, 8, nullptr); },
    };
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        SCOPED_TRACE(i);
        // Restores the old marker, cache type and use time before each write, so every write has
        // to reset them itself.
        setDrive(d1, "VolumeId = 7, CurrentFileMarker = 5, FileMarkerCacheType = 2, LastUseTime = 1");
        ASSERT_EQ(writes[i](), 0);
        const MMDrive_t row = drive(d1);
        EXPECT_EQ(row.VolumeId, 8);
        EXPECT_EQ(row.CurrentFileMarker, -1);
        EXPECT_EQ(row.FileMarkerCacheType, 0);
        // Index 1 is replaceVolume, the only write whose time comes from its arguments.
        EXPECT_EQ(row.LastUseTime, i == 1 ? kNow - 10 : kNow);
    }
    // Only setVolume takes a slot. The slot from iteration 0 survives the three later writes, so
    // none of them clears it.
    EXPECT_STREQ(drive(d1).SlotName, "slot 'A'");

    int marker = 0, cacheType = 0;
    // The marker is addressed by volume 8, which d1 now holds, and both values read back
    // unchanged.
    ASSERT_EQ(drives.setFileMarker(8, 42, 1, nullptr), 0);
    ASSERT_EQ(drives.getFileMarker(8, marker, cacheType, nullptr), 0);
    EXPECT_EQ(marker, 42);
    EXPECT_EQ(cacheType, 1);
}

TEST_F(DriveMounts, RemovingVolumes) {
    // A missing drive: 261 and no transaction left open (the next write of this thread runs).
    EXPECT_EQ(drives.removeVolume(9999, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    ASSERT_EQ(drives.setLastUseTime(d1, nullptr), 0);

    // Sets every column the removal is expected to reset.
    setDrive(d1, "VolumeId = 7, MountStatus = 1, SlotName = 'S', SlotElementAddress = 4");
    // Removing a volume that no drive holds is still a success.
    EXPECT_EQ(drives.removeVolumeById(12345, nullptr), 0) << "no drive holds it";
    ASSERT_EQ(drives.removeVolumeById(7, nullptr), 0);
    MMDrive_t row = drive(d1);
    EXPECT_EQ(row.VolumeId, 0);
    EXPECT_EQ(row.MountStatus, 0);
    EXPECT_STREQ(row.SlotName, "N/A");
    EXPECT_EQ(row.SlotElementAddress, -1);

    // Every fetch on MMDrive now fails with 1105. The removal must report -1 rather than take the
    // failed read for an absent volume.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(drives.removeVolumeById(7, nullptr), -1) << "a failed read is no success";
    // Clears the injection so the statements that follow run normally.
    db::clearInjectedFailures();

    // The doubled quote stores the GUID g'1, so removeVolumeByGUID must match a raw text that
    // contains a quote.
    setDrive(d1, "VolumeId = 7, MountStatus = 1, SlotElementAddress = 4, ExternalGUID = 'g''1'");
    ASSERT_EQ(drives.removeVolumeByGUID("g'1", nullptr), 0);
    row = drive(d1);
    EXPECT_EQ(row.VolumeId, 0);
    // Unlike removal by id, removal by GUID leaves the element address at 4.
    EXPECT_EQ(row.SlotElementAddress, 4);
}

TEST_F(DriveMounts, RemoveVolumeByLibraryIdClearsTheCachedMounts) {
    // d1 and d3 are at status 1 and d2 at 0. Only d1 and d2 belong to lib1, and only d3 to mp2.
    setDrive(d1, "VolumeId = 7, MountStatus = 1");
    setDrive(d2, "VolumeId = 8, MountStatus = 0");
    setDrive(d3, "VolumeId = 9, MountStatus = 1");
    MMDrive_t* list = nullptr;
    int count = 0;
    // With no MMResource row yet, the cache-mount list of lib1 is empty.
    ASSERT_EQ(drives.getCacheMountDriveListByLibraryId(lib1, true, list, count, nullptr), 0);
    EXPECT_EQ(count, 0) << "nothing reserved";
    MMResource_t reservation;
    reservation.DriveId = d1;
    // A reservation on d1 puts it in the list. DeleteList frees each list the calls return, with
    // the caller's file and line passed along.
    insert<MMResource>(reservation);
    ASSERT_EQ(drives.getCacheMountDriveListByLibraryId(lib1, true, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    drives.DeleteList(list, __FILE__, __LINE__);
    // The free-drive list of mp2 holds d3, which is at status 1 and has no reservation.
    ASSERT_EQ(drives.getCacheMountFreeDriveListByMasterPoolId(mp2, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].DriveId, d3);
    drives.DeleteList(list, __FILE__, __LINE__);

    // Clears only d1. d2, at status 0, keeps volume 8, and d3, outside lib1, keeps volume 9.
    ASSERT_EQ(drives.removeVolumeByLibraryId(lib1, nullptr), 0);
    EXPECT_EQ(drive(d1).VolumeId, 0);
    EXPECT_EQ(drive(d2).VolumeId, 8);
    EXPECT_EQ(drive(d3).VolumeId, 9);
}

// ---- Mount status -----------------------------------------------------------------------------------

TEST_F(DriveMounts, MountStatusFourIsNeverWrittenForAStandAloneDrive) {
    setDrive(d1, "MountStatus = 1, LastUseTime = 5");
    // Under library type 4, setMountStatus answers 0 for status 4 but writes nothing, not even
    // LastUseTime.
    libraryType(4);
    ASSERT_EQ(drives.setMountStatus(d1, 4, nullptr), 0);
    EXPECT_EQ(drive(d1).MountStatus, 1);
    EXPECT_EQ(drive(d1).LastUseTime, 5);
    ASSERT_EQ(drives.setMountStatus(d1, 2, nullptr), 0);
    EXPECT_EQ(drive(d1).MountStatus, 2);
    // Under type 5, status 4 is written and LastUseTime is stamped with kNow.
    libraryType(5);  // not stand-alone here
    ASSERT_EQ(drives.setMountStatus(d1, 4, nullptr), 0);
    EXPECT_EQ(drive(d1).MountStatus, 4);
    EXPECT_EQ(drive(d1).LastUseTime, kNow);
    // A drive id that matches no row makes the setter report -1.
    EXPECT_EQ(drives.setMountStatus(9999, 4, nullptr), -1);

    MDTime time;
    ASSERT_EQ(drives.getLastUseTime(d1, time, nullptr), 0);
    EXPECT_EQ(time.getSecondsSince(), kNow);
    EXPECT_EQ(drives.getLastUseTime(9999, time, nullptr), -1);
    // time still holds the kNow read before, which shows a failed look-up leaves the output as it
    // was.
    EXPECT_EQ(time.getSecondsSince(), kNow) << "untouched on failure";

    setDrive(d2, "VolumeId = 31, MountStatus = 3");
    int status = -1;
    ASSERT_EQ(drives.getMountStatus(d1, status, nullptr), 0);
    EXPECT_EQ(status, 4);
    ASSERT_EQ(drives.getMountStatusByVolumeId(31, status, nullptr), 0);
    EXPECT_EQ(status, 3);
    // The failed look-up by volume reports 261 and leaves status at the 3 it had.
    EXPECT_EQ(drives.getMountStatusByVolumeId(32, status, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(status, 3);
}

TEST_F(DriveMounts, MountingUnmountingCountSeesReservedDrivesOnly) {
    MMResource_t reservation;
    reservation.DriveId = d1;
    reservation.MediaId = 0;
    // Only d1 is reserved. d2 is at a mounting status too but is not counted.
    insert<MMResource>(reservation);
    setDrive(d1, "MountStatus = 3");
    setDrive(d2, "MountStatus = 2");
    int count = -1;
    ASSERT_EQ(drives.getMountingUnmountingDriveCount(mp1, count, nullptr), 0);
    EXPECT_EQ(count, 1);
}

// ---- Bulk procedures --------------------------------------------------------------------------------

TEST_F(DriveMounts, BulkProceduresRunOutsideTheCallersTransaction) {
    setDrive(d1, "MountStatus = 2");
    setDrive(d2, "MountStatus = 3");
    setDrive(d3, "MountStatus = 1");
    // The tests pass a caller transaction, run the procedure inside it, then roll back. The
    // changes survive the rollback, so the procedure ran on its own.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(drives.setAllDrivesAsStuckForMountAndUnmount(&tran), 0);
    tran.rollbackTran();
    // Drives at status 2 and 3 become 5, and d3 at status 1 is left alone.
    EXPECT_EQ(drive(d1).MountStatus, 5);
    EXPECT_EQ(drive(d2).MountStatus, 5);
    EXPECT_EQ(drive(d3).MountStatus, 1);

    // No row is success; another code is 289 without flag or text.
    db::registerProcedureSql("MMS2SetMountStatusAsStuckForHost", "SELECT 1 WHERE 1 = 0");
    EXPECT_EQ(drives.setMountStatusAsStuckForHost(hostA, nullptr), 0);
    db::injectFailure("MMS2SetMountStatusAsStuckForHost", 1105);
    // Clears the flag first so the check below shows a failed procedure does not set it.
    drives.setErrorFlag(false);
    EXPECT_EQ(drives.setMountStatusAsStuckForHost(hostA, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(drives.getErrorFlag());
}

// Each case runs one procedure from the same starting statuses and lists the expected statuses of
// d1, d2 and d3.
TEST_F(DriveMounts, StuckProceduresSelectTheirDrives) {
    struct Case {
        const char* what;
        std::function<int()> run;
        std::vector<int> expected;  // mount status of d1, d2, d3 afterwards
    };
    // A library controller of library 1 on host B, one of library 2 on host A.
    sql("INSERT INTO MMLibraryController (LibraryControllerName, ClientId, LibraryId) VALUES ('lc1', " +
        std::to_string(hostB) + ", " + std::to_string(lib1) + "), ('lc2', " + std::to_string(hostA) + ", " +
        std::to_string(lib2) + ")");
    // Reads back the id the database gave lc1, the controller of lib1.
    const int lc1 = static_cast<int>(
        std::get<std::int64_t>(queryRows("SELECT LibraryControllerId FROM MMLibraryController WHERE LibraryId = ?",
                                         {std::int64_t{lib1}})[0][0]));
    // Every case starts from d1 = 2, d2 = 3, d3 = 2. An unknown controller changes nothing yet
    // succeeds. Only the case for mounted drives sees d1 at 1, and that case turns only d1 into 5.
    const Case cases[] = {
        {"drives of host B's controllers", [this] { return drives.setMountStatusAsStuckForHost(hostB, nullptr); },
         {5, 3, 2}},
        {"drives of the libraries host B controls",
         [this] { return drives.setMountStatusAsStuckForLibraryHost(hostB, nullptr); }, {5, 5, 2}},
        {"drives of a library controller's library",
         [&] { return drives.setMountStatusAsStuckForLibraryController(lc1, nullptr); }, {5, 5, 2}},
        {"mounted drives of a library controller's library", [&] {
             // The case sets its own statuses inside run, which the loop calls after its reset.
             setDrive(d1, "MountStatus = 1");
             setDrive(d2, "MountStatus = 0");
             return drives.setAllMountedDrivesAsStuckForLibraryController(lc1, nullptr);
         },
         {5, 0, 2}},
        {"a library controller that does not exist",
         [&] { return drives.setAllMountedDrivesAsStuckForLibraryController(lc1 + 100, nullptr); }, {2, 3, 2}},
        {"drive of a controller", [this] { return drives.setMountStatusAsStuckForDrvController(c3A, nullptr); },
         {2, 3, 5}},
        {"stand-alone drives", [this] {
             // The stand-alone case switches the library type inside run for the same reason. It
             // turns lib1's drives at 2 and 3 into 0 and leaves d3 of lib2 alone.
             libraryType(4);
             return drives.setAllStdAlnDrivesAsNotMountedForMountingAndUnmounting(nullptr);
         },
         {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back type 1 in every iteration because the last case changes it.
        libraryType(1);
        setDrive(d1, "MountStatus = 2");
        setDrive(d2, "MountStatus = 3");
        setDrive(d3, "MountStatus = 2");
        ASSERT_EQ(c.run(), 0);
        EXPECT_EQ((std::vector<int>{drive(d1).MountStatus, drive(d2).MountStatus, drive(d3).MountStatus}), c.expected);
    }
}

TEST_F(DriveMounts, TimedOutOccupiedDrivesAreReportedByNumber) {
    // Gives every library a 100-second mount timeout.
    sql("UPDATE MMLibrary SET MountTimeoutSec = 100");
    // d1 was last used 101 seconds ago and is past the timeout. d2, at exactly 100 seconds, is
    // not, which makes the comparison strict.
    setDrive(d1, "MountStatus = 2, DriveOccupied = 1, LastUseTime = " + std::to_string(kNow - 101));
    setDrive(d2, "MountStatus = 2, DriveOccupied = 1, LastUseTime = " + std::to_string(kNow - 100));
    setDrive(d3, "MountStatus = 3, DriveOccupied = 0, LastUseTime = " + std::to_string(kNow - 500));
    // Starts the list with 77 so the check shows the call appends ids rather than replacing the
    // vector.
    std::vector<int> ids{77};
    ASSERT_EQ(drives.setAllMountTimedOutOccupiedDrivesAsStuck(&ids, nullptr), 0);
    EXPECT_EQ(ids, (std::vector<int>{77, d1}));
    EXPECT_EQ(drive(d1).MountStatus, 5);
    EXPECT_EQ(drive(d2).MountStatus, 2);
    // A null id list is accepted.
    ASSERT_EQ(drives.setAllMountTimedOutOccupiedDrivesAsStuck(nullptr, nullptr), 0);
    ASSERT_EQ(drives.setAllMountTimedOutNotOccupiedDrivesAsNotMounted(nullptr), 0);
    EXPECT_EQ(drive(d3).MountStatus, 0);
}

TEST_F(DriveMounts, ExpiredCacheMountsAreMappedByColumn) {
    MMDrive_t* list = nullptr;
    // The count starts at 5 so the check shows it is set to 0, with a null list, when nothing has
    // expired.
    int count = 5;
    ASSERT_EQ(drives.getCacheMountExpiredDriveList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    sql("UPDATE MMLibrary SET CacheMountPeriodInSec = 60");
    // d2 was last used 61 seconds ago against a 60-second period and is listed. d1, at exactly 60
    // seconds, is not.
    setDrive(d2, "VolumeId = 8, MountStatus = 1, MediaId = 4, DriveOccupied = 1, CleaningRequired = 1, LastUseTime = " +
                     std::to_string(kNow - 61) + ", SlotName = 'kept'");
    setDrive(d1, "VolumeId = 7, MountStatus = 1, LastUseTime = " + std::to_string(kNow - 60));
    ASSERT_EQ(drives.getCacheMountExpiredDriveList(list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].DriveId, d2);
    EXPECT_EQ(list[0].VolumeId, 8);
    EXPECT_EQ(list[0].MediaId, 4);
    EXPECT_EQ(list[0].MasterPoolId, mp1);
    EXPECT_EQ(list[0].CleaningRequired, 1);
    EXPECT_EQ(list[0].DriveOccupied, 1);
    // The list is filled from a fixed set of ten columns, and SlotName is not one of them, so it
    // stays empty even though the row holds 'kept'.
    EXPECT_STREQ(list[0].SlotName, "") << "not one of the ten columns";
    drives.DeleteList(list, __FILE__, __LINE__);

    // An injected failure of the procedure gives -1, MM_STATUS_FETCH_FAILED and a count of 0.
    db::injectFailure("MMS2GetCacheMountExpiredDriveList", 1105);
    EXPECT_EQ(drives.getCacheMountExpiredDriveList(list, count, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace mmdb::test
