// Mount paths: creation with drawn ids, master pools taken from the media side's library, and the
// checks that come before any database work.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"

namespace mmdb::test {
namespace {

// Two libraries with one disk media each. As the tests show, side 1001 belongs to library 1 and
// side 1002 to library 2.
class Creation : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        addLibrary(2);
        addDiskMedia(1, 1);
        addDiskMedia(2, 2);
    }
    // Builds a valid row named D:\mp<side> on the given side, with a writer bound of 4 unless
    // another is given.
    static MMMountPath_t newRow(int side, int maxWriters = 4) {
        MMMountPath_t row;
        std::snprintf(row.MountPathName, sizeof row.MountPathName, "D:\\mp%d", side);
        row.MediaSideId = side;
        row.MaxConcurrentWriters = maxWriters;
        return row;
    }
};

TEST_F(Creation, DrawsAnIdOnlyForZeroAndStoresItAsItsOrigin) {
    // MountPathId 0 draws id 1, which is written to both the out-argument and the row.
    MMMountPath_t row = newRow(1001);
    row.LibraryId = 2;
    row.MasterPoolId = 2;
    int id = 0;
    ASSERT_EQ(mountPaths.createMountPath(row, id, nullptr), 0) << mountPaths.getLastErrorText();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(row.MountPathId, 1);
    MMMountPath_t got = stored(1);
    EXPECT_EQ(got.OrigTRMountPathId, 1);
    // RMStatus is stored as -1 although the row never sets it.
    EXPECT_EQ(got.RMStatus, -1);
    EXPECT_EQ(got.LibraryId, 2);  // both given: kept
    EXPECT_EQ(got.MasterPoolId, 2);

    MMMountPath_t given = newRow(1001);
    given.MountPathId = 50;
    // A given id of 50 is kept and stored as its own origin, OrigTRMountPathId 50.
    ASSERT_EQ(mountPaths.createMountPath(given, id, nullptr), 0);
    EXPECT_EQ(id, 50);
    EXPECT_EQ(stored(50).OrigTRMountPathId, 50);

    MMMountPath_t next = newRow(1002);
    ASSERT_EQ(mountPaths.createMountPath(next, id, nullptr), 0);
    EXPECT_EQ(id, 2);  // the given id drew nothing

    // The same id again: a duplicate.
    MMMountPath_t again = newRow(1002);
    again.MountPathId = 50;
    // Reusing id 50 fails with the duplicate-row status.
    EXPECT_EQ(mountPaths.createMountPath(again, id, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
}

TEST_F(Creation, AMissingLibraryOrPoolTakesBothFromTheSidesLibrary) {
    MMMountPath_t row = newRow(1002);
    row.MasterPoolId = 1;  // given, but library 0: both replaced
    int id = 0;
    ASSERT_EQ(mountPaths.createMountPath(row, id, nullptr), 0);
    MMMountPath_t got = stored(id);
    EXPECT_EQ(got.LibraryId, 2);
    EXPECT_EQ(got.MasterPoolId, 2);
}

TEST_F(Creation, AddMountPathMarksThePathAsEnabledAndOwn) {
    MMMountPath_t row = newRow(1001);
    row.IsEnabled = 0;
    // addMountPath overwrites these fields: IsEnabled becomes 1, origTRtarrovinID becomes 2 and
    // origTRmediaSideID becomes the side, 1001.
    row.origTRtarrovinID = 9;
    row.origTRmediaSideID = 77;
    int id = 0;
    ASSERT_EQ(mountPaths.addMountPath(row, id, nullptr), 0);
    MMMountPath_t got = stored(id);
    EXPECT_EQ(got.IsEnabled, 1);
    EXPECT_EQ(got.origTRtarrovinID, 2);
    EXPECT_EQ(got.origTRmediaSideID, 1001);
    EXPECT_EQ(got.LibraryId, 1);
}

TEST_F(Creation, RefusedRowsInsertNothing) {
    // Media 1003 sits in library 9, which has no master pool.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (1003, 10001, 9)");
    sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (1003, 1003)");
    struct Case {
        const char* name;
        void (*change)(MMMountPath_t&);
        int status;
    };
    const Case cases[] = {
        // A user name that fills its field without a terminator is too long; that is found first.
        {"too long before missing side",
         [](MMMountPath_t& r) {
             std::memset(r.UserName, 'u', sizeof r.UserName);
             r.MediaSideId = 0;
         },
         MM_STATUS_STRING_TOO_LONG},
        {"no media side", [](MMMountPath_t& r) { r.MediaSideId = 0; }, MM_STATUS_INVALID_ARGUMENT},
        {"writer bound 0", [](MMMountPath_t& r) { r.MaxConcurrentWriters = 0; }, MM_STATUS_INVALID_ARGUMENT},
        // Library 9 has no master pool.
        {"no master pool", [](MMMountPath_t& r) { r.MediaSideId = 1003; }, MM_STATUS_ROW_NOT_FOUND},
    };
    for (const Case& c : cases) {
        MMMountPath_t row = newRow(1001);
        c.change(row);
        // Preset to -7 to show that a refused row leaves the id alone.
        int id = -7;
        EXPECT_EQ(mountPaths.createMountPath(row, id, nullptr), -1) << c.name;
        EXPECT_EQ(mountPaths.getErrorCode(), c.status) << c.name;
        EXPECT_EQ(id, -7) << c.name;
    }
    // None of the refused rows reached the table.
    EXPECT_EQ(rows<MMMountPath>(), 0);

    // -1 means the media type's bound and passes.
    MMMountPath_t typeBound = newRow(1001, -1);
    // A writer bound of -1 passes all checks and the row is created.
    int id = 0;
    EXPECT_EQ(mountPaths.createMountPath(typeBound, id, nullptr), 0);
}

TEST_F(Creation, CheckStringAndCheckValuesMeasureEachText) {
    struct Case {
        std::size_t length;
        int allowed;
        int status;  // 0: accepted
    };
    // Exactly the bound is accepted. One character over gives status 112, and an empty text gives
    // status 111.
    for (const Case c : {Case{1024, 1024, 0}, Case{1025, 1024, 112}, Case{2048, 2048, 0}, Case{2049, 2048, 112},
                         Case{0, 10, 111}}) {
        const std::string text(c.length, 'x');
        EXPECT_EQ(mountPaths.checkString(text.c_str(), c.allowed), c.status == 0 ? 0 : -1) << c.length;
        if (c.status != 0) {
            EXPECT_EQ(mountPaths.getErrorCode(), c.status) << c.length;
        }
    }
    MMMountPath_t row = newRow(1001);
    // 4096 'p' characters followed by a terminator at index 4096.
    std::memset(row.MountPathName, 'p', 4096);
    row.MountPathName[4096] = '\0';
    EXPECT_EQ(mountPaths.checkValues(row), 0);  // 4,096 characters fit
}

}  // namespace
}  // namespace mmdb::test
