// Drive usage and choice: the counters and their thresholds, the cleaning list, the selection
// queries, installation and removal.
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/MMConfigs.h"
#include "HistoryDB/Tbl/MMDriveHistory.h"
#include "Db/Tbl/MMDriveType.h"
#include "Db/Tbl/MMResource.h"
#include "Db/Tbl/MMSharedDriveAllocation.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

namespace ev = mmdb::driveevent;

// Tests MMDriveDB's usage counters, cleaning bookkeeping, drive choice and installation. The
// fixture creates a drive type and gives it to every drive, so that the threshold columns of that
// one type apply to d1, d2 and d3. Counter tests set a threshold on the type, a count on the drive
// and attributes on library 1, then check whether the update marks the drive as needing cleaning
// or as broken. The selection tests seed reservations, loads, error counts and use times, then
// check exactly which drives a query lists and in what order. The install tests replace the
// install procedure to force its failures.
class DriveUsage : public DriveFixture {
protected:
    void SetUp() override {
        DriveFixture::SetUp();
        MMDriveType_t type;
        // Each name goes into a fixed char buffer and is cut at its size.
        std::snprintf(type.DriveTypeName, sizeof type.DriveTypeName, "LTO");
        insert<MMDriveType>(type);
        // Relies on insert filling in the new row's DriveTypeId.
        typeId = type.DriveTypeId;
        sql("UPDATE MMDrive SET DriveTypeId = " + std::to_string(typeId));
    }
    void sql(const std::string& text) { queryRows(text); }
    void setDrive(int driveId, const std::string& set) {
        sql("UPDATE MMDrive SET " + set + " WHERE DriveId = " + std::to_string(driveId));
    }
    // Recording format 3 for the drive type.
    void giveFormat(int driveTypeId) {
        // Inserts the format only if absent, so giveFormat can be called for several types. The
        // link row is added on every call.
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) SELECT 3, 'F3' WHERE NOT EXISTS "
            "(SELECT 1 FROM MMRecordingFormats WHERE RecordingFormatId = 3)");
        sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (3, 1, " +
            std::to_string(driveTypeId) + ")");
    }
    void setType(const std::string& set) {
        sql("UPDATE MMDriveType SET " + set + " WHERE DriveTypeId = " + std::to_string(typeId));
    }
    void setLibrary(const std::string& set) {
        sql("UPDATE MMLibrary SET " + set + " WHERE LibraryId = " + std::to_string(lib1));
    }
    // The setting row is inserted as given; tests clear MMConfigs before adding one.
    void ignoreThresholdsForVtl(int value) {
        MMConfigs_t setting;
        std::snprintf(setting.name, sizeof setting.name, "MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL");
        setting.value = value;
        insert<MMConfigs>(setting);
    }
    // Returns the DriveId of each listed row in the order given, so expected vectors check order
    // too.
    std::vector<int> ids(MMDrive_t* list, int count) {
        return listed(drives, list, count, &MMDrive_t::DriveId);
    }

    // Holds 0 until SetUp stores the id of the inserted type.
    int typeId = 0;
    MMDriveDB drives{logger};
    CaptureEvents captured;
};

// ---- Counters ---------------------------------------------------------------------------------------

