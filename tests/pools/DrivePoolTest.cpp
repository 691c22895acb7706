// Drive pools: reads, lists, setters, switches with their events, and the questions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/pools/PoolFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/ListedValues.h"
#include "tests/support/TextWidthCases.h"

namespace mmdb::test {
namespace {

// Every test starts with one host, one library "Lib" and one master pool on it. list and count are
// the out-parameters shared by all list calls.
class DrivePools : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        host = addHost("mover");
        library = addLibrary("Lib");
        masterPool = addMasterPool(library);
    }
    // Reads the row fresh each time, so checks see what the setters wrote. It uses EXPECT because
    // a function that returns a value cannot use ASSERT.
    MMDrivePool_t pool(int id) {
        MMDrivePool_t row;
        EXPECT_EQ(drivePools.getInfo(id, row, nullptr), 0) << id;
        return row;
    }
    // count by reference: it is read after the list operation has run.
    std::vector<int> ids(MmStatus answer, MMDrivePool_t*& list, const int& count) {
        EXPECT_EQ(answer, 0);
        // The ids come back in list order, and tests compare whole vectors, so order is part of
        // each expectation.
        return listed(drivePools, list, count, &MMDrivePool_t::DrivePoolId);
    }
    // Inserts an on-line drive into the given master pool with the given type, attributes and
    // broken flag. It then adds a controller row that ties the drive to the drive pool and the
    // fixture's host.
    int addDrive(int masterPoolId, int drivePoolId, int driveTypeId, int attributes = 0, int broken = 0) {
        sql("INSERT INTO MMDrive (DriveName, DriveSoftState, DriveEnabled, DriveBroken, MasterPoolId, DriveTypeId, "
            "Attributes) VALUES ('d', 1, 1, " + std::to_string(broken) + ", " + std::to_string(masterPoolId) + ", " +
            std::to_string(driveTypeId) + ", " + std::to_string(attributes) + ")");
        // The new drive is taken to be the one with the highest id, which holds while nothing else
        // inserts drives.
        const int drive = static_cast<int>(scalar("SELECT MAX(DriveId) FROM MMDrive"));
        sql("INSERT INTO MMDriveController (DriveId, DrivePoolId, ClientId) VALUES (" + std::to_string(drive) + ", " +
            std::to_string(drivePoolId) + ", " + std::to_string(host) + ")");
        return drive;
    }
    int host = 0, library = 0, masterPool = 0;
    MMDrivePool_t* list = nullptr;
    int count = 0;
};

