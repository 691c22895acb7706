// Library controllers: adding with its checks, look-ups and lists, removal, the disk library's
// controller, the online test, and the state changes with what they do to the library.
#include <gtest/gtest.h>

#include <string>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibraryHostInfo.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Adds hosts, controllers with an enabled flag, online libraries and read-back helpers to the
// library fixture.
class LibraryControllers : public LibraryTest {
protected:
    // Some tests end with a failure still injected, e.g. the open failure in the activation test;
    // clearing here keeps it from reaching the next test.
    void TearDown() override {
        db::clearInjectedFailures();
        LibraryTest::TearDown();
    }
    // A host (with its client row) in the given states.
    int host(const char* name, int softState = 1, int enabled = 1) {
        APP_Client_t client;
        std::snprintf(client.name, sizeof client.name, "%s", name);
        const int clientId = put<APP_Client>(client, &APP_Client_t::id);
        MMHost_t h;
        h.ClientId = clientId;
        h.MmHostSoftState = softState;
        h.MmHostEnabled = enabled;
        put<MMHost>(h);
        return clientId;
    }
    // A controller, enabled unless said otherwise.
    int controller(int libraryId, int clientId, int active = 1, int softState = 1, int type = 1, int enabled = 1) {
        // The base fixture's controller takes no enabled argument, so the flag is written
        // afterwards with a query update.
        const int id = LibraryTest::controller(libraryId, clientId, active, softState, type);
        update<MMLibraryController>("LibraryControllerEnabled = " + std::to_string(enabled),
                                    "LibraryControllerId = " + std::to_string(id));
        return id;
    }
    template <class Binding>
    void update(std::string set, std::string where) {
        // updateForQuery takes the where text first and the set text second.
        ASSERT_EQ(rows.updateForQuery<Binding>(where.data(), set.data(), nullptr), 0);
    }
    // A library that counts as online (soft-on, enabled, good).
    int onlineLibrary(const char* name, int type = 1) {
        // Starts from the fixture's library record and sets soft state and enabled to 1.
        MMLibrary_t rec = libraryRecord(name, type);
        rec.LibrarySoftState = 1;
        rec.LibraryEnabled = 1;
        return put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
    }
    MMLibraryController_t ctrl(int id) {
        MMLibraryController_t row;
        EXPECT_EQ(controllers.getInfo(id, row, nullptr), 0);
        return row;
    }
    MMLibrary_t lib(int id) {
        MMLibrary_t rec;
        EXPECT_EQ(libraries.getInfo(id, rec, nullptr), 0);
        return rec;
    }
    int activeOf(int libraryId) {
        MMLibraryController_t row;
        // Returns 0 when the library has no active controller.
        return controllers.getInfoForActiveCtrl(libraryId, row, nullptr) == 0 ? row.LibraryControllerId : 0;
    }
    MMLibraryControllerDB controllers{logger};
    MMLibraryDB libraries{logger};
};

TEST_F(LibraryControllers, AddControllerChecksItsTextsAndTypeBeforeInserting) {
    const std::string name144(144, 'n');
    const std::string scsi32(32, 's');
    const std::string name145(145, 'n');
    const std::string scsi33(33, 's');
    struct Case { const char* name; const char* scsi; int type; int status; };
    // Each case must fail before the insert: a null name or SCSI id, a 145-character name or
    // 33-character SCSI id, an empty name or SCSI id, and types 0 and 5. An empty name with a
    // 33-character SCSI id reports too long, so the length checks come before the empty checks.
    for (const Case c : {Case{nullptr, "s", 1, 109}, Case{"n", nullptr, 1, 109}, Case{name145.c_str(), "s", 1, 112},
                         Case{"n", scsi33.c_str(), 1, 112}, Case{"", scsi33.c_str(), 1, 112}, Case{"", "s", 1, 111},
                         Case{"n", "", 1, 111}, Case{"n", "s", 0, 103}, Case{"n", "s", 5, 103}}) {
        int id = -7;
        // id starts at -7 to show that a failing add leaves it alone.
        EXPECT_EQ(controllers.addController(3, c.name, static_cast<LibControllerType>(c.type), 1,
                                            LibraryConnectionTypes{}, c.scsi, id, nullptr),
                  -1);
        EXPECT_EQ(controllers.getErrorCode(), c.status) << (c.name ? c.name : "null");
        EXPECT_TRUE(controllers.getErrorFlag());
        EXPECT_EQ(id, -7);
    }
    EXPECT_EQ(countOf<MMLibraryController>(), 0);

    int id = 0;
    // 144 and 32 characters are the longest name and SCSI id accepted; the connection type is
    // stored as given.
    ASSERT_EQ(controllers.addController(3, name144.c_str(), LIB_CTRL_LIBRARY, 1, static_cast<LibraryConnectionTypes>(6),
                                        scsi32.c_str(), id, nullptr),
              0);
    const MMLibraryController_t row = ctrl(id);
    EXPECT_EQ(row.LibraryControllerName, name144);
    EXPECT_EQ(row.SCSIId, scsi32);
    EXPECT_EQ(row.ConnectionType, 6);
    // A new library controller starts soft-on and enabled but inactive.
    EXPECT_EQ(row.LibraryControllerSoftState, 1);
    EXPECT_EQ(row.LibraryControllerEnabled, 1);
    EXPECT_EQ(row.LibraryControllerActive, 0);
}

