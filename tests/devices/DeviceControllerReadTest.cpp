// Device controllers read through the database's procedures and by WHERE text: missing rows per
// operation, the device-then-host order, lists gathered and handed over, caller's arrays bounded,
// fetch failures, long texts whole, isolation type 4 inside a transaction.
#include <functional>
#include <string>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Adds nothing to DeviceTest, so each test here starts from the fixture's tables and its own
// controllers object, and inserts only the rows it needs.
class DeviceControllerRead : public DeviceTest {};

// No rows are inserted, so every read misses. The table records, per read, the status it leaves,
// whether it sets the error flag and whether it sets error text. The reads do not agree on any of
// the three.
TEST_F(DeviceControllerRead, EachOneRowReadReportsAMissingRowWithItsOwnStatusFlagAndText) {
    // status is what getErrorCode must answer after the miss, flag what getErrorFlag must answer,
    // and text whether getLastErrorText must be non-empty.
    struct Case {
        const char* name;
        std::function<MmStatus(MMDeviceController_t&)> read;
        int status;
        bool flag;
        bool text;
    };
    // Example: getInfo answers 261 with text but no flag. The host-and-device and host-and-media
    // reads answer 319 with neither flag nor text.
    const Case cases[] = {
        {"getInfo", [&](auto& row) { return controllers.getInfo(77, row, nullptr); }, 261, false, true},
        {"getInfoByHstAndDeviceId", [&](auto& row) { return controllers.getInfoByHstAndDeviceId(5, 7, row, nullptr); },
         319, false, false},
        {"getInfoByHostAndMediaId", [&](auto& row) { return controllers.getInfoByHostAndMediaId(5, 7, row, nullptr); },
         319, false, false},
        {"getInfoBySnrVolId", [&](auto& row) { return controllers.getInfoBySnrVolId(7, row, nullptr); }, 319, true,
         true},
        {"getDevCtrlInfoByAccessType",
         [&](auto& row) { return controllers.getDevCtrlInfoByAccessType(7, 2, row, nullptr); }, 319, true, true},
        {"getDevCtrlWithScsiReserve", [&](auto& row) { return controllers.getDevCtrlWithScsiReserve(7, row, nullptr); },
         261, true, true},
        {"getMountedAndScsiReservedForDevice",
         [&](auto& row) { return controllers.getMountedAndScsiReservedForDevice(7, row, nullptr); }, 261, true, true},
    };
    for (const Case& c : cases) {
        // Flag and text are reset before each case, so a value left by the previous read cannot
        // satisfy this case's expectation.
        controllers.setErrorFlag(false);
        controllers.setErrorText("");
        MMDeviceController_t row;
        // 42 marks the caller's row. The check after the read shows that a failed read leaves the
        // row as it was.
        row.ClientId = 42;
        EXPECT_EQ(c.read(row), -1) << c.name;
        EXPECT_EQ(controllers.getErrorCode(), c.status) << c.name;
        EXPECT_EQ(controllers.getErrorFlag(), c.flag) << c.name;
        EXPECT_EQ(std::string(controllers.getLastErrorText()).empty(), !c.text) << c.name;
        EXPECT_EQ(row.ClientId, 42) << c.name;
    }
}

// Host 5 has controllers on devices 7 and 8, and host 6 has one on device 7. Only host 5's
// controller of device 7 may come back.
TEST_F(DeviceControllerRead, ReadsByHostAndDeviceOrMediaFindTheHostsController) {
    addDevice(7);
    addDevice(8);
    // addMountPath gives path 3 the media id 1000 + 3 = 1003 and links it to device 7. The media
    // read below therefore reaches device 7 through that link.
    addMountPath(3, 7);
    const int other = addController(5, 8);
    const int mine = addController(5, 7);
    addController(6, 7);
    (void)other;
    MMDeviceController_t row;
    ASSERT_EQ(controllers.getInfoByHstAndDeviceId(5, 7, row, nullptr), 0);
    EXPECT_EQ(row.DeviceControllerId, mine);
    // Swapped arguments name host 7 on device 5: no such controller.
    EXPECT_EQ(controllers.getInfoByHstAndDeviceId(7, 5, row, nullptr), -1);
    // A miss by host and device leaves 319, as in the table of the previous test.
    EXPECT_EQ(controllers.getErrorCode(), 319);

    MMDeviceController_t byMedia;
    ASSERT_EQ(controllers.getInfoByHostAndMediaId(5, 1003, byMedia, nullptr), 0);
    EXPECT_EQ(byMedia.DeviceControllerId, mine);
}