// Pools are on line only when both soft state and enabled are 1: soft state 5 and enabled 7 count
// as off. Going off line posts 0x20000045 and coming on line posts 0x20000046. A switch that
// changes no value, or leaves the pool off line, posts nothing.
TEST_F(DrivePools, SwitchesWriteOnlyAChangeAndAnnounceOnLineChanges) {
    enum Op { SoftOff, SoftOn, Off, On };
    struct Case { int soft; int enabled; Op op; int softAfter; int enabledAfter; int event; };
    const Case cases[] = {
        {1, 1, SoftOff, 0, 1, 0x20000045},
        {0, 1, SoftOff, 0, 1, 0},
        {1, 0, SoftOff, 0, 0, 0},           // was not on line
        {0, 1, Off, 0, 0, 0},
        {1, 1, Off, 1, 0, 0x20000045},
        {0, 0, On, 0, 1, 0},                // still soft-off afterwards
        {1, 0, On, 1, 1, 0x20000046},
        {0, 0, SoftOn, 1, 0, 0},
        {1, 1, SoftOn, 1, 1, 0},            // already on: nothing
        {5, 1, Off, 5, 0, 0},               // 5 counts as off: not on line before
        {5, 1, SoftOn, 1, 1, 0x20000046},
        {1, 7, SoftOff, 0, 7, 0},
    };
    for (const Case& c : cases) {
        const int id = addDrivePool(masterPool, host, "Pool'A", 0, c.soft, c.enabled);
        CaptureEvents captured;
        MmStatus answer = -1;
        switch (c.op) {
            case SoftOff: answer = drivePools.setSoftStateDisabled(id, nullptr); break;
            case SoftOn: answer = drivePools.setSoftStateEnabled(id, nullptr); break;
            case Off: answer = drivePools.setDisabled(id, nullptr); break;
            case On: answer = drivePools.setEnabled(id, nullptr); break;
        }
        // Labels failures with the starting state and the operation's enum number.
        const std::string name = std::to_string(c.soft) + "/" + std::to_string(c.enabled) + " op " +
                                 std::to_string(c.op);
        EXPECT_EQ(answer, 0) << name;
        EXPECT_EQ(pool(id).DrivePoolSoftState, c.softAfter) << name;
        EXPECT_EQ(pool(id).DrivePoolEnabled, c.enabledAfter) << name;
        const auto events = captured.events();
        if (c.event == 0) {
            EXPECT_TRUE(events.empty()) << name;
            continue;
        }
        // The event carries Info severity, flags 256, the pool's host and library, and the pool
        // name as its only text.
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_EQ(events[0].messageId, c.event);
        EXPECT_EQ(events[0].severity, events::EventSeverity::Info);
        EXPECT_EQ(events[0].flags, 256);
        EXPECT_EQ(events[0].maClientId, host);
        EXPECT_EQ(events[0].libraryId, library);
        EXPECT_EQ(texts(events[0]), std::vector<std::string>{"Pool'A"});
    }
    MMDrivePool_t untouched;
    // A missing pool fails with status 261.
    EXPECT_EQ(drivePools.setEnabled(9999, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 261);
    const int failing = addDrivePool(masterPool, host, "P", 0, 1, 1);
    CaptureEvents captured;
    // When the update fails, the call returns -1 with status 289 and posts no event.
    db::injectFailure("MMDrivePool", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(drivePools.setDisabled(failing, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 289);
    EXPECT_TRUE(captured.events().empty());
    (void)untouched;
}

// The master pool 9999 does not exist, so the library cannot be found. The event is still posted,
// with library 0. Flags follow the message id: 256 for 0x20000045, 0 for the other.
TEST_F(DrivePools, EventOfAPoolWhoseLibraryCannotBeReadCarriesLibraryZero) {
    const int id = addDrivePool(9999, host, "Lost");
    CaptureEvents captured;
    drivePools.postInfoEvent(pool(id), 0x20000045, nullptr);
    drivePools.postInfoEvent(pool(id), 0x12345, nullptr);
    ASSERT_EQ(captured.events().size(), 2u);
    EXPECT_EQ(captured.events()[0].libraryId, 0);
    EXPECT_EQ(captured.events()[0].flags, 256);
    EXPECT_EQ(captured.events()[1].flags, 0);
}

// The two reservations whose job was not interrupted count, so limits below 2 are refused with
// status 103. A limit of -1 is accepted.
TEST_F(DrivePools, SwitchingLimitRespectsTheReservedDrives) {
    const int id = addDrivePool(masterPool, host);
    const std::string reserve = "INSERT INTO MMResource (DrivePoolId, HasJobInterrupted) VALUES (" +
                                std::to_string(id);
    sql(reserve + ", 0)");
    sql(reserve + ", 0)");
    sql(reserve + ", 1)");  // interrupted: not counted
    struct Case { int limit; MmStatus answer; };
    for (const Case c : {Case{0, -1}, Case{1, -1}, Case{2, 0}, Case{5, 0}, Case{-1, 0}}) {
        // Each case starts from 99, so a refused call shows 99 left unchanged.
        sql("UPDATE MMDrivePool SET MaxDrivesToSwitch = 99");
        EXPECT_EQ(drivePools.setMaxDrivesToSwitch(id, c.limit, nullptr), c.answer) << c.limit;
        EXPECT_EQ(pool(id).MaxDrivesToSwitch, c.answer == 0 ? c.limit : 99) << c.limit;
        if (c.answer != 0) {
            EXPECT_EQ(drivePools.getErrorCode(), 103);
        }
    }
    // id + 1 has no row and fails with status 261.
    EXPECT_EQ(drivePools.setMaxDrivesToSwitch(id + 1, 3, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 261);
}

// A null name gives 109, an empty one 111 and one of 257 bytes 112. The watched-statement list
// proves each refusal happens before any database statement runs.
TEST_F(DrivePools, NamesAreCheckedBeforeAnyStatementAndStoredAsData) {
    const int id = addDrivePool(masterPool, host, "Plain");
    db::watchStatements(true);
    const std::string tooLong(257, 'n');
    struct Case { const char* name; int status; };
    MMDrivePool_t row;
    for (const Case c : {Case{nullptr, 109}, Case{"", 111}, Case{tooLong.c_str(), 112}}) {
        EXPECT_EQ(drivePools.getInfo(c.name, row, nullptr), -1);
        EXPECT_EQ(drivePools.getErrorCode(), c.status);
        EXPECT_EQ(drivePools.renameDrivePool(id, c.name, nullptr), -1);
        EXPECT_EQ(drivePools.getErrorCode(), c.status);
    }
    EXPECT_EQ(drivePools.setDrivepoolName(id, nullptr, nullptr), -1);
    // Only the status of this second call is checked; the one before it is only expected to fail.
    EXPECT_EQ(drivePools.setCopyMgrAccessPath(id, nullptr, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 109);
    EXPECT_EQ(drivePools.getInfoByDriveIdAndMANameForMagneticDisk(1, nullptr, row, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 109);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    // Quotes, a format specifier, a percent sign and a two-byte character, padded to exactly 256
    // bytes, the longest accepted name. Finding the pool by this name shows it was stored as data.
    std::string hostile = "O'Brien's %d pool \xC3\xBC";
    hostile += std::string(256 - hostile.size(), 'x');
    ASSERT_EQ(hostile.size(), 256u);
    ASSERT_EQ(drivePools.renameDrivePool(id, hostile.c_str(), nullptr), 0);
    ASSERT_EQ(drivePools.getInfo(hostile.c_str(), row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolId, id);
    ASSERT_EQ(drivePools.setCopyMgrAccessPath(id, "\\\\srv\\it's%s", nullptr), 0);
    EXPECT_STREQ(pool(id).CopyMgrAccessPath, "\\\\srv\\it's%s");
    sql("INSERT INTO MMDrive (DriveName, MasterPoolId) VALUES ('d', " + std::to_string(masterPool) + ")");
    const int drive = static_cast<int>(scalar("SELECT MAX(DriveId) FROM MMDrive"));
    // The doubled quote in the SQL literal stores the name mover's.
    sql("UPDATE APP_Client SET name = 'mover''s' WHERE id = " + std::to_string(host));
    ASSERT_EQ(drivePools.getInfoByDriveIdAndMANameForMagneticDisk(drive, "mover's", row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolId, id);
    // A name shaped like an injected condition matches no host, so no row is found.
    EXPECT_EQ(drivePools.getInfoByDriveIdAndMANameForMagneticDisk(drive, "x' OR '1'='1", row, nullptr), -1);
}

// Each entry gives a label, the object whose status is read, a setter, the width 256, a query to
// read the stored value back, and the status a too-wide value must produce.
TEST_F(DrivePools, UncheckedPoolNamesWiderThanTheirColumnAreRefusedWithTheUpdateStatus) {
    const int id = addDrivePool(masterPool, host, "Plain");
    checkTextWidths({
        {"drive pool", drivePools,
         [&](const std::string& text) { return drivePools.setDrivepoolName(id, text.c_str(), nullptr); }, 256,
         "SELECT DrivePoolName FROM MMDrivePool WHERE DrivePoolId = " + std::to_string(id), MM_STATUS_UPDATE_FAILED},
        {"master pool", masterPools,
         [&](const std::string& text) { return masterPools.setMasterpoolName(masterPool, text.c_str(), nullptr); },
         256, "SELECT MasterPoolName FROM MMMasterPool WHERE MasterPoolId = " + std::to_string(masterPool),
         MM_STATUS_UPDATE_FAILED},
    });
}

// Pool type 3 gives NAS whatever the NDMP host. A type-0 pool gives NDMP only when its NDMP host
// has OSType 5 (host 5). Host 6, no host or an unknown host give REGULAR.
TEST_F(DrivePools, DataPathTypeFromPoolTypeAndNdmpHost) {
    sql("INSERT INTO MMNDMPHostInfo (NDMPHostId, OSType) VALUES (5, 5), (6, 3)");
    struct Case { int type; int ndmpHost; MMS2DataPathType expected; };
    const Case cases[] = {
        {3, 5, MMS2_DATAPATH_TYPE_NAS},
        {0, 0, MMS2_DATAPATH_TYPE_REGULAR},
        {0, 5, MMS2_DATAPATH_TYPE_NDMP},
        {0, 6, MMS2_DATAPATH_TYPE_REGULAR},
        {0, 42, MMS2_DATAPATH_TYPE_REGULAR},  // no such NDMP host
    };
    for (const Case& c : cases) {
        const int id = addDrivePool(masterPool, host, "P", c.type);
        ASSERT_EQ(drivePools.setNDMPHostId(id, c.ndmpHost, nullptr), 0);
        // Preset to 9, a value no case expects, so the test can tell whether the call wrote to it.
        MMS2DataPathType type = static_cast<MMS2DataPathType>(9);
        EXPECT_EQ(drivePools.getDataPathType(id, type), 0) << c.type << "/" << c.ndmpHost;
        EXPECT_EQ(type, c.expected) << c.type << "/" << c.ndmpHost;
    }
    MMS2DataPathType type = static_cast<MMS2DataPathType>(9);
    EXPECT_EQ(drivePools.getDataPathType(9999, type), -1);
    // A missing pool fails and leaves the out-value untouched.
    EXPECT_EQ(type, static_cast<MMS2DataPathType>(9));
    const int id = addDrivePool(masterPool, host, "P", 0);
    ASSERT_EQ(drivePools.setNDMPHostId(id, 5, nullptr), 0);
    // A failure opening the NDMP host table gives status 261 here, not the 283 that other read
    // failures give.
    db::injectFailure("MMNDMPHostInfo", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(drivePools.getDataPathType(id, type), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 261);
}

// Support comes from MMRecFmtMedTyp rows whose drive type matches a drive in the pool's master
// pool. Format 21 pairs with drive type 3, which is present; format 22 pairs with type 4, which is
// not.
TEST_F(DrivePools, RecordingFormatSupportComesFromTheMasterPoolsDrives) {
    const int id = addDrivePool(masterPool, host);
    bool supported = true;
    ASSERT_EQ(drivePools.isFormatSupported(id, 21, supported, nullptr), 0);
    EXPECT_FALSE(supported);  // no drives, no formats
    sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (21, 'LTO7'), (22, 'LTO8')");
    sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (21, 1, 3), (22, 1, 4)");
    addDrive(masterPool, id, 3);
    ASSERT_EQ(drivePools.isFormatSupported(id, 21, supported, nullptr), 0);
    EXPECT_TRUE(supported);
    ASSERT_EQ(drivePools.isFormatSupported(id, 22, supported, nullptr), 0);
    EXPECT_FALSE(supported);
    db::injectFailure("MMRecordingFormats", 1105, {.operations = db::Op::Open});
    supported = true;
    // When the query fails, supported keeps its previous value, the status is 283 and an error
    // text is set.
    EXPECT_EQ(drivePools.isFormatSupported(id, 21, supported, nullptr), -1);
    EXPECT_TRUE(supported);
    EXPECT_EQ(drivePools.getErrorCode(), 283);
    EXPECT_NE(std::string(drivePools.getLastErrorText()), "");
}

// Enabled type-3 pools are ordered by how many unbroken drives have attribute 128 set (the values
// 128 and 129 both count). Here "more" has 2, "fewer" has 1 and "plainOnly" has 0. The disabled
// pool and the type-0 pool are left out.
TEST_F(DrivePools, EnabledNasPoolsComeByTheirUsablePreferredDrivesFirst) {
    const int fewer = addDrivePool(masterPool, host, "A", 3);
    const int more = addDrivePool(masterPool, host, "B", 3);
    const int plainOnly = addDrivePool(masterPool, host, "C", 3);
    addDrivePool(masterPool, host, "notNas", 0);
    addDrivePool(masterPool, host, "disabled", 3, 1, 0);
    addDrive(masterPool, fewer, 1, 128);
    addDrive(masterPool, fewer, 1, 128, 1);  // broken: not usable
    addDrive(masterPool, more, 1, 128);
    addDrive(masterPool, more, 1, 129);
    addDrive(masterPool, plainOnly, 1, 0);
    addDrive(masterPool, plainOnly, 1, 0);
    EXPECT_EQ(ids(drivePools.getListOfEnabledNasDrvPools(library, list, count, nullptr), list, count),
              (std::vector<int>{more, fewer, plainOnly}));
    // The only enabled non-NAS pool of the library is the type-0 "notNas".
    EXPECT_EQ(ids(drivePools.getListOfEnabledNonNasDrvPools(library, list, count, nullptr), list, count).size(), 1u);
}

TEST_F(DrivePools, ListsByHostLibraryAndMountPathKind) {
    const int otherHost = addHost("other");
    const int magnetic = addDrivePool(masterPool, host, "mag", 10001);
    const int tape = addDrivePool(masterPool, otherHost, "tape", 0);
    const int elsewhere = addDrivePool(addMasterPool(addLibrary("L2")), host, "far", 10001);
    // MMMountPath draws no id of its own: the test gives them.
    const int centera = 11;
    sql("INSERT INTO MMMountPath (MountPathId, MasterPoolId, MountPathTypeId) VALUES (11, " +
        std::to_string(masterPool) + ", 1)");
    sql("INSERT INTO MMMountPath (MountPathId, MasterPoolId, MountPathTypeId) VALUES (12, " +
        std::to_string(masterPool + 1) + ", 7)");
    // Lists by library ignore the host. Adding the host narrows the result, and the magnetic list
    // by host spans libraries.
    EXPECT_EQ(ids(drivePools.getList(library, list, count, nullptr), list, count), (std::vector<int>{magnetic, tape}));
    EXPECT_EQ(ids(drivePools.getList(library, host, list, count, nullptr), list, count), std::vector<int>{magnetic});
    EXPECT_EQ(ids(drivePools.getMagDrivePoolListByHostId(host, list, count, nullptr), list, count),
              (std::vector<int>{magnetic, elsewhere}));
    // Centera mount path 0 and mount path 11 both yield the first master pool's magnetic pool.
    // Mount path 12's master pool yields nothing.
    EXPECT_EQ(ids(drivePools.getListForCenteraMountPath(0, list, count, nullptr), list, count),
              std::vector<int>{magnetic});
    EXPECT_EQ(ids(drivePools.getListForCenteraMountPath(centera, list, count, nullptr), list, count),
              std::vector<int>{magnetic});
    EXPECT_EQ(ids(drivePools.getListForCenteraMountPath(centera + 1, list, count, nullptr), list, count),
              std::vector<int>{});
    bool cloud = true;
    // "elsewhere", whose master pool has the type-7 mount path, reports cloud storage. "magnetic",
    // on the type-1 one, does not.
    ASSERT_EQ(drivePools.isDrivePoolForCloudStorage(magnetic, cloud, nullptr), 0);
    EXPECT_FALSE(cloud);
    ASSERT_EQ(drivePools.isDrivePoolForCloudStorage(elsewhere, cloud, nullptr), 0);
    EXPECT_TRUE(cloud);
    bool magneticFlag = false;
    ASSERT_EQ(drivePools.isDrivePoolMagnetic(magnetic, magneticFlag), 0);
    EXPECT_TRUE(magneticFlag);
    ASSERT_EQ(drivePools.isDrivePoolMagnetic(tape, magneticFlag), 0);
    EXPECT_FALSE(magneticFlag);

    const std::string ndmp = "UPDATE MMDrivePool SET NDMPHostId = 4 WHERE DrivePoolId IN (";
    sql(ndmp + std::to_string(magnetic) + ", " + std::to_string(tape) + ")");
    // Pools with NDMP host 4 are reset to 0. Calling again when none match still succeeds.
    ASSERT_EQ(drivePools.unsetNDMPHostId(4, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool WHERE NDMPHostId <> 0"), 0);
    EXPECT_EQ(drivePools.unsetNDMPHostId(4, nullptr), 0);
}

// "Enabled" here is the enabled column alone, so "magnetic" with soft state 0 is listed. NAS means
// type 3, and the NRS lists hold enabled pools with a nonzero NDMP host. Lists by host and master
// pool, and by NDMP host, ignore enabled.
TEST_F(DrivePools, EnabledListsSelectByStateTypeNdmpHostAndPlace) {
    const int otherHost = addHost("other");
    const int secondPool = addMasterPool(library, "MP2");
    const int farPool = addMasterPool(addLibrary("L2"), "MP3");
    const int plain = addDrivePool(masterPool, host, "plain", 0);
    const int nas = addDrivePool(masterPool, host, "nas", 3);
    const int nrs = addDrivePool(secondPool, host, "nrs", 0);
    const int off = addDrivePool(masterPool, host, "off", 0, 1, 0);
    const int far = addDrivePool(farPool, otherHost, "far", 3);
    const int offNas = addDrivePool(masterPool, host, "offNas", 3, 1, 0);
    const int magnetic = addDrivePool(masterPool, host, "mag", 10001, 0);  // soft state off: still "enabled"
    sql("UPDATE MMDrivePool SET NDMPHostId = 5 WHERE DrivePoolId IN (" + std::to_string(nrs) + ", " +
        std::to_string(offNas) + ")");
    sql("UPDATE MMDrivePool SET NDMPHostId = 0 WHERE NDMPHostId IS NULL");  // no NDMP host, as the library writes it
    struct Case {
        const char* what;
        std::function<MmStatus()> run;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all enabled", [&] { return drivePools.getListOfAllEnabledDrvPools(list, count, nullptr); },
         {plain, nas, nrs, far, magnetic}},
        {"enabled of the library", [&] { return drivePools.getListOfEnabledDrvPools(library, list, count, nullptr); },
         {plain, nas, nrs, magnetic}},
        {"enabled of a master pool",
         [&] { return drivePools.getListOfEnabledDrvPoolsByMP(masterPool, list, count, nullptr); },
         {plain, nas, magnetic}},
        {"enabled NAS of a master pool",
         [&] { return drivePools.getListOfEnabledNasDrvPoolsByMP(masterPool, list, count, nullptr); }, {nas}},
        {"enabled non-NAS of the library",
         [&] { return drivePools.getListOfEnabledNonNasDrvPools(library, list, count, nullptr); },
         {plain, nrs, magnetic}},
        {"enabled non-NAS of a master pool",
         [&] { return drivePools.getListOfEnabledNonNasDrvPoolsByMP(masterPool, list, count, nullptr); },
         {plain, magnetic}},
        {"enabled NRS of the library",
         [&] { return drivePools.getListOfEnabledNRSDrvPools(library, list, count, nullptr); }, {nrs}},
        {"enabled NRS of the second master pool",
         [&] { return drivePools.getListOfEnabledNRSDrvPoolsByMP(secondPool, list, count, nullptr); }, {nrs}},
        {"enabled NRS of the first master pool (only a disabled one)",
         [&] { return drivePools.getListOfEnabledNRSDrvPoolsByMP(masterPool, list, count, nullptr); }, {}},
        {"enabled of the host", [&] { return drivePools.getListOfEnabledByHostId(host, list, count, nullptr); },
         {plain, nas, nrs, magnetic}},
        {"all magnetic", [&] { return drivePools.getAllMagDrivePoolList(list, count, nullptr); }, {magnetic}},
        {"host and master pool",
         [&] { return drivePools.getListByHostAndMasterPool(host, masterPool, list, count, nullptr); },
         {plain, nas, off, offNas, magnetic}},
        {"other host and master pool",
         [&] { return drivePools.getListByHostAndMasterPool(otherHost, masterPool, list, count, nullptr); }, {}},
        {"NDMP host", [&] { return drivePools.getListByNDMPHostId(5, list, count, nullptr); }, {nrs, offNas}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(c.run(), list, count), c.expected) << c.what;
}

TEST_F(DrivePools, LookUpsThroughControllersDrivesAndMountPaths) {
    const int tape = addDrivePool(masterPool, host, "tape", 0);
    const int other = addDrivePool(masterPool, host, "other", 0);
    const int drive = addDrive(masterPool, other, 7);
    const long long controller = scalar("SELECT DriveControllerId FROM MMDriveController WHERE DriveId = " +
                                        std::to_string(drive));
    EXPECT_EQ(pool(tape).DrivePoolId, tape);
    MMDrivePool_t row;
    // A drive controller leads straight to the drive pool its row names.
    ASSERT_EQ(drivePools.getInfoByDriveControllerID(static_cast<int>(controller), row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolId, other);
    // By the drive's master pool: the first pool of it.
    ASSERT_EQ(drivePools.getInfoByDriveIdForMagneticDisk(drive, row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolId, tape);
    EXPECT_EQ(drivePools.getInfoByDriveIdForMagneticDisk(drive + 1, row, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // A device behind a mount path of the master pool, with a controller on the host: the
    // host's pool of that master pool; the same device through another host's controller: none.
    const int otherHost = addHost("other");
    const long long mountPath = 15;
    sql("INSERT INTO MMMountPath (MountPathId, MasterPoolId, LibraryId) VALUES (15, " + std::to_string(masterPool) +
        ", " + std::to_string(library) + ")");
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, DeviceId) VALUES (" + std::to_string(mountPath) + ", 40)");
    sql("INSERT INTO MMDeviceController (ClientId, DeviceId) VALUES (" + std::to_string(host) + ", 40), (" +
        std::to_string(otherHost) + ", 40)");
    // The host's controller was inserted first, so it has the lower id.
    const int hostController = static_cast<int>(scalar("SELECT MIN(DeviceControllerId) FROM MMDeviceController"));
    const int otherController = static_cast<int>(scalar("SELECT MAX(DeviceControllerId) FROM MMDeviceController"));
    // The device sits behind mount path 15 of the master pool, so the host's controller yields
    // that host's first pool there. A host with no pool on the master pool, or a controller of
    // another host, finds none.
    ASSERT_EQ(drivePools.getInfoByDeviceControllerID(hostController, host, row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolId, tape);
    EXPECT_EQ(drivePools.getInfoByDeviceControllerID(otherController, otherHost, row, nullptr), -1)
        << "the other host has no pool on the master pool";
    EXPECT_EQ(drivePools.getInfoByDeviceControllerID(hostController, otherHost, row, nullptr), -1);

    // Pools whose drives take a media type, in the library, on line only.
    sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (1, 300, 7)");
    const int offline = addDrivePool(masterPool, host, "offline", 0, 0, 1);
    addDrive(masterPool, offline, 7);
    addDrive(masterPool, tape, 8);
    EXPECT_EQ(ids(drivePools.getListByMediaTypeInLibrary(300, library, list, count, nullptr), list, count),
              std::vector<int>{other});
    EXPECT_EQ(ids(drivePools.getListByMediaTypeInLibrary(300, library + 1, list, count, nullptr), list, count),
              std::vector<int>{});
}

TEST_F(DrivePools, ColumnSettersAndSoftStateForAll) {
    const int first = addDrivePool(masterPool, host, "first", 0, 0, 1);
    const int second = addDrivePool(masterPool, host, "second", 0, 0, 0);
    const int otherHost = addHost("other");
    ASSERT_EQ(drivePools.setDrivePoolType(first, 3, nullptr), 0);
    ASSERT_EQ(drivePools.setHostClientId(first, otherHost, nullptr), 0);
    ASSERT_EQ(drivePools.setCostCategory(first, 12, nullptr), 0);
    EXPECT_EQ(pool(first).DrivePoolType, 3);
    EXPECT_EQ(pool(first).ClientId, otherHost);
    EXPECT_EQ(pool(first).CostCategoryId, 12);
    EXPECT_EQ(pool(second).ClientId, host);
    // Unlike setEnabled, a cost-category setter that matches no row reports success.
    EXPECT_EQ(drivePools.setCostCategory(first + 100, 1, nullptr), 0) << "no row is success";

    CaptureEvents captured;
    // Raises soft state to 1 on every pool but leaves enabled alone. It posts no event, even for
    // "first", which setSoftStateEnabled would have announced.
    ASSERT_EQ(drivePools.enableSoftStatesForAll(nullptr), 0);
    EXPECT_EQ(pool(first).DrivePoolSoftState, 1);
    EXPECT_EQ(pool(second).DrivePoolSoftState, 1);
    EXPECT_EQ(pool(second).DrivePoolEnabled, 0) << "only the soft state";
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(DrivePools, DescriptionGoesThroughTheDescriptionProcedure) {
    const int id = addDrivePool(masterPool, host);
    // The quote inside the description is stored as written.
    ASSERT_EQ(drivePools.setDescription(id, "tape pool 'A'", nullptr), 0);
    EXPECT_STREQ(pool(id).Descript, "tape pool 'A'");
    // A null description is stored as an empty string.
    ASSERT_EQ(drivePools.setDescription(id, nullptr, nullptr), 0);
    EXPECT_STREQ(pool(id).Descript, "");
}

}  // namespace
}  // namespace mmdb::test
