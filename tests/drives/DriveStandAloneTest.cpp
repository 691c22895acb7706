// Drives of stand-alone libraries (type 4): the host's bulk resets, the drives due for a check and
// the drives that hold a cartridge still to be stamped with a media number.
#include <functional>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Checks the stand-alone drive queries of MMDriveDB against a fixture in which library 1 (drives
// d1 and d2) is type 4 and library 2 (drive d3) is type 5. The helpers write straight into MMDrive
// and MMLibrary with raw SQL. Each test then calls one bulk operation or list query and reads the
// rows back, either through drive() or through the returned list. Table-driven tests restore every
// column they touch before each case, so the order of the cases does not change the outcome.
class DriveStandAlone : public DriveFixture {
protected:
    // Library 1 (drives d1, d2) stand-alone; library 2 (d3) of type 5, which does not count here.
    void SetUp() override {
        // Runs first so that the fixture's libraries and drives exist before their types are
        // changed.
        DriveFixture::SetUp();
        libraryTypes(4, 5);
    }
    // The rows that queryRows returns are dropped, since the helper is used only for writes.
    void sql(const std::string& text) { queryRows(text); }
    // The set text is spliced in unquoted, so it may hold several comma-separated assignments, as
    // the cases below use.
    void setDrive(int driveId, const std::string& set) {
        sql("UPDATE MMDrive SET " + set + " WHERE DriveId = " + std::to_string(driveId));
    }
    void setLibrary(int libraryId, const std::string& set) {
        sql("UPDATE MMLibrary SET " + set + " WHERE LibraryId = " + std::to_string(libraryId));
    }
    void libraryTypes(int first, int second) {
        setLibrary(lib1, "LibraryTypeId = " + std::to_string(first));
        setLibrary(lib2, "LibraryTypeId = " + std::to_string(second));
    }
    // The order is always d1, d2, d3, so each entry of an expected vector belongs to one drive.
    std::vector<int> mountStatus() {
        return {drive(d1).MountStatus, drive(d2).MountStatus, drive(d3).MountStatus};
    }
    std::vector<int> softState() {
        return {drive(d1).DriveSoftState, drive(d2).DriveSoftState, drive(d3).DriveSoftState};
    }
    // Gives the DriveId of each of the count returned rows in the order the query produced them,
    // so the tests also check ordering.
    std::vector<int> ids(const MMDrive_t* list, int count) {
        return fieldValues(list, count, &MMDrive_t::DriveId);
    }

    // Built from the fixture's logger, which the base class constructs before this member.
    MMDriveDB drives{logger};
};

TEST_F(DriveStandAlone, HostResetLeavesMountedDrivesAndOtherLibraryTypes) {
    // d2's only controller on host A is inactive; d3 is controlled by host A in a type 5 library.
    setDrive(d1, "MountStatus = 2");
    setDrive(d2, "MountStatus = 3");
    setDrive(d3, "MountStatus = 2");
    // Host B controls d1 only, so d1 goes from 2 to 0 and d2 keeps 3. d3 keeps 2 because its
    // library is type 5.
    ASSERT_EQ(drives.setAllStdAlnDrivesForHostAsNotMountedForMountingAndUnmounting(hostB, nullptr), 0);
    EXPECT_EQ(mountStatus(), (std::vector<int>{0, 3, 2})) << "host B controls d1 only";

    // d1 is set to status 1 while host A clears d2 from 3 to 0. The result shows that status 1 is
    // kept and statuses 2 and 3 are reset.
    setDrive(d1, "MountStatus = 1");
    ASSERT_EQ(drives.setAllStdAlnDrivesForHostAsNotMountedForMountingAndUnmounting(hostA, nullptr), 0);
    EXPECT_EQ(mountStatus(), (std::vector<int>{1, 0, 2}));

    // Nothing left to reset is still success.
    EXPECT_EQ(drives.setAllStdAlnDrivesForHostAsNotMountedForMountingAndUnmounting(hostA, nullptr), 0);
}

TEST_F(DriveStandAlone, SoftStateReachesTheLibrariesThroughTheHostsDrivePools) {
    // Host B has a drive pool on mp1 but a controller of d1 only: d2 changes as well.
    ASSERT_EQ(drives.setAllStdAloneDrivesSoftState(hostB, false, nullptr), 0);
    // d3's soft state stays 1 because library 2 is type 5.
    EXPECT_EQ(softState(), (std::vector<int>{0, 0, 1}));
    // Host A's pool on mp2 is of a type 5 library: d3 stays.
    ASSERT_EQ(drives.setAllStdAloneDrivesSoftState(hostA, false, nullptr), 0);
    // d1 and d2 are already 0 from the previous call, so this step only shows that d3 is spared.
    EXPECT_EQ(softState(), (std::vector<int>{0, 0, 1}));
    // Host A's pools also reach library 1, so both of its drives return to 1.
    ASSERT_EQ(drives.setAllStdAloneDrivesSoftState(hostA, true, nullptr), 0);
    EXPECT_EQ(softState(), (std::vector<int>{1, 1, 1}));
    // A host without drive pools changes nothing and succeeds.
    EXPECT_EQ(drives.setAllStdAloneDrivesSoftState(hostB + 50, false, nullptr), 0);
    EXPECT_EQ(softState(), (std::vector<int>{1, 1, 1}));
}