// Texts of 1024 and 2048 characters must come back whole, both from the one-row read and from a
// list read.
TEST_F(DeviceControllerRead, LongTextsArriveWholeInEveryRead) {
    addDevice(7);
    const std::string user(1024, 'u');
    const std::string password(2048, 'p');
    const std::string folder(1024, 'f');
    const int id = addController(5, 7, folder, 2, user);
    // addController takes no password, so it is written with plain SQL. There is only one
    // controller, so no WHERE is needed.
    sql("UPDATE MMDeviceController SET UserPassword = " + q(password));
    MMDeviceController_t row;
    ASSERT_EQ(controllers.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(std::string(row.UserName), user);
    EXPECT_EQ(std::string(row.UserPassword), password);
    EXPECT_EQ(std::string(row.Folder), folder);

    MMDeviceController_t* list = nullptr;
    int count = 0;
    // The controller has access type 2. The next test shows that the read-write list includes such
    // a controller.
    ASSERT_EQ(controllers.getListOfReadWriteByDeviceId(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(list[0].UserPassword), password);
    controllers.DeleteList(list, __FILE__, __LINE__);
}

// The three controllers differ in one column each: alive has access 2, disabled has enabled 0 and
// access 0, and unreachable has accessible 0 and access 2.
TEST_F(DeviceControllerRead, ListsSelectTheirControllersAndNoRowsGiveANonNullEmptyArray) {
    addDevice(7);
    const int alive = addController(5, 7, "", 2);
    const int disabled = addController(6, 7, "", 0);
    sql("UPDATE MMDeviceController SET DeviceControllerEnabled = 0 WHERE DeviceControllerId = " + n(disabled));
    const int unreachable = addController(9, 7, "", 2);
    sql("UPDATE MMDeviceController SET DeviceAccessible = 0 WHERE DeviceControllerId = " + n(unreachable));

    // Each list read is passed as a member pointer, so all four share one call. count starts at
    // -1, so a read that never sets it would show.
    auto ids = [&](auto read) {
        MMDeviceController_t* list = nullptr;
        int count = -1;
        EXPECT_EQ((controllers.*read)(7, list, count, nullptr), 0);
        return listed(controllers, list, count, &MMDeviceController_t::DeviceControllerId);
    };
    // The full list keeps insertion order. The alive list needs both enabled and accessible. The
    // read-write list takes both access-2 rows whatever DeviceAccessible holds. The accessible
    // list takes both accessible rows whatever the enabled flag holds.
    EXPECT_EQ(ids(&MMDeviceControllerDB::getListByDeviceId), (std::vector<int>{alive, disabled, unreachable}));
    EXPECT_EQ(ids(&MMDeviceControllerDB::getListOfAliveByDeviceId), (std::vector<int>{alive}));
    EXPECT_EQ(ids(&MMDeviceControllerDB::getListOfReadWriteByDeviceId), (std::vector<int>{alive, unreachable}));
    EXPECT_EQ(ids(&MMDeviceControllerDB::getAccessibleDevCtrls), (std::vector<int>{alive, disabled}));

    // Device 99 has no controllers. The read still succeeds and hands over a non-null array with
    // count 0. DeleteList frees it and sets the caller's pointer back to null.
    MMDeviceController_t* empty = nullptr;
    int count = -1;
    ASSERT_EQ(controllers.getListByDeviceId(99, empty, count, nullptr), 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(count, 0);
    controllers.DeleteList(empty, __FILE__, __LINE__);
    EXPECT_EQ(empty, nullptr);
}

TEST_F(DeviceControllerRead, HostListsAndTheHostsControllerOfAnotherDeviceOfTheLibrary) {
    // Devices 7, 8 and 10 back mount paths of library 1, device 9 one of library 2; device 8
    // belongs to a DRU.
    for (int device : {7, 8, 9, 10}) addDevice(device);
    // The CASE gives DRUId 3 to device 8 and 0 to every other device in one statement.
    sql("UPDATE MMDevice SET DRUId = CASE DeviceId WHEN 8 THEN 3 ELSE 0 END");
    addMountPath(1, 7);
    addMountPath(2, 8);
    addMountPath(3, 9);
    addMountPath(4, 10);
    // Path 3, and with it device 9, moves to library 2. addMountPath writes library 1 for all the
    // others.
    sql("UPDATE MMMountPath SET LibraryId = 2 WHERE MountPathId = 3");
    // Controllers are inserted on devices 7, 9, 10, 8 in that order, so getList's result follows
    // insertion order, not device number.
    const int on7 = addController(5, 7);
    const int on9 = addController(5, 9);
    const int on10 = addController(5, 10);
    const int on8 = addController(5, 8);
    const int otherHost = addController(6, 8);
    // Only on7, on8 and otherHost get SNR volume 40. Of host 5's controllers, exactly on7 and on8
    // then appear in the dynamic mount path list.
    sql("UPDATE MMDeviceController SET SNRVolumeId = 40 WHERE DeviceControllerId IN (" + n(on7) + ", " + n(on8) + ", " +
        n(otherHost) + ")");

    // The reads take different leading arguments, so each is wrapped in a std::function of list
    // and count.
    auto ids = [&](const std::function<MmStatus(MMDeviceController_t*&, int&)>& read) {
        MMDeviceController_t* list = nullptr;
        int count = -1;
        EXPECT_EQ(read(list, count), 0);
        return listed(controllers, list, count, &MMDeviceController_t::DeviceControllerId);
    };
    using List = MMDeviceController_t*&;
    EXPECT_EQ(ids([&](List l, int& c) { return controllers.getList(l, c, nullptr); }),
              (std::vector<int>{on7, on9, on10, on8, otherHost}));
    EXPECT_EQ(ids([&](List l, int& c) { return controllers.getListForDynMntPathByHostId(5, l, c, nullptr); }),
              (std::vector<int>{on7, on8}));
    EXPECT_EQ(ids([&](List l, int& c) { return controllers.getListForRefreshMountPointsByHost(5, l, c, nullptr); }),
              std::vector<int>{on7})
        << "device 8 belongs to a DRU";
    // Arguments are library, device and host. Each call answers the ids of that host's controllers
    // on another device of the library.
    auto other = [&](int library, int device, int host) {
        return ids([&](List l, int& c) {
            return controllers.getDevCtrlInfoForOtherDeviceInLibraryWithGivenHost(library, device, host, l, c, nullptr);
        });
    };
    EXPECT_EQ(other(1, 7, 5), std::vector<int>{on10}) << "the lowest-numbered of devices 8 and 10";
    // From device 10, the other device of library 1 for host 5 is device 7.
    EXPECT_EQ(other(1, 10, 5), std::vector<int>{on7});
    // Library 2 holds only device 9, so there is no other device to report.
    EXPECT_EQ(other(2, 9, 5), std::vector<int>{});
    // Host 6 has only its controller on device 8, and that is what comes back from device 7.
    EXPECT_EQ(other(1, 7, 6), std::vector<int>{otherHost});
    // Starting from device 8, host 6 has no controller elsewhere, so the list is empty.
    EXPECT_EQ(other(1, 8, 6), std::vector<int>{});

    MMDeviceController_t row;
    // getInfoInDB reads by controller id. A missing id leaves 261, like getInfo.
    ASSERT_EQ(controllers.getInfoInDB(on9, row, nullptr), 0);
    EXPECT_EQ(row.DeviceId, 9);
    EXPECT_EQ(controllers.getInfoInDB(999, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 261);
}

// A non-null list pointer is taken as the caller's array and count as its capacity.
TEST_F(DeviceControllerRead, ACallersArrayIsFilledFromTheStartAndNeverPastItsCount) {
    addDevice(7);
    const int first = addController(5, 7);
    const int second = addController(6, 7);
    addController(8, 7);

    // Three slots for three controllers: the pointer stays on room, count stays 3, and rows fill
    // from index 0.
    MMDeviceController_t room[3];
    MMDeviceController_t* list = room;
    int count = 3;
    ASSERT_EQ(controllers.getListByDeviceId(7, list, count, nullptr), 0);
    EXPECT_EQ(list, room);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(room[0].DeviceControllerId, first);

    // The array has three slots but count claims two. Slot 2 holds -5 as a marker that must
    // survive the read.
    MMDeviceController_t small[3];
    small[2].DeviceControllerId = -5;
    list = small;
    count = 2;
    // Three rows do not fit two slots, so the read answers -1 with status 105. Both claimed slots
    // are filled, count stays 2, and the marker is untouched.
    EXPECT_EQ(controllers.getListByDeviceId(7, list, count, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 105);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(small[1].DeviceControllerId, second);
    EXPECT_EQ(small[2].DeviceControllerId, -5);
}

TEST_F(DeviceControllerRead, AFetchFailureHandsOverTheRowsReadExceptForTheAccessibleList) {
    addDevice(7);
    const int first = addController(5, 7);
    addController(6, 7);
    addController(8, 7);

    // passFirst 1 lets the first fetch through and fails the next, so exactly one row is read
    // before the failure.
    db::injectFailure("MMS2GetListDeviceControllerByDeviceId", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    MMDeviceController_t* list = nullptr;
    int count = -1;
    // The read fails yet still hands over an array holding the one row, with count 1. The caller
    // must free it with DeleteList.
    EXPECT_EQ(controllers.getListByDeviceId(7, list, count, nullptr), -1);
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].DeviceControllerId, first);
    controllers.DeleteList(list, __FILE__, __LINE__);
    db::clearInjectedFailures();

    // The same failure on the accessible list's procedure hands over nothing: the pointer stays
    // null and count stays -1.
    db::injectFailure("MMS2GetListOfAccessibleDeviceControllersByDeviceId", 1105,
                      {.operations = db::Op::Fetch, .passFirst = 1});
    MMDeviceController_t* untouched = nullptr;
    count = -1;
    EXPECT_EQ(controllers.getAccessibleDevCtrls(7, untouched, count, nullptr), -1);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(count, -1);
}

TEST_F(DeviceControllerRead, ProcedureReadsRunAtIsolationTypeFourInsideATransaction) {
    addDevice(7);
    addController(5, 7);
    // Passing &tran makes the read run inside this transaction rather than on its own.
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    // Watching starts after the inserts, so the first statement recorded is the read's.
    db::watchStatements(true);
    MMDeviceController_t row;
    ASSERT_EQ(controllers.getInfoByHstAndDeviceId(5, 7, row, &tran), 0);
    const auto watched = db::watchedStatements();
    ASSERT_FALSE(watched.empty());
    EXPECT_EQ(watched[0].isolation, 4u);
    // Rolling back ends the transaction the read ran in.
    tran.rollbackTran();
}

}  // namespace
}  // namespace mmdb::test