TEST_F(LibraryControllers, ADiskControllerIsMadeActiveOnlyWhenTheLibraryHasNone) {
    const int clientId = host("h1");
    const int fresh = library("Fresh", 3);
    const int taken = library("Taken", 3);
    // Library "Taken" already has an active controller; "Fresh" has none.
    const int standing = controller(taken, clientId, 1);
    int first = 0;
    int second = 0;
    ASSERT_EQ(controllers.addController(clientId, "a", LIB_CTRL_MAGNETIC, fresh, LibraryConnectionTypes{}, "MAGNETIC",
                                        first, nullptr),
              0);
    ASSERT_EQ(controllers.addController(clientId, "b", LIB_CTRL_MAGNETIC, taken, LibraryConnectionTypes{}, "MAGNETIC",
                                        second, nullptr),
              0);
    // Fresh's magnetic controller becomes active because nothing else is; Taken keeps its standing
    // controller.
    EXPECT_EQ(ctrl(first).LibraryControllerActive, 1);
    EXPECT_EQ(ctrl(second).LibraryControllerActive, 0);
    EXPECT_EQ(activeOf(taken), standing);
    int library1 = 0;
    ASSERT_EQ(controllers.addController(clientId, "c", LIB_CTRL_LIBRARY, library("Tape"), LibraryConnectionTypes{}, "0",
                                        library1, nullptr),
              0);
    // A library-type controller stays inactive on add even in a library with no active controller.
    EXPECT_EQ(ctrl(library1).LibraryControllerActive, 0);
}

