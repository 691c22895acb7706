// Mount paths: one-row look-ups, the host views and the counts over one small fixture.
#include <functional>
#include <string>
#include <vector>

#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

using Ids = std::vector<int>;

// Host 10 reaches library 1 through a library controller and the shared paths of library 1
// through device controllers; host 20 owns library 2; client 30 runs on host 10 ('Active Physical
// Node') and reaches library 3 and a shared path.
class HostViews : public MountPathTest {
protected:
    // Library n's master pool has id n, so the MasterPool case for pool 2 finds library 2's paths
    // 8 and 9.
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        addLibrary(2);
        addLibrary(3);
        addLibraryController(1, 10);
        addLibraryController(2, 20);
        addLibraryController(3, 30);
        // Client 30 gets 'Active Physical Node' 10, which puts its paths 10 and 11 in host 10's
        // all-VMs views.
        addVirtualHost(30, 10);

        addMountPath(1, 0, 1);                   // local of host 10
        addMountPath(2, 4, 1, 100);              // shared, controller with access bit 2
        addMountPath(3, 5, 1, 101);              // shared, controller without it
        addMountPath(4, 6, 1, 102);              // shared, bit 2
        addMountPath(5, 7, 1, 103);              // cloud
        addMountPath(6, 2, 1, 104);              // dynamic SAN, bit 2, SCSI reserved
        addMountPath(7, 2, 1, 105);              // dynamic SAN, neither
        addMountPath(8, 0, 2);                   // local of host 20
        addMountPath(9, 4, 2, 106);              // shared of host 20
        addMountPath(10, 0, 3);                  // local of client 30
        addMountPath(11, 4, 3, 107);             // shared of client 30
        addMountPath(12, 0, 1, 0, 3);            // local of host 10, from a domain of another type
        // Access types 2 and 3 both carry the value-2 bit (binary 10 and 11), so paths 2, 4 and 6
        // sit on bit-2 controllers; access type 0 carries no bit.
        addDeviceController(10, 100, 2);
        addDeviceController(10, 101, 0);
        addDeviceController(10, 102, 3);
        addDeviceController(10, 103, 0);
        // This is the fifth controller, so its id is the fixture's running count, 5; it finds path
        // 6 in the one-row look-ups.
        dynController = addDeviceController(10, 104, 2, 1);
        addDeviceController(10, 105, 0, 0);
        addDeviceController(20, 106, 2);
        addDeviceController(30, 107, 2);
    }
    int dynController = 0;
};

using ListRead = std::function<MmStatus(MMMountPathDB&, MMMountPath_t*&, int&)>;