TEST_F(DriveUsage, ThresholdsMarkTheDriveOnlyPastTheirLimitAndAsTheLibraryAllows) {
    // counter picks the counter/threshold pair, threshold goes on the type, count is the drive's
    // starting value, and n is the amount added. attribute and vtlType go on library 1, and
    // cleaning and broken are the expected flags.
    struct Case {
        const char* what;
        const char* counter;  // "soft", "hard", "minutes"
        int threshold;
        int count;
        int n;
        int attribute;
        int vtlType;
        int vtlSetting;  // -1: no row
        int cleaning;    // expected flags afterwards
        int broken;
    };
    // A drive is marked only when the new total is strictly past the threshold (9 + 1 = 10 is not
    // past 10, 10 + 1 is). Bit 0x2000 allows cleaning, 0x400 allows broken, and a threshold of 0
    // turns the check off.
    const Case cases[] = {
        {"soft 9 + 1 against 10", "soft", 10, 9, 1, 0x2000, 0, -1, 0, 0},
        {"soft 10 + 1 against 10", "soft", 10, 10, 1, 0x2000, 0, -1, 1, 0},
        {"soft past it without 0x2000", "soft", 10, 10, 1, 0x400, 0, -1, 0, 0},
        {"soft threshold 0 is off", "soft", 0, 1000, 1, 0x2000, 0, -1, 0, 0},
        {"hard past it with both bits", "hard", 10, 10, 1, 0x2400, 0, -1, 1, 1},
        {"hard past it with 0x400 only", "hard", 10, 10, 1, 0x400, 0, -1, 0, 1},
        {"hard counts near 2^31", "hard", 2147483647, 2147483640, 7, 0x2400, 0, -1, 0, 0},
        {"hard counts past 2^31", "hard", 2147483647, 2147483641, 7, 0x2400, 0, -1, 1, 1},
        {"minutes in a VTL with the setting 1", "minutes", 10, 1000, 5, 0x2000, 1, 1, 0, 0},
        {"minutes in a VTL with the setting 0", "minutes", 10, 1000, 5, 0x2000, 1, 0, 1, 0},
        {"minutes in a VTL without the setting", "minutes", 10, 1000, 5, 0x2000, 1, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes any VTL setting left by an earlier case.
        sql("DELETE FROM MMConfigs");
        const std::string counter = c.counter;
        const std::string since = counter == "soft" ? "NumSoftErrsSinceClean"
                                  : counter == "hard" ? "NumHardErrsSinceClean"
                                                      : "MinutesUsedSinceClean";
        const std::string threshold = counter == "soft" ? "SoftErrsSinceCleanThreshold"
                                      : counter == "hard" ? "HardErrsSinceCleanThreshold"
                                                          : "MtsUsedSinceCleanThreshold";
        setType(threshold + " = " + std::to_string(c.threshold));
        // For "soft" with count 9 this yields ", NumSoftErrsSinceClean = 9, NumHardErrsSinceClean
        // = 0, MinutesUsedSinceClean = 0".
        std::string counters;
        for (const char* column : {"NumSoftErrsSinceClean", "NumHardErrsSinceClean", "MinutesUsedSinceClean"})
            counters += std::string(", ") + column + " = " + (since == column ? std::to_string(c.count) : "0");
        setDrive(d1, "CleaningRequired = 0, DriveBroken = 0, OfflineReason = 0" + counters);
        setLibrary("LibraryAttribute = " + std::to_string(c.attribute) + ", VTLType = " + std::to_string(c.vtlType));
        // Case -1 leaves the table without the setting, and that case is still marked like setting
        // 0.
        if (c.vtlSetting >= 0) ignoreThresholdsForVtl(c.vtlSetting);
        const int answer = counter == "soft"   ? drives.updateSoftErrors(d1, c.n, nullptr)
                           : counter == "hard" ? drives.updateHardErrors(d1, c.n, nullptr)
                                               : drives.updateMinutesUsed(d1, c.n, nullptr);
        // A count past the 32-bit range cannot be stored; the marking happens before the count.
        if (static_cast<long long>(c.count) + c.n <= 2147483647LL) {
            EXPECT_EQ(answer, 0);
        }
        const MMDrive_t row = drive(d1);
        EXPECT_EQ(row.CleaningRequired, c.cleaning);
        EXPECT_EQ(row.DriveBroken, c.broken);
        // This also holds for the hard case with both bits set, where broken would otherwise give
        // reason 1.
        if (c.cleaning == 1) {
            EXPECT_EQ(row.OfflineReason, 3) << "cleaning is written last";
        }
    }
}

TEST_F(DriveUsage, HardErrorsOfASoftDisabledDriveAreNotCounted) {
    setDrive(d1, "DriveSoftState = 0, NumHardErrsLifeTime = 3");
    // The drive is soft-disabled, so the lifetime count stays 3 and no history row is written.
    ASSERT_EQ(drives.updateHardErrors(d1, 2, nullptr), 0);
    EXPECT_EQ(drive(d1).NumHardErrsLifeTime, 3);
    EXPECT_EQ(rowCount<MMDriveHistory>(), 0);
    // An unknown drive id fails with ROW_NOT_FOUND.
    EXPECT_EQ(drives.updateHardErrors(9999, 2, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(DriveUsage, TheHistoryRowSurvivesTheCallersRollback) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(drives.updateMounts(d1, 3, &tran), 0);
    ASSERT_EQ(drives.updateBackups(d1, 1, &tran), 0);
    ASSERT_EQ(drives.updateRestores(d1, 2, &tran), 0);
    // The rollback undoes the counters but not the three history rows, so history is written
    // outside the caller's transaction.
    tran.rollbackTran();
    EXPECT_EQ(drive(d1).NumMountsLifeTime, 0);
    EXPECT_EQ(drive(d1).NumRestoresLifeTime, 0);
    EXPECT_EQ(rowCount<MMDriveHistory>(), 3);
    ASSERT_EQ(drives.updateRestores(d1, 2, nullptr), 0);
    ASSERT_EQ(drives.updateRestores(d1, 2, nullptr), 0);
    EXPECT_EQ(drive(d1).NumRestoresLifeTime, 4);
    // Three rows record 2 restores: the rolled-back call and the two calls above, which also raise
    // the lifetime count to 2 + 2 = 4.
    EXPECT_EQ(rowCount<MMDriveHistory>("NumberOfRestores = 2"), 3);
}

TEST_F(DriveUsage, CleaningAndServiceTimesAreStampedAlone) {
    clock.advance(std::chrono::seconds(50));
    ASSERT_EQ(drives.updateCleaningTime(d1, nullptr), 0);
    clock.advance(std::chrono::seconds(50));
    ASSERT_EQ(drives.updateServiceTime(d2, nullptr), 0);
    // Each call stamps only its own column at the clock's time: d1's cleaning at kNow + 50 and
    // d2's service at kNow + 100.
    EXPECT_EQ(drive(d1).LastCleantime, kNow + 50);
    EXPECT_EQ(drive(d1).LastServiceTime, 0);
    EXPECT_EQ(drive(d2).LastServiceTime, kNow + 100);
    EXPECT_EQ(drive(d2).LastCleantime, 0);

    // The logical unmount time: stamped, read back, reset.
    ASSERT_EQ(drives.setLastLogicalUnmountTime(d1, nullptr), 0);
    MDTime time;
    ASSERT_EQ(drives.getLastLogicalUnmountTime(d1, time, nullptr), 0);
    // The clock has not moved since the service stamp, so the unmount time is also kNow + 100.
    EXPECT_EQ(time.getSecondsSince(), kNow + 100);
    ASSERT_EQ(drives.resetLastLogicalUnmountTime(d1, nullptr), 0);
    EXPECT_EQ(drive(d1).LastLogicalUnmountTime, 0);
    EXPECT_EQ(drives.getLastLogicalUnmountTime(9999, time, nullptr), -1);
}

TEST_F(DriveUsage, CleaningFlagEventsAndResets) {
    ASSERT_EQ(drives.setCleaningRequired(d1, nullptr), 0);
    // A second call on a drive already needing cleaning raises no further alert.
    ASSERT_EQ(drives.setCleaningRequired(d1, nullptr), 0);
    ASSERT_EQ(captured.alerts().size(), 1u) << "no second alert";
    EXPECT_TRUE(captured.events().empty());
    EXPECT_EQ(drive(d1).OfflineReason, 3);

    setDrive(d1, "NumSoftErrsSinceClean = 4, NumSoftErrsLifeTime = 9, DriveBroken = 1");
    clock.advance(std::chrono::seconds(100));
    ASSERT_EQ(drives.resetCleaningCounters(d1, nullptr), 0);
    MMDrive_t row = drive(d1);
    EXPECT_EQ(row.CleaningRequired, 0);
    EXPECT_EQ(row.NumSoftErrsSinceClean, 0);
    EXPECT_EQ(row.NumSoftErrsLifeTime, 9);
    EXPECT_EQ(row.LastCleantime, kNow + 100);
    // The flag is cleared, but the recomputed reason is 1 because the drive is still broken.
    EXPECT_EQ(row.OfflineReason, 1) << "still broken";
    // Unlike the cleaning reset, this also clears lifetime counts and the broken flag and stamps
    // the service time, so the reason drops to 0.
    ASSERT_EQ(drives.resetAllCounters(d1, nullptr), 0);
    row = drive(d1);
    EXPECT_EQ(row.NumSoftErrsLifeTime, 0);
    EXPECT_EQ(row.DriveBroken, 0);
    EXPECT_EQ(row.LastServiceTime, kNow + 100);
    EXPECT_EQ(row.OfflineReason, 0);
    EXPECT_EQ(drives.resetCleaningCounters(9999, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    setDrive(d1, "CleaningRequired = 1, OfflineReason = 3");
    captured.clear();
    ASSERT_EQ(drives.unsetCleaningRequired(d1, nullptr), 0);
    EXPECT_EQ(drive(d1).OfflineReason, 0);
    ASSERT_EQ(captured.events().size(), 1u);
    // Clearing the flag posts the cleaning-done event without an alert.
    EXPECT_EQ(captured.events()[0].messageId, ev::kCleaningDone);
    EXPECT_TRUE(captured.alerts().empty());
}

TEST_F(DriveUsage, TheCleaningListTestsTheDriveNotItsLibrary) {
    const long long longAgo = kNow - 100000;
    // Every drive needs cleaning and has not been serviced or cleaned recently, so all three are
    // listed before any case runs.
    sql("UPDATE MMLibrary SET LibraryTypeId = 1, LibraryAttribute = 1, DriveCleanIntervalInSec = 3600, "
        "LastServiceTime = " + std::to_string(longAgo));
    sql("UPDATE MMDrive SET CleaningRequired = 1, LastCleantime = 0, LastServiceTime = " + std::to_string(longAgo));
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each change should drop d2 from the list; only d2 is checked, even when the change is made
    // on the library.
    const Case left[] = {
        {"serviced 10 s ago", [this] { setDrive(d2, "LastServiceTime = " + std::to_string(kNow - 10)); }},
        {"reserved", [this] {
             MMResource_t r;
             r.DriveId = d2;
             insert<MMResource>(r);
         }},
        {"soft-disabled", [this] { setDrive(d2, "DriveSoftState = 0"); }},
        {"cleaned within the interval", [this] { setDrive(d2, "LastCleantime = " + std::to_string(kNow - 60)); }},
        {"library of type 2", [this] { setLibrary("LibraryTypeId = 2"); }},
        {"library without 0x2001", [this] { setLibrary("LibraryAttribute = 0x400"); }},
    };
    MMDrive_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(drives.getListToClean(list, count, 600, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2, d3}));
    for (const Case& c : left) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_EQ(drives.getListToClean(list, count, 600, nullptr), 0);
        const std::vector<int> got = ids(list, count);
        EXPECT_EQ(std::count(got.begin(), got.end(), d2), 0);
        // Undoes every kind of change so the next case starts from the full list.
        sql("DELETE FROM MMResource");
        sql("UPDATE MMLibrary SET LibraryTypeId = 1, LibraryAttribute = 1");
        sql("UPDATE MMDrive SET DriveSoftState = 1, LastCleantime = 0, LastServiceTime = " + std::to_string(longAgo));
    }
}

// ---- Selection --------------------------------------------------------------------------------------

TEST_F(DriveUsage, NextDriveCandidatesInTheirOrder) {
    // d1 has more hard errors than d2 and is the only reserved drive.
    setDrive(d1, "NumHardErrsLifeTime = 5, NumMountsLifeTime = 1");
    setDrive(d2, "NumHardErrsLifeTime = 2, NumMountsLifeTime = 50");
    MMResource_t reservation;
    reservation.DriveId = d1;
    insert<MMResource>(reservation);
    struct Case {
        const char* what;
        int libraryType;
        std::string drive2;
        int attribute;
        std::vector<int> expected;
    };
    // Type 1 lists only unreserved, empty drives. Types 4 and 5 also list reserved drives, ordered
    // by fewest hard errors. Drives needing cleaning are dropped unless the library has 0x800.
    const Case cases[] = {
        {"other library: unreserved, empty", 1, "", 0, {d2}},
        {"stand-alone: reserved too, fewest hard errors first", 4, "", 0, {d2, d1}},
        {"type 5 counts as stand-alone here", 5, "", 0, {d2, d1}},
        {"loaded drives only for stand-alone", 1, "DriveOccupied = 1", 0, {}},
        {"needing cleaning left out", 4, "CleaningRequired = 1", 0, {d1}},
        {"needing cleaning kept with 0x800", 4, "CleaningRequired = 1", 0x800, {d2, d1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset every pass, because the drive2 text of a case persists otherwise.
        setDrive(d2, "DriveOccupied = 0, CleaningRequired = 0");
        if (!c.drive2.empty()) setDrive(d2, c.drive2);
        setLibrary("LibraryAttribute = " + std::to_string(c.attribute));
        MMDrive_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(drives.getNextDrive(dpA1, c.libraryType, list, count, nullptr), 0);
        EXPECT_EQ(ids(list, count), c.expected);
    }
}

TEST_F(DriveUsage, GoodDriveCountsAndAvailableDrives) {
    int count = -1;
    // Both d1 and d2 are reached through pool dpA1 and are good.
    ASSERT_EQ(drives.getGoodDrives(dpA1, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    MMResource_t reservation;
    reservation.DriveId = d1;
    insert<MMResource>(reservation);
    ASSERT_EQ(drives.getGoodDrivesNotReserved(dpA1, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(drives.getGoodDrvsInMasterPool(mp1, count, nullptr), 0);
    EXPECT_EQ(count, 2);

    // Magnetic pools and libraries count their master pool's TotalDrives.
    sql("UPDATE MMMasterPool SET TotalDrives = 7");
    // Once the pool type is 10001, the count comes from the master pool's TotalDrives, 7, and no
    // longer from the drive rows.
    sql("UPDATE MMDrivePool SET DrivePoolType = 10001 WHERE DrivePoolId = " + std::to_string(dpA1));
    ASSERT_EQ(drives.getGoodDrivesNotReserved(dpA1, count, nullptr), 0);
    EXPECT_EQ(count, 7);
    setLibrary("LibraryTypeId = 3");
    ASSERT_EQ(drives.getGoodDrvsInMasterPool(mp1, count, nullptr), 0);
    EXPECT_EQ(count, 7);

    // Empty drives first, then the longest idle.
    sql("DELETE FROM MMResource");
    // A third drive in mp1, reached by host A through dpA1.
    const int d4 = addDrive(mp1, 4, "SN-4", [this](MMDrive_t& r) { r.DriveTypeId = typeId; });
    addController(d4, hostA, dpA1, false);
    setDrive(d1, "MediaId = 3, LastUseTime = 10");
    setDrive(d2, "MediaId = 0, LastUseTime = 500");
    setDrive(d4, "MediaId = 4, LastUseTime = 5, CleaningRequired = 1");
    MMDrive_t* list = nullptr;
    ASSERT_EQ(drives.getAvailDrivesNotReserved(mp1, dpA1, false, list, count, nullptr), 0);
    // Empty d2 comes first, then the loaded drives by oldest LastUseTime. d4 (5) would come before
    // d1 (10), but it needs cleaning and is left out.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d2, d1}));
    ASSERT_EQ(drives.getAvailDrivesNotReserved(mp1, dpA1, true, list, count, nullptr), 0);
    // With true, drives needing cleaning are included, so d4 takes its place by LastUseTime.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d2, d4, d1}));
}

TEST_F(DriveUsage, IdleLoadedDrivesAndScsiHeldDrives) {
    // Every drive is loaded with MountStatus 4 and was last unmounted 100 s ago.
    sql("UPDATE MMDrive SET DriveOccupied = 1, MountStatus = 4, LastLogicalUnmountTime = " + std::to_string(kNow - 100));
    setDrive(d2, "OfflineReason = 13");
    MMDrive_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(drives.getOccupiedNotReserveDriveList(lib1, list, count, 99, nullptr), 0);
    // d2 is held for reason 13 and d3 is in another library. d1, idle for exactly 100 s, is listed
    // against 99 but not against 100.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1}));
    ASSERT_EQ(drives.getOccupiedNotReserveDriveList(lib1, list, count, 100, nullptr), 0);
    EXPECT_EQ(count, 0);

    sql("UPDATE MMDriveController SET HasScsiReserved = 1 WHERE DriveId IN (" + std::to_string(d1) + ", " +
        std::to_string(d3) + ")");
    ASSERT_EQ(drives.getOccpNotRsrvdScsiRsrvdDrvList(12345, list, count, nullptr), 0);
    // The drives marked with a SCSI reservation are listed from both libraries.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d3}));
}

TEST_F(DriveUsage, CompatibilityByRecordingFormats) {
    bool compatible = false;
    const int emptyPool = addMasterPool(lib1);
    ASSERT_EQ(drives.isDriveCompatible(typeId, emptyPool, compatible, nullptr), 0);
    // A master pool with no drives is compatible with any type.
    EXPECT_TRUE(compatible) << "a master pool without drives";
    MMDriveType_t other;
    std::snprintf(other.DriveTypeName, sizeof other.DriveTypeName, "DLT");
    insert<MMDriveType>(other);
    giveFormat(other.DriveTypeId);
    setDrive(d1, "DriveTypeId = " + std::to_string(other.DriveTypeId));
    // Preset opposite to the expected result, so a flag the call never wrote would fail.
    compatible = true;
    ASSERT_EQ(drives.isDriveCompatible(typeId, mp1, compatible, nullptr), 0);
    // mp1 now holds a DLT drive with format 3, and the LTO type shares no format with it.
    EXPECT_FALSE(compatible) << "a type without formats";
    giveFormat(typeId);
    ASSERT_EQ(drives.isDriveCompatible(typeId, mp1, compatible, nullptr), 0);
    EXPECT_TRUE(compatible);
}

// ---- Installation and removal -----------------------------------------------------------------------

TEST_F(DriveUsage, InstallNamesTheDriveAndRefusesAnIncompatibleOne) {
    giveFormat(typeId);
    const auto record = [this](const char* alias) {
        MMDrive_t row;
        std::snprintf(row.DriveName, sizeof row.DriveName, "new-%s", alias);
        std::snprintf(row.AliasName, sizeof row.AliasName, "%s", alias);
        std::snprintf(row.DriveVendor, sizeof row.DriveVendor, "VEND");
        std::snprintf(row.DriveModel, sizeof row.DriveModel, "MOD1");
        row.DriveNumber = 3;
        row.MasterPoolId = mp1;
        row.DriveTypeId = typeId;
        return row;
    };
    MMDrive_t row = record("");
    int newId = 0;
    ASSERT_EQ(drives.installDrive(row, newId, nullptr), 0) << drives.getErrorCode();
    // A blank alias is built from vendor, model and drive number: "VEND MOD1" and 3 give "VEND
    // MOD1_3".
    EXPECT_STREQ(drive(newId).AliasName, "VEND MOD1_3");
    EXPECT_EQ(drive(newId).DriveSoftState, 1);
    EXPECT_EQ(drive(newId).origTRId, 2);
    EXPECT_EQ(drive(newId).DriveInstallTime, kNow);
    // After the call the caller's record has a null Descript.
    EXPECT_EQ(row.Descript, nullptr);
    row = record("kept 'alias'");
    ASSERT_EQ(drives.installDrive(row, newId, nullptr), 0);
    // An alias that is given is stored unchanged, quotes included.
    EXPECT_STREQ(drive(newId).AliasName, "kept 'alias'");
    const int before = rowCount<MMDrive>();

    // Refusals insert nothing.
    MMDriveType_t other;
    std::snprintf(other.DriveTypeName, sizeof other.DriveTypeName, "DLT");
    insert<MMDriveType>(other);
    row = record("x");
    row.DriveTypeId = other.DriveTypeId;
    EXPECT_EQ(drives.installDrive(row, newId, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_DRIVE_INCOMPATIBLE);
    // The replaced procedure answers with a row that refuses the drive.
    db::registerProcedureSql("MMS2InstallDriveDBOp", "SELECT 1, 0");
    row = record("y");
    EXPECT_EQ(drives.installDrive(row, newId, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_DRIVE_INCOMPATIBLE);
    // The replaced procedure now returns no row, which fails as a fetch.
    db::registerProcedureSql("MMS2InstallDriveDBOp", "SELECT 0, 0 WHERE 1 = 0");
    row = record("z");
    EXPECT_EQ(drives.installDrive(row, newId, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_FETCH_FAILED);
    // None of the three refusals added a drive.
    EXPECT_EQ(rowCount<MMDrive>(), before);

    // The pseudo drive of a disk library never asks the procedure.
    giveFormat(kMagneticDriveTypeId);
    row = record("disk");
    row.DriveTypeId = kMagneticDriveTypeId;
    // Succeeds although the procedure still returns no rows, which shows it is skipped for this
    // type.
    EXPECT_EQ(drives.installDrive(row, newId, nullptr), 0) << drives.getErrorCode();
}

TEST_F(DriveUsage, UninstallRefusesWhileHeldAndPostsAfterTheCommit) {
    MMResource_t reservation;
    reservation.DriveId = d1;
    insert<MMResource>(reservation);
    // A reservation on the drive blocks its removal.
    EXPECT_EQ(drives.uninstallDrive(d1, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_DRIVE_IN_USE);
    MMSharedDriveAllocation_t request;
    request.libraryId = lib1;
    insert<MMSharedDriveAllocation>(request);
    // d2 is not reserved, but a shared-drive request on its library blocks it as well.
    EXPECT_EQ(drives.uninstallDrive(d2, nullptr), -1) << "any request of the library";
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_DRIVE_IN_USE);
    EXPECT_EQ(rowCount<MMDrive>(), 3);
    EXPECT_TRUE(captured.events().empty());

    // d3 is in library 2, which has no request, so it is removed.
    ASSERT_EQ(drives.uninstallDrive(d3, nullptr), 0);
    EXPECT_EQ(rowCount<MMDrive>(), 2);
    EXPECT_EQ(rowCount<MMDriveController>(), 4) << "controllers stay";
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, ev::kRemoved);
    ASSERT_EQ(captured.alerts().size(), 1u);
    // Removal posts one removed event and one alert with the clear flag set.
    EXPECT_EQ(captured.alerts()[0].fields.clearCondition, true);
    // removeDrive reports success for an id that has no row.
    EXPECT_EQ(drives.removeDrive(9999, nullptr), 0);
}

TEST_F(DriveUsage, RemoveByMasterPoolIsAllOrNothing) {
    // The second drive delete fails, so the whole removal must be undone.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    EXPECT_EQ(drives.removeByMasterPool(mp1, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(rowCount<MMDrive>(), 3);
    ASSERT_EQ(drives.removeByMasterPool(mp1, nullptr), 0);
    // Both mp1 drives go and d3 stays.
    EXPECT_EQ(rowCount<MMDrive>(), 1);
}

}  // namespace
}  // namespace mmdb::test