TEST_F(LibraryControllers, LookUpsAndTheirOwnStatuses) {
    const int h1 = host("h1");
    const int h2 = host("h2", 0, 1);
    const int id = library("L");
    const int inactive = controller(id, h1, 0);
    // The active controller has type 3 and sits on host h2, whose host soft state is 0.
    const int active = controller(id, h2, 1, 1, 3);
    MMLibraryController_t row;
    ASSERT_EQ(controllers.getInfoForActiveCtrl(id, row, nullptr), 0);
    EXPECT_EQ(row.LibraryControllerId, active);
    // The stand-alone look-up finds the type-3 controller on h2; h1 has only a type-1 controller
    // in this library and the call fails.
    ASSERT_EQ(controllers.getStandAloneLibCtrlForHostAndLib(h2, id, row, nullptr), 0);
    EXPECT_EQ(row.LibraryControllerId, active);
    EXPECT_EQ(controllers.getStandAloneLibCtrlForHostAndLib(h1, id, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 261);

    // Each look-up that finds nothing reports its own status: 309 here, 66328 by host and library,
    // 109 for a null name.
    EXPECT_EQ(controllers.getInfoForActiveCtrl(id + 1, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 309);
    EXPECT_TRUE(controllers.getErrorFlag());
    EXPECT_EQ(controllers.getInfoByHostAndLibraryId(h1, id + 1, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 66328);
    ASSERT_EQ(controllers.getInfoByHostAndLibraryId(h1, id, row, nullptr), 0);
    EXPECT_EQ(row.LibraryControllerId, inactive);
    EXPECT_EQ(controllers.getInfo(static_cast<const char*>(nullptr), row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 109);
    // The new name holds a quote and is found again by getInfo.
    ASSERT_EQ(controllers.renameController(inactive, "it's", nullptr), 0);
    ASSERT_EQ(controllers.getInfo("it's", row, nullptr), 0);
    EXPECT_EQ(row.LibraryControllerId, inactive);
}

TEST_F(LibraryControllers, ListsSelectByHostLibraryAndReadiness) {
    const int up = host("up");
    const int down = host("down", 0, 1);
    const int id = library("L");
    // In library L: ready (host up, inactive, soft-on), softOff (host up, soft-off), onDownHost
    // (soft-off host), active, plus one more active controller in library Other on host up.
    const int ready = controller(id, up, 0, 1);
    const int softOff = controller(id, up, 0, 0);
    const int onDownHost = controller(id, down, 0, 1);
    const int active = controller(id, up, 1, 1);
    controller(library("Other"), up, 1, 1);
    MMLibraryHostInfo_t info;
    info.LibraryControllerId = softOff;
    info.HostClientId = 77;
    // Links softOff to library host 77 through a host-information row.
    put<MMLibraryHostInfo>(info);

    auto ids = [&](auto call) {
        MMLibraryController_t* list = nullptr;
        int count = 0;
        EXPECT_EQ(call(list, count), 0);
        return listed(controllers, list, count, &MMLibraryController_t::LibraryControllerId);
    };
    using V = std::vector<int>;
    // The library's list puts the active controller first.
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListByLibraryId(id, l, n, nullptr); })[0], active);
    // Ready means inactive, soft-on and on a soft-on host, so only ready qualifies; passing ready
    // as the id to leave out then leaves nothing.
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListOfReadyByLibraryId(id, l, n, nullptr); }),
              V{ready});
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListOfReadyByLibraryId(id, ready, l, n, nullptr); }),
              V{});
    // Alive drops the active controller and the one on the soft-off host but keeps softOff.
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListOfAliveByLibraryId(id, l, n, nullptr); }),
              (V{ready, softOff}));
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListByHstAndLibId(down, id, l, n, nullptr); }),
              V{onDownHost});
    // Host up has ready, softOff, active and Other's controller, four in all, two of them active.
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListByHostId(up, l, n, nullptr); }).size(), 4u);
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getListOfActiveByHostId(up, l, n, nullptr); }).size(), 2u);
    // Library host 77 leads to softOff through the host-information row.
    EXPECT_EQ(ids([&](auto& l, int& n) { return controllers.getLibraryControllerForLibraryHost(77, l, n, nullptr); }),
              V{softOff});
}

TEST_F(LibraryControllers, TheOnlineTestDependsOnTheType) {
    struct Case { int type; int softState; int active; bool online; };
    // Types 1 and 3 count as online only when soft-on and active; types 2 and 4 count as online
    // even with both flags 0.
    for (const Case c : {Case{1, 1, 1, true}, Case{1, 1, 0, false}, Case{1, 0, 1, false}, Case{3, 1, 1, true},
                         Case{3, 1, 0, false}, Case{2, 0, 0, true}, Case{4, 0, 0, true}}) {
        MMLibraryController_t row;
        row.LibraryControllerType = c.type;
        row.LibraryControllerSoftState = c.softState;
        row.LibraryControllerActive = c.active;
        // Starts opposite to the expected answer so a method that never writes the output fails.
        bool online = !c.online;
        controllers.isCntrlrOnline(row, online);
        EXPECT_EQ(online, c.online) << c.type << c.softState << c.active;
    }
    bool untouched = true;
    // An unknown controller fails and leaves the output as it was.
    EXPECT_EQ(controllers.isControllerOnline(999, untouched, nullptr), -1);
    EXPECT_TRUE(untouched);
}