// For host 10, the regular lists hold only the local paths 1 and 12, and the shared lists hold
// only paths reached through its device controllers. The all-VMs lists without the dynamic flag
// hold only the paths of client 30, which runs on host 10.
TEST_F(HostViews, EveryListAnswersItsPathsInAscendingIds) {
    struct Case {
        const char* name;
        ListRead read;
        Ids expected;
    };
    // Without the dynamic flag, a shared list takes types 4 to 7 on host 10's controllers (2, 3,
    // 4, 5). With the flag, the test expects only paths on bit-2 controllers, the dynamic 6
    // included (2, 4, 6). The non-cloud variants drop types 6 and 7; with the flag they add both
    // dynamic paths 6 and 7, whatever their access bit.
    const std::vector<Case> cases = {
        {"RevevEzuze", [](auto& db, auto& l, int& c) { return db.getListForRevevEzuze(10, l, c, nullptr); },
         {1, 2, 3, 4, 5, 6, 7, 12}},
        {"NonDynamicRevevEzuze",
         [](auto& db, auto& l, int& c) { return db.getNonDynamicListForRevevEzuze(10, l, c, nullptr); },
         {1, 2, 3, 4, 5, 12}},
        {"MagListForMA", [](auto& db, auto& l, int& c) { return db.getMagListForMA(10, l, c, nullptr); },
         {1, 2, 3, 4, 5, 6, 7, 12}},
        {"MagListForLibraryAndHost",
         [](auto& db, auto& l, int& c) { return db.getMagListForLibraryAndHost(1, 10, l, c, nullptr); },
         {2, 3, 4, 5, 6, 7}},
        {"Regular", [](auto& db, auto& l, int& c) { return db.getRegularMagneticMPList(10, l, c, nullptr); },
         {1, 12}},
        {"RegularAllVMs",
         [](auto& db, auto& l, int& c) { return db.getRegularMagneticMPListForAllVMs(10, l, c, nullptr); }, {10}},
        {"Shared", [](auto& db, auto& l, int& c) { return db.getSharedMagneticMPList(10, l, c, nullptr, false); },
         {2, 3, 4, 5}},
        {"SharedWithDynamic",
         [](auto& db, auto& l, int& c) { return db.getSharedMagneticMPList(10, l, c, nullptr, true); }, {2, 4, 6}},
        {"SharedAllVMs",
         [](auto& db, auto& l, int& c) { return db.getSharedMagneticMPListForAllVMs(10, l, c, nullptr, false); },
         {11}},
        {"SharedAllVMsWithDynamic",
         [](auto& db, auto& l, int& c) { return db.getSharedMagneticMPListForAllVMs(10, l, c, nullptr, true); },
         {2, 4, 6}},
        {"NonCloudShared",
         [](auto& db, auto& l, int& c) { return db.getNonCloudSharedMagneticMPList(10, l, c, nullptr, false); },
         {2, 3}},
        {"NonCloudSharedWithDynamic",
         [](auto& db, auto& l, int& c) { return db.getNonCloudSharedMagneticMPList(10, l, c, nullptr, true); },
         {2, 3, 6, 7}},
        {"Cloud", [](auto& db, auto& l, int& c) { return db.getCloudMPList(10, l, c, nullptr); }, {5}},
        {"Dynamic", [](auto& db, auto& l, int& c) { return db.getDynamicMagneticMPList(10, l, c, nullptr); }, {6}},
        {"OfLocal",
         [](auto& db, auto& l, int& c) {
             // Path 12 is also a type-0 path of host 10, but it comes from domain 3. It is left
             // out here and in NotShared4, while the RevevEzuze, regular and library lists keep
             // it.
             return db.getMountPathsOfOrNotOfType(10, MOUNTPATH_TYPE_LOCAL, true, l, c, nullptr);
         },
         {1}},
        {"OfShared4",
         [](auto& db, auto& l, int& c) {
             return db.getMountPathsOfOrNotOfType(10, MOUNTPATH_TYPE_SHARED_4, true, l, c, nullptr);
         },
         {2}},
        {"NotLocal",
         [](auto& db, auto& l, int& c) {
             // Every type other than local is taken, across all shared kinds, the dynamic paths 6
             // and 7 included.
             return db.getMountPathsOfOrNotOfType(10, MOUNTPATH_TYPE_LOCAL, false, l, c, nullptr);
         },
         {2, 3, 4, 5, 6, 7}},
        {"NotShared4",
         [](auto& db, auto& l, int& c) {
             // Only type 4 is dropped, so the local path 1 stays.
             return db.getMountPathsOfOrNotOfType(10, MOUNTPATH_TYPE_SHARED_4, false, l, c, nullptr);
         },
         {1, 3, 4, 5, 6, 7}},
        {"Library", [](auto& db, auto& l, int& c) { return db.getListForLibrary(1, l, c, nullptr); },
         {1, 2, 3, 4, 5, 6, 7, 12}},
        {"MasterPool", [](auto& db, auto& l, int& c) { return db.getInfoByMasterPoolId(2, l, c, nullptr); },
         {8, 9}},
        {"Device", [](auto& db, auto& l, int& c) { return db.getListForDevice(103, l, c, nullptr); }, {5}},
        {"Side", [](auto& db, auto& l, int& c) { return db.getListBySide(1004, l, c, nullptr); }, {4}},
        {"OtherHost", [](auto& db, auto& l, int& c) { return db.getSharedMagneticMPList(20, l, c, nullptr, false); },
         {9}},
        {"NoPaths", [](auto& db, auto& l, int& c) { return db.getCloudMPList(99, l, c, nullptr); }, {}},
    };
    // Count starts at -1 so that a read which leaves it unset cannot pass for an empty list.
    for (const Case& c : cases) {
        MMMountPath_t* list = nullptr;
        int count = -1;
        // ASSERT ends the loop at the first read that fails, printing its case name and the last
        // error text.
        ASSERT_EQ(c.read(mountPaths, list, count), 0) << c.name << ": " << mountPaths.getLastErrorText();
        EXPECT_EQ(ids(list, count), c.expected) << c.name;
        // ids() frees the list through listed and leaves the pointer null.
        EXPECT_EQ(list, nullptr);
    }
}