TEST_F(DriveStandAlone, DrivesToStampHoldAnUnknownCartridgeInAReadyLibrary) {
    // Each case is one change away from a listable baseline, and listed says whether d1 should
    // then appear.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool listed;
    };
    const Case cases[] = {
        {"ready", [] {}, true},
        {"mount status 1", [this] { setDrive(d1, "MountStatus = 1"); }, true},
        {"mount status 2", [this] { setDrive(d1, "MountStatus = 2"); }, false},
        {"reserved by a job", [this] { sql("INSERT INTO MMResource (DriveId) VALUES (" + std::to_string(d1) + ")"); },
         false},
        {"media number known", [this] { setDrive(d1, "MediaId = 7"); }, false},
        {"not occupied", [this] { setDrive(d1, "DriveOccupied = 0"); }, false},
        {"drive without bit 8", [this] { setDrive(d1, "Attributes = 7"); }, false},
        {"drive broken", [this] { setDrive(d1, "DriveBroken = 1"); }, false},
        {"drive soft-disabled", [this] { setDrive(d1, "DriveSoftState = 0"); }, false},
        {"inventory running", [this] { setLibrary(lib1, "InventoryInProgress = 1"); }, false},
        {"library without bit 8", [this] { setLibrary(lib1, "LibraryAttribute = 16"); }, false},
        {"library broken", [this] { setLibrary(lib1, "LibraryBroken = 1"); }, false},
        {"library disabled", [this] { setLibrary(lib1, "LibraryEnabled = 0"); }, false},
        {"library soft-disabled", [this] { setLibrary(lib1, "LibrarySoftState = 0"); }, false},
        {"library of type 5", [this] { libraryTypes(5, 5); }, false},
    };
    // Every pass restores the baseline first, because each change lambda leaves its edit behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM MMResource");
        libraryTypes(4, 5);
        // LibraryAttribute 9 and Attributes 12 both hold bit 8 (9 = 8 + 1, 12 = 8 + 4). The cases
        // that use 16 and 7 drop that bit.
        setLibrary(lib1, "InventoryInProgress = 0, LibraryEnabled = 1, LibrarySoftState = 1, LibraryBroken = 0, "
                         "LibraryAttribute = 9");
        setDrive(d1, "MountStatus = 0, DriveEnabled = 1, DriveSoftState = 1, DriveBroken = 0, DriveOccupied = 1, "
                     "MediaId = 0, Attributes = 12");
        c.change();
        // Starting from null and -1 makes an output that the call leaves untouched visible.
        MMDrive_t* list = nullptr;
        int count = -1;
        ASSERT_EQ(drives.getStdAllDrivesToStamp(count, list, nullptr), 0);
        EXPECT_EQ(ids(list, count), c.listed ? std::vector<int>{d1} : std::vector<int>{});
        // The list is released inside the loop because the next pass reuses the pointer.
        drives.DeleteList(list, __FILE__, __LINE__);
    }
}

TEST_F(DriveStandAlone, DrivesToCheckAreCopiedFieldByField) {
    libraryTypes(5, 5);
    MMDrive_t sentinel;
    MMDrive_t* list = &sentinel;
    int count = -1;
    // With both libraries of type 5 no drive qualifies, yet the call still reports success.
    ASSERT_EQ(drives.getStdAlnDrivesToCheck(2, count, list, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, &sentinel) << "no rows leave the caller's pointer alone";

    libraryTypes(4, 5);
    // SlotName is filled in the table so that the test can show the copy does not carry it: the
    // returned row holds an empty string.
    setDrive(d2, "MediaId = 6, VolumeId = 8, MountStatus = 1, Attributes = 9, CleaningRequired = 1, DriveOccupied = 1, "
                 "SlotName = 'not carried'");
    ASSERT_EQ(drives.getStdAlnDrivesToCheck(2, count, list, nullptr), 0);
    // d1 keeps its fixture values and is listed as well, ahead of d2. This is why list[1] below is
    // d2.
    ASSERT_EQ(ids(list, count), (std::vector<int>{d1, d2}));
    const MMDrive_t& row = list[1];
    EXPECT_STREQ(row.DriveName, drive(d2).DriveName);
    EXPECT_STREQ(row.AliasName, drive(d2).AliasName);
    EXPECT_STREQ(row.SerialNumber, "SN-2");
    EXPECT_EQ(row.MasterPoolId, mp1);
    EXPECT_EQ(row.DriveNumber, 2);
    EXPECT_EQ(row.MediaId, 6);
    EXPECT_EQ(row.VolumeId, 8);
    EXPECT_EQ(row.MountStatus, 1);
    EXPECT_EQ(row.Attributes, 9);
    EXPECT_EQ(row.CleaningRequired, 1);
    EXPECT_EQ(row.DriveOccupied, 1);
    EXPECT_STREQ(row.SlotName, "");
    drives.DeleteList(list, __FILE__, __LINE__);

    // Makes the fetch of the named procedure fail with error 1105.
    db::injectFailure("MMS2GetStdAlnDrivesToCheck", 1105);
    count = -1;
    // The failure reaches the caller as -1 with the fetch status, and count keeps its starting
    // value of -1.
    EXPECT_EQ(drives.getStdAlnDrivesToCheck(2, count, list, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(count, -1) << "a failed fetch leaves the count alone";
}

}  // namespace
}  // namespace mmdb::test