TEST_F(LibraryControllers, ActivationKeepsOneActiveControllerPerLibrary) {
    const int h = host("h");
    const int id = library("L");
    const int a = controller(id, h, 1);
    const int b = controller(id, h, 0);
    // Activating the controller that is already active succeeds.
    EXPECT_EQ(controllers.activateController(a, nullptr), 0);
    // The flag is cleared first to show that refusing a second active controller returns 425
    // without setting it.
    controllers.setErrorFlag(false);
    EXPECT_EQ(controllers.activateController(b, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 425);
    EXPECT_FALSE(controllers.getErrorFlag());
    EXPECT_EQ(ctrl(b).LibraryControllerActive, 0);

    // Without an active controller even a disabled one is made active.
    const int other = library("Other");
    const int disabled = controller(other, h, 0, 1, 1, 0);
    EXPECT_EQ(controllers.activateController(disabled, nullptr), 0);
    EXPECT_EQ(activeOf(other), disabled);

    // The active controller cannot be read back after the update: -1.
    const int third = library("Third");
    controller(third, h, 0);
    // Every open of the controller table fails; the failure is left for TearDown to clear.
    db::injectFailure("MMLibraryController", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(controllers.activateControllerForLibraryId(third, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 261);
}

TEST_F(LibraryControllers, TheDatabasePicksAControllerOnlyWhenNoneIsActive) {
    const int h = host("h");
    const int none = library("None");
    const int c1 = controller(none, h, 0);
    const int c2 = controller(none, h, 0);
    const int withActive = library("WithActive");
    const int standing = controller(withActive, h, 1);
    controller(withActive, h, 0);
    const int empty = library("Empty");
    // An empty library returns 0 too.
    for (int id : {none, withActive, empty}) EXPECT_EQ(controllers.activateControllerForLibraryId(id, nullptr), 0);
    // Of None's two inactive controllers exactly one becomes active, either one; WithActive keeps
    // its standing controller, so two are active in all.
    EXPECT_EQ(countOf<MMLibraryController>(("LibraryControllerActive = 1 AND LibraryId = " + std::to_string(none)).c_str()),
              1);
    EXPECT_TRUE(activeOf(none) == c1 || activeOf(none) == c2);
    EXPECT_EQ(activeOf(withActive), standing);
    EXPECT_EQ(countOf<MMLibraryController>("LibraryControllerActive = 1"), 2);
}

TEST_F(LibraryControllers, EnablingAndDisabling) {
    const int h = host("h");
    const int id = library("L");
    const int active = controller(id, h, 1);
    const int spare = controller(id, h, 0);
    // The active controller cannot be disabled and stays enabled, while the spare toggles freely.
    EXPECT_EQ(controllers.setDisabled(active, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 311);
    EXPECT_EQ(ctrl(active).LibraryControllerEnabled, 1);
    ASSERT_EQ(controllers.setDisabled(spare, nullptr), 0);
    EXPECT_EQ(ctrl(spare).LibraryControllerEnabled, 0);
    ASSERT_EQ(controllers.setEnabled(spare, nullptr), 0);
    EXPECT_EQ(ctrl(spare).LibraryControllerEnabled, 1);
    // An unknown id fails both ways with 261.
    EXPECT_EQ(controllers.setEnabled(999, nullptr), -1);
    EXPECT_EQ(controllers.setDisabled(999, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 261);
}

TEST_F(LibraryControllers, WholeLibraryAndWholeTypeSettersAndTheFieldUpdates) {
    const int h = host("h");
    const int other = host("other");
    const int tape = library("Tape");
    const int disk = library("Disk", 3);
    const int tapeA = controller(tape, h, 0, 0, 1);
    const int tapeB = controller(tape, other, 1, 0, 1);
    const int diskCtrl = controller(disk, h, 0, 0, 4);
    // Both tape controllers become soft-on whatever their host; the disk library's controller
    // stays at 0, and an unknown library returns 0.
    ASSERT_EQ(controllers.enableAllSoftState(tape, nullptr), 0);
    EXPECT_EQ(ctrl(tapeA).LibraryControllerSoftState, 1);
    EXPECT_EQ(ctrl(tapeB).LibraryControllerSoftState, 1);
    EXPECT_EQ(ctrl(diskCtrl).LibraryControllerSoftState, 0);
    EXPECT_EQ(controllers.enableAllSoftState(999, nullptr), 0);

    // Every controller of the type, in every library, whatever the one-active rule says.
    ASSERT_EQ(controllers.setAllActive(true, LIB_CTRL_LIBRARY, nullptr), 0);
    EXPECT_EQ(ctrl(tapeA).LibraryControllerActive, 1);
    EXPECT_EQ(ctrl(tapeB).LibraryControllerActive, 1);
    // The disk controller has type 4 and stays inactive.
    EXPECT_EQ(ctrl(diskCtrl).LibraryControllerActive, 0);
    ASSERT_EQ(controllers.setAllActive(false, LIB_CTRL_LIBRARY, nullptr), 0);
    EXPECT_EQ(ctrl(tapeA).LibraryControllerActive, 0);
    EXPECT_EQ(ctrl(tapeB).LibraryControllerActive, 0);

    // setHostId changes only tapeA's ClientId.
    ASSERT_EQ(controllers.setHostId(tapeA, other, nullptr), 0);
    EXPECT_EQ(ctrl(tapeA).ClientId, other);
    EXPECT_EQ(ctrl(diskCtrl).ClientId, h);
    // SCSI id checks: null gives 109, 33 characters give 112, and a value holding a quote is
    // stored as given.
    EXPECT_EQ(controllers.setSCSIId(tapeA, nullptr, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 109);
    EXPECT_EQ(controllers.setSCSIId(tapeA, std::string(33, '1').c_str(), nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 112);
    ASSERT_EQ(controllers.setSCSIId(tapeA, "0:1'2", nullptr), 0);
    EXPECT_STREQ(ctrl(tapeA).SCSIId, "0:1'2");
    EXPECT_EQ(controllers.setSCSIId(999, "1", nullptr), 0) << "no row: success without effect";
}

TEST_F(LibraryControllers, DeactivatingAHostsControllersByType) {
    const int h = host("h");
    const int tape = library("Tape");
    const int disk = library("Disk", 3);
    const int tapeCtrl = controller(tape, h, 1, 0, 1);
    const int diskCtrl = controller(disk, h, 1, 0, 4);
    // The magnetic call deactivates only the type-4 disk controller and also sets its soft state
    // to 1; neither library's reason changes.
    ASSERT_EQ(controllers.deactivateControllers(h, LIB_CTRL_MAGNETIC, nullptr), 0);
    EXPECT_EQ(ctrl(diskCtrl).LibraryControllerActive, 0);
    EXPECT_EQ(ctrl(diskCtrl).LibraryControllerSoftState, 1);
    EXPECT_EQ(ctrl(tapeCtrl).LibraryControllerActive, 1);
    EXPECT_EQ(lib(tape).LibraryStatusReason, 0);
    EXPECT_EQ(lib(disk).LibraryStatusReason, 0);

    // Deactivating the host's library-type controllers sets the tape library's reason to 46005,
    // while the disk library keeps 0.
    ASSERT_EQ(controllers.deactivateControllers(h, LIB_CTRL_LIBRARY, nullptr), 0);
    EXPECT_EQ(ctrl(tapeCtrl).LibraryControllerActive, 0);
    EXPECT_EQ(ctrl(tapeCtrl).LibraryControllerSoftState, 1);
    EXPECT_EQ(lib(tape).LibraryStatusReason, 46005);
    EXPECT_EQ(lib(disk).LibraryStatusReason, 0);
}

TEST_F(LibraryControllers, RemovalActivatesAnotherAndRemovingAllIsAllOrNothing) {
    const int h = host("h");
    const int id = library("L");
    const int active = controller(id, h, 1);
    const int spare = controller(id, h, 0);
    // A zero or unknown id removes nothing and returns 0.
    EXPECT_EQ(controllers.removeControllerInternal(0, nullptr), 0);
    EXPECT_EQ(controllers.removeControllerInternal(999, nullptr), 0);
    // Removing the active controller makes the spare active.
    ASSERT_EQ(controllers.removeController(active, id, nullptr), 0);
    EXPECT_EQ(activeOf(id), spare);

    controller(id, h, 0);
    // The second delete fails and both remaining controllers are still there afterwards, so
    // removeAllControllers undoes its own partial work.
    db::injectFailure("MMLibraryController", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    EXPECT_EQ(controllers.removeAllControllers(id, nullptr), -1);
    EXPECT_EQ(countOf<MMLibraryController>(), 2);
    db::clearInjectedFailures();
    ASSERT_EQ(controllers.removeAllControllers(id, nullptr), 0);
    EXPECT_EQ(countOf<MMLibraryController>(), 0);
}

TEST_F(LibraryControllers, ADiskLibraryGetsOneControllerPerHost) {
    const int h1 = host("h1");
    const int h2 = host("h2");
    // Six libraries first, so the disk library gets id 7.
    for (int i = 0; i < 6; ++i) library(("pad" + std::to_string(i)).c_str());
    const int disk = library("Disk", 3);
    ASSERT_EQ(disk, 7);
    // Eleven controllers in library 1 take ids 1 to 11, so the next one is 12.
    for (int i = 0; i < 11; ++i) controller(1, h2, 0);
    ASSERT_EQ(controllers.createLibraryControllerForLibrary(disk, h1, nullptr), 0);
    MMLibraryController_t row;
    // The created controller is named from library 7 and its own id 12: LmsLibrary7_12.
    ASSERT_EQ(controllers.getInfo("LmsLibrary7_12", row, nullptr), 0);
    EXPECT_STREQ(row.SCSIId, "MAGNETIC");
    EXPECT_EQ(row.LibraryControllerType, 4);
    EXPECT_EQ(row.LibraryControllerActive, 1);

    // A second call for h1 finds its controller and adds nothing; h2 gets a second controller,
    // which stays inactive because 12 is active.
    ASSERT_EQ(controllers.createLibraryControllerForLibrary(disk, h1, nullptr), 0);  // already there
    ASSERT_EQ(controllers.createLibraryControllerForLibrary(disk, h2, nullptr), 0);  // another host: inactive
    EXPECT_EQ(countOf<MMLibraryController>(("LibraryId = " + std::to_string(disk)).c_str()), 2);
    EXPECT_EQ(activeOf(disk), 12);
}

// What controller changes do to an online library: events with their alert, offline time, reason.
TEST_F(LibraryControllers, AControllerGoingOfflineTakesAnOnlineLibraryOffline) {
    const int h = host("h");
    struct Case { const char* what; int reason; };
    // Each case gets its own online library, named after it, with one active soft-on type-1
    // controller.
    for (const Case c : {Case{"soft", 46005}, Case{"deactivate", 41003}}) {
        const int id = onlineLibrary(c.what);
        const int ctrlId = controller(id, h, 1, 1, 1);
        CaptureEvents captured;
        const MmStatus answer = std::string(c.what) == "soft" ? controllers.disableSoftState(ctrlId, nullptr)
                                                              : controllers.deactivateController(ctrlId, 41003, nullptr);
        ASSERT_EQ(answer, 0);
        const MMLibrary_t rec = lib(id);
        EXPECT_EQ(rec.OfflineTimeStamp, kNow);
        // The offline time is the fixture's kNow; the soft-state case sets reason 46005, and
        // deactivateController stores the reason it was given, 41003.
        EXPECT_EQ(rec.LibraryStatusReason, c.reason);
        // Exactly one event and one alert, and the alert does not clear its condition.
        ASSERT_EQ(captured.events().size(), 1u);
        EXPECT_EQ(captured.events()[0].messageId, 0x2000002E);
        EXPECT_EQ(captured.events()[0].flags, 256);
        ASSERT_EQ(captured.alerts().size(), 1u);
        EXPECT_EQ(captured.alerts()[0].fields.clearCondition, false);
    }
    // A controller that did not count as online changes only its flag.
    const int id = onlineLibrary("quiet");
    // This controller is active but soft-off.
    const int softOff = controller(id, h, 1, 0, 1);
    CaptureEvents captured;
    ASSERT_EQ(controllers.deactivateController(softOff, 41003, nullptr), 0);
    EXPECT_EQ(ctrl(softOff).LibraryControllerActive, 0);
    EXPECT_EQ(lib(id).OfflineTimeStamp, 0);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(LibraryControllers, AControllerComingOnlinePostsTheOnlineEventAndRecomputesTheReason) {
    const int h = host("h");
    const int id = onlineLibrary("L");
    // ctrlId is active but soft-off, so the library starts without an online controller; spare is
    // soft-on but inactive.
    const int ctrlId = controller(id, h, 1, 0, 1);
    const int spare = controller(id, h, 0, 1, 1);
    {
        CaptureEvents captured;
        // Turning the soft state on makes ctrlId online: one event, an alert that clears its
        // condition, and reason 46003.
        ASSERT_EQ(controllers.enableSoftState(ctrlId, nullptr), 0);
        ASSERT_EQ(captured.events().size(), 1u);
        EXPECT_EQ(captured.events()[0].messageId, 0x2000002D);
        ASSERT_EQ(captured.alerts().size(), 1u);
        EXPECT_EQ(captured.alerts()[0].fields.clearCondition, true);
        EXPECT_EQ(lib(id).LibraryStatusReason, 46003);
        // A second call finds it already on and posts nothing more.
        EXPECT_EQ(controllers.enableSoftState(ctrlId, nullptr), 0);  // already on
        EXPECT_EQ(captured.events().size(), 1u);
    }
    // After ctrlId goes inactive, activating the soft-on spare brings a controller online again
    // and posts the same event.
    ASSERT_EQ(controllers.deactivateController(ctrlId, 46005, nullptr), 0);
    CaptureEvents captured;
    ASSERT_EQ(controllers.activateController(spare, nullptr), 0);
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, 0x2000002D);
}

}  // namespace
}  // namespace mmdb::test