// Each MA count is the regular count plus a shared count; the library count is all eight of
// library 1's paths.
TEST_F(HostViews, CountsAddTheirListsAndStayZeroWhenAReadFails) {
    int count = -1;
    ASSERT_EQ(mountPaths.getMountPathCountForMA(10, count, nullptr), 0);
    EXPECT_EQ(count, 6);  // 1, 12 + 2, 3, 4, 5
    ASSERT_EQ(mountPaths.getNonCloudMountPathCountForMA(10, count, nullptr), 0);
    EXPECT_EQ(count, 4);  // 1, 12 + 2, 3
    ASSERT_EQ(mountPaths.getMountPathCountForLibrary(1, count, nullptr), 0);
    EXPECT_EQ(count, 8);

    // The second list read fails: the first one's rows are not reported.
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Open, .passFirst = 1});
    count = -1;
    EXPECT_EQ(mountPaths.getMountPathCountForMA(10, count, nullptr), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_OPEN_FAILED);
}

// Host 40 owns library 4, with local path 20 and shared paths 21 to 23. All three shared paths are
// linked to device 200: 21 through addMountPath and 22 and 23 by hand.
TEST_F(HostViews, CountByTypeCountsSharedPathsOfOneDeviceOnce) {
    addLibrary(4);
    addLibraryController(4, 40);
    addMountPath(20, 0, 4);
    addMountPath(21, 4, 4, 200);
    addMountPath(22, 5, 4);
    addMountPath(23, 6, 4);
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (22, 0, 200), (23, 0, 200)");
    addDeviceController(40, 200);

    int count = -1;
    // The count of paths not of the Centera type takes all four. Paths 21, 22 and 23 share device
    // 200 and count once, so the total is 2.
    ASSERT_EQ(mountPaths.getMountPathCountForMAByType(40, MOUNTPATH_TYPE_CENTERA, false, count, nullptr), 0);
    EXPECT_EQ(count, 2);

    // Paths whose device cannot be read are logged and not counted.
    CaptureLog log;
    // With the device reads failing, none of 21 to 23 counts and only local path 20 is left. The
    // call still answers 0, though the error code is set.
    db::injectFailure("MMDevice", 1105, {.operations = db::Op::Open, .failCount = 3});
    ASSERT_EQ(mountPaths.getMountPathCountForMAByType(40, MOUNTPATH_TYPE_CENTERA, false, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(log.contains("Failed to get device info for mountpath [21]. Error [261:"));
}

// Host 10 has exactly one cloud path (5), and counting it succeeds even though every MMDevice open
// fails.
TEST_F(HostViews, CountByTypeOfASinglePathDoesNotReadItsDevice) {
    db::injectFailure("MMDevice", 1105, {.operations = db::Op::Open});
    int count = -1;
    ASSERT_EQ(mountPaths.getMountPathCountForMAByType(10, MOUNTPATH_TYPE_CLOUD, true, count, nullptr), 0);
    EXPECT_EQ(count, 1);

    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Open});
    // A failure of the mount path read itself does fail the count, and count is reset to 0.
    EXPECT_EQ(mountPaths.getMountPathCountForMAByType(10, MOUNTPATH_TYPE_LOCAL, false, count, nullptr), -1);
    EXPECT_EQ(count, 0);
}

TEST_F(HostViews, OneRowLookUpsFindTheirPath) {
    // Volumes 500 and 501 sit on the sides of paths 3 and 5 and share store 77. Drive pool 60 lies
    // in master pool 2.
    sql("INSERT INTO MMVolume (VolumeId, MediaSideId, SIDBStoreId) VALUES (500, 1003, 77), (501, 1005, 77)");
    sql("INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId) VALUES (60, 2)");
    // Path 9 keeps origin domain 2 from addMountPath, so origin 900 matches only when domain 2 is
    // given.
    sql("UPDATE MMMountPath SET OrigTRMountPathId = 900 WHERE MountPathId = 9");

    struct Case {
        const char* name;
        std::function<MmStatus(MMMountPath_t&)> read;
        int expected;  // 0: no row
    };
    // 'PATH4' finds path4, so the name match ignores letter case. The right name with another side
    // finds nothing, so name and side must both match. Drive pool 60 answers path 8, one of master
    // pool 2's paths 8 and 9.
    const std::vector<Case> cases = {
        {"id", [&](auto& r) { return mountPaths.getInfo(7, r, nullptr); }, 7},
        {"side", [&](auto& r) { return mountPaths.getInfoBySideId(1008, r, nullptr); }, 8},
        {"volume", [&](auto& r) { return mountPaths.getInfoByVolId(500, r, nullptr); }, 3},
        {"media", [&](auto& r) { return mountPaths.getInfoByMediaId(1011, r, nullptr); }, 11},
        {"name and side", [&](auto& r) { return mountPaths.getInfo("PATH4", 1004, r, nullptr); }, 4},
        {"name of another side", [&](auto& r) { return mountPaths.getInfo("path4", 1005, r, nullptr); }, 0},
        {"origin", [&](auto& r) { return mountPaths.getInfoByOrigMPIdAndTRId(900, 2, r, nullptr); }, 9},
        {"origin other domain", [&](auto& r) { return mountPaths.getInfoByOrigMPIdAndTRId(900, 3, r, nullptr); }, 0},
        {"dynamic by controller",
         [&](auto& r) { return mountPaths.getDynSharedMagneticMPInfoByDevCtrl(dynController, r, nullptr); }, 6},
        {"drive pool", [&](auto& r) { return mountPaths.getMountPathByDrivePool(60, r, nullptr); }, 8},
        // The whole 64-bit id: 2^32 + 60 is another pool.
        {"drive pool beyond 32 bits",
         [&](auto& r) { return mountPaths.getMountPathByDrivePool((1ULL << 32) + 60, r, nullptr); }, 0},
        {"missing id", [&](auto& r) { return mountPaths.getInfo(99, r, nullptr); }, 0},
    };
    for (const Case& c : cases) {
        MMMountPath_t row;
        // MountPathId is preset to -5 so that each miss can show the row was left unwritten.
        row.MountPathId = -5;
        const MmStatus answer = c.read(row);
        if (c.expected == 0) {
            EXPECT_EQ(answer, -1) << c.name;
            EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND) << c.name;
            EXPECT_EQ(row.MountPathId, -5) << c.name;
        } else {
            EXPECT_EQ(answer, 0) << c.name << ": " << mountPaths.getLastErrorText();
            EXPECT_EQ(row.MountPathId, c.expected) << c.name;
        }
    }

    MMMountPath_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(mountPaths.getListByStore(77, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (Ids{3, 5}));
}

TEST_F(HostViews, NameLookUpsTakeAnyTextAsData) {
    MMMountPath_t row;
    row.MountPathId = -5;
    EXPECT_EQ(mountPaths.getInfo(nullptr, 1001, row, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(row.MountPathId, -5);

    // Quotes, % and non-ASCII text, and a path of 4,096 characters (over a fixed statement buffer).
    const std::string odd = "D:\\it's 100%' OR '1'='1\\r\xC3\xA9sum\xC3\xA9";
    // The name is 4,095 quotes and an x; every quote must survive as data in both the write and
    // the look-ups.
    const std::string longest = std::string(4095, '\'') + "x";
    for (const std::string& name : {odd, longest}) {
        sql("UPDATE MMMountPath SET MountPathName = '" + std::string(name.size(), '#') + "' WHERE MountPathId = 0");
        MMDebug log;
        // A second MMMountPathDB, on its own logger, writes the name into path 2, so the reads
        // below see only what was stored.
        MMMountPathDB writer(log);
        std::string set = writer.MMDBsprintfSized("MountPathName = N'%b'", name.c_str());
        char where[] = "MountPathId = 2";
        int code = 0;
        ASSERT_EQ(writer.executeUpdateQuery(where, set.data(), code, nullptr), 0);

        // The path is found by the exact text together with path 2's side 1002, and its name must
        // come back byte for byte.
        ASSERT_EQ(mountPaths.getInfo(name.c_str(), 1002, row, nullptr), 0) << mountPaths.getLastErrorText();
        EXPECT_EQ(row.MountPathId, 2);
        EXPECT_EQ(std::string(row.MountPathName), name);
        MMMountPath_t* list = nullptr;
        int count = 0;
        // The list look-up by name takes a std::string and finds the same single path.
        ASSERT_EQ(mountPaths.getListByMountPathName(name, list, count, nullptr), 0);
        EXPECT_EQ(ids(list, count), Ids{2});
    }
}

TEST(MountPathKinds, SharedKindsAreTwoAndFourToSeven) {
    // Types -1 to 8 cover both edges of each shared range, so -1, 0, 1, 3 and 8 must answer false.
    for (int type = -1; type <= 8; ++type)
        EXPECT_EQ(MMMountPathDB::isSharedMountPath(type), type == 2 || (type >= 4 && type <= 7)) << type;
}

}  // namespace
}  // namespace mmdb::test
