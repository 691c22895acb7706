// Library states: soft state, enabled and broken with their events, the guarded status reason and
// its recomputation, the error counters with their threshold, the online tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibraryHistory.h"
#include "Db/Tbl/MMLibraryType.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

// Fixture that gives every test a client named "lms" and a host bound to it, so each controller
// made with controller(id, clientId, ...) hangs off that host and the host-wide calls can reach
// it.
class LibraryStates : public LibraryTest {
protected:
    // The base setup runs first; the client row goes in next, because put returns its generated id
    // and MMHost needs that id as its ClientId.
    void SetUp() override {
        LibraryTest::SetUp();
        APP_Client_t client;
        std::snprintf(client.name, sizeof client.name, "%s", "lms");
        clientId = put<APP_Client>(client, &APP_Client_t::id);
        MMHost_t h;
        h.ClientId = clientId;
        put<MMHost>(h);
    }
    // Describes a library by its state. The defaults are soft-on, enabled, not broken, reason 0,
    // subtype 0, attribute 0, type 1 and no soft errors, so a case names only the fields it
    // changes, as in make({.broken = 1}).
    struct Lib {
        int soft = 1;
        int enabled = 1;
        int broken = 0;
        int reason = 0;
        int subType = 0;
        int attribute = 0;
        int type = 1;
        int softErrors = 0;
    };
    // Names libraries "L1", "L2", ... from the running counter, so names within one test never
    // repeat. It copies each Lib field into the record and returns the generated LibraryId.
    int make(Lib l) {
        MMLibrary_t rec = libraryRecord(("L" + std::to_string(++made)).c_str(), l.type);
        rec.LibrarySoftState = l.soft;
        rec.LibraryEnabled = l.enabled;
        rec.LibraryBroken = l.broken;
        rec.LibraryStatusReason = l.reason;
        rec.LibrarySubType = l.subType;
        rec.LibraryAttribute = l.attribute;
        rec.NumberOfSoftErrors = l.softErrors;
        return put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
    }
    // A failed read only records a non-fatal expectation and hands back the default record, so the
    // caller's own checks then fail on its values instead of the test stopping here.
    MMLibrary_t lib(int id) {
        MMLibrary_t rec;
        EXPECT_EQ(libraries.getInfo(id, rec, nullptr), 0);
        return rec;
    }
    // The object under test, shared by all cases of a test, so getErrorCode always tells the
    // status of its latest call.
    MMLibraryDB libraries{logger};
    int clientId = 0;
    // Counter behind the library names; it only grows.
    int made = 0;
};

// Each starting reason is tried with setDisabled and with setSoftStateDisabled(…, 46001). Reasons
// 41005, 41010 and 46001 are kept, while 0, 40070 and 41003 become 46001. Every run must stamp
// OfflineTimeStamp with kNow and post exactly one event 0x2000002E with flags 0 and no alert.
TEST_F(LibraryStates, TurningOffAnOnlineLibraryWithAnOnlineControllerStampsAndPostsOffline) {
    struct Case { int current; int expected; };
    for (const Case c : {Case{0, 46001}, Case{40070, 46001}, Case{41005, 41005}, Case{41010, 41010},
                         Case{46001, 46001}, Case{41003, 46001}}) {
        for (bool soft : {false, true}) {
            // Each pair of reason and path gets its own library, so the state of one run never
            // carries into the next.
            const int id = make({.reason = c.current});
            // The controller gets the values 1 and 1 in the places that EnablingPostsOnline fills
            // from its active and soft fields, which makes it online for this test.
            controller(id, clientId, 1, 1, 1);
            // The capture starts after the setup, so it counts only what the call under test
            // posts.
            CaptureEvents captured;
            ASSERT_EQ(soft ? libraries.setSoftStateDisabled(id, 46001, nullptr) : libraries.setDisabled(id, nullptr),
                      0);
            const MMLibrary_t rec = lib(id);
            // The soft path clears LibrarySoftState and the plain path clears LibraryEnabled.
            EXPECT_EQ(soft ? rec.LibrarySoftState : rec.LibraryEnabled, 0);
            EXPECT_EQ(rec.LibraryStatusReason, c.expected) << c.current;
            EXPECT_EQ(rec.OfflineTimeStamp, kNow);
            ASSERT_EQ(captured.events().size(), 1u);
            EXPECT_EQ(captured.events()[0].messageId, 0x2000002E);
            EXPECT_EQ(captured.events()[0].flags, 0);
            EXPECT_TRUE(captured.alerts().empty());
        }
    }
}

// One library has no controller and one has a controller whose active value is 0. Both must get
// LibraryEnabled 0 and reason 46001, with no OfflineTimeStamp and no event.
TEST_F(LibraryStates, WithoutAnOnlineControllerOnlyTheFlagAndReasonChange) {
    const int noController = make({});
    const int inactive = make({});
    controller(inactive, clientId, 0, 1, 1);
    for (int id : {noController, inactive}) {
        CaptureEvents captured;
        ASSERT_EQ(libraries.setDisabled(id, nullptr), 0);
        EXPECT_EQ(lib(id).LibraryEnabled, 0);
        EXPECT_EQ(lib(id).LibraryStatusReason, 46001);
        EXPECT_EQ(lib(id).OfflineTimeStamp, 0);
        EXPECT_TRUE(captured.events().empty());
        // Disabling again changes nothing.
        ASSERT_EQ(libraries.setStatusString(id, 0, nullptr), 0);
        ASSERT_EQ(libraries.setDisabled(id, nullptr), 0);
        // The reason stays 0, so the reason is only written when the flag actually changes.
        EXPECT_EQ(lib(id).LibraryStatusReason, 0);
    }
}

// With an online controller (active 1, soft 1), enabling posts one 0x2000002D event and sets
// reason 46003. With soft 0 or active 0 nothing is posted and the reason becomes 46005. Enabling a
// library that is already enabled posts nothing more.
TEST_F(LibraryStates, EnablingPostsOnlineOnlyWithAnOnlineController) {
    struct Case { int active; int soft; std::size_t events; int reason; };
    for (const Case c : {Case{1, 1, 1, 46003}, Case{1, 0, 0, 46005}, Case{0, 1, 0, 46005}}) {
        const int id = make({.enabled = 0});
        controller(id, clientId, c.active, c.soft, 1);
        CaptureEvents captured;
        ASSERT_EQ(libraries.setEnabled(id, nullptr), 0);
        EXPECT_EQ(lib(id).LibraryEnabled, 1);
        ASSERT_EQ(captured.events().size(), c.events);
        if (c.events) {
            EXPECT_EQ(captured.events()[0].messageId, 0x2000002D);
        }
        EXPECT_TRUE(captured.alerts().empty());
        EXPECT_EQ(lib(id).LibraryStatusReason, c.reason) << c.active << c.soft;
        EXPECT_EQ(libraries.setEnabled(id, nullptr), 0);  // already enabled: nothing posted
        EXPECT_EQ(captured.events().size(), c.events);
    }
}

// A library of subtype 3 with reason 40070 stays soft-off unless the third argument of
// setSoftStateEnabled is true. A plain library with the same reason comes on without it.
TEST_F(LibraryStates, ALibraryServerLibraryDownComesOnOnlyWhenForced) {
    const int server = make({.soft = 0, .reason = 40070, .subType = 3});
    ASSERT_EQ(libraries.setSoftStateEnabled(server, nullptr, false), 0);
    EXPECT_EQ(lib(server).LibrarySoftState, 0);
    ASSERT_EQ(libraries.setSoftStateEnabled(server, nullptr, true), 0);
    EXPECT_EQ(lib(server).LibrarySoftState, 1);
    const int plain = make({.soft = 0, .reason = 40070});
    ASSERT_EQ(libraries.setSoftStateEnabled(plain, nullptr, false), 0);
    EXPECT_EQ(lib(plain).LibrarySoftState, 1);
}

// A broken library gets 46002 and a soft-off one gets 46005. Otherwise the controller decides:
// online gives 46003, and offline or absent gives 46005, unless the current reason is 46001, which
// turns into 46003. Only when no controller exists does error code 309 stay behind, even though
// the call returns 0.
TEST_F(LibraryStates, RecomputingTheStatusReason) {
    struct Case { const char* what; Lib lib; int active; int soft; int reason; bool left309; };
    for (const Case& c : {Case{"broken", {.broken = 1}, 1, 1, 46002, false},
                          Case{"soft off", {.soft = 0}, 1, 1, 46005, false},
                          Case{"no controller, reason 0", {}, -1, 0, 46005, true},
                          Case{"no controller, reason 46001", {.reason = 46001}, -1, 0, 46003, true},
                          Case{"offline controller", {}, 1, 0, 46005, false},
                          Case{"offline controller, reason 46001", {.reason = 46001}, 1, 0, 46003, false},
                          Case{"online controller", {}, 1, 1, 46003, false}}) {
        const int id = make(c.lib);
        // An active value of -1 marks the cases that create no controller at all.
        if (c.active >= 0) controller(id, clientId, c.active, c.soft, 1);
        // A new object per case, so the error code checked below comes from this call alone.
        MMLibraryDB fresh(logger);
        ASSERT_EQ(fresh.resetStatusString(id, nullptr), 0) << c.what;
        EXPECT_EQ(lib(id).LibraryStatusReason, c.reason) << c.what;
        EXPECT_EQ(fresh.getErrorCode() == 309, c.left309) << c.what;
    }
}

// setBroken sets the flag and reason 46002, and the library then reads as not online. setGood
// clears the flag and the soft error count and stamps LastServiceTime with kNow, but it leaves
// reason 46002 in place. An unknown id returns -1 with error code 261.
TEST_F(LibraryStates, BrokenAndGood) {
    const int id = make({.softErrors = 4});
    ASSERT_EQ(libraries.setBroken(id, nullptr), 0);
    EXPECT_EQ(lib(id).LibraryBroken, 1);
    EXPECT_EQ(lib(id).LibraryStatusReason, 46002);
    bool online = true;
    ASSERT_EQ(libraries.isLibraryOnline(id, online, nullptr), 0);
    EXPECT_FALSE(online);
    ASSERT_EQ(libraries.setGood(id, nullptr), 0);
    const MMLibrary_t rec = lib(id);
    EXPECT_EQ(rec.LibraryBroken, 0);
    EXPECT_EQ(rec.NumberOfSoftErrors, 0);
    EXPECT_EQ(rec.LastServiceTime, kNow);
    EXPECT_EQ(rec.LibraryStatusReason, 46002);
    ASSERT_EQ(libraries.isLibraryOnline(id, online, nullptr), 0);
    EXPECT_TRUE(online);
    EXPECT_EQ(libraries.isLibraryOnline(id + 100, online, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 261);
}

// Every library starts at 8 soft errors. Type 1 has a threshold of 10, and type 2 stores none.
// Adding 2 reaches exactly 10 and changes nothing. Adding 3 gives 11, passes the threshold and
// sets reason 46002, and with attribute 0x400 it also marks the library broken. Type 2 trips
// nothing even at 308.
TEST_F(LibraryStates, ErrorCountersTripTheirThresholdOnlyWhenPassingIt) {
    MMLibraryType_t type;
    type.LibraryTypeId = 1;
    type.SoftErrsSinceFixThreshold = 10;
    put<MMLibraryType>(type);
    MMLibraryType_t none;
    none.LibraryTypeId = 2;
    put<MMLibraryType>(none);
    struct Case { int type; int attribute; int add; int reason; int broken; };
    for (const Case c : {Case{1, 0, 2, 0, 0}, Case{1, 0, 3, 46002, 0}, Case{1, 0x400, 3, 46002, 1},
                         Case{2, 0x400, 300, 0, 0}}) {
        const int id = make({.attribute = c.attribute, .type = c.type, .softErrors = 8});
        ASSERT_EQ(libraries.updateSoftErrors(id, c.add, nullptr), 0);
        const MMLibrary_t rec = lib(id);
        EXPECT_EQ(rec.NumberOfSoftErrors, 8 + c.add);
        EXPECT_EQ(rec.LibraryStatusReason, c.reason) << c.add << " " << c.attribute;
        EXPECT_EQ(rec.LibraryBroken, c.broken);
    }
}

// The hard error count is rolled back with the caller's transaction, but one MMLibraryHistory row
// remains. So the history row is written outside the transaction that was passed in.
TEST_F(LibraryStates, TheHistoryOfAnErrorCountSurvivesTheCallersRollback) {
    const int id = make({});
    {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(libraries.updateHardErrors(id, 2, &tran), 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(lib(id).NumberOfHardErrors, 0);
    EXPECT_EQ(countOf<MMLibraryHistory>(("LibraryId = " + std::to_string(id)).c_str()), 1);
}

// Both controllers have active 0 and differ only in their last value, 1 or 4.
// setStatusStringForHost writes 41999 only to the library reached through the controller with 1.
TEST_F(LibraryStates, TheHostReasonReachesLibrariesThroughControllersNotOfTypeFour) {
    const int tape = make({});
    const int disk = make({.type = 3});
    controller(tape, clientId, 0, 1, 1);
    controller(disk, clientId, 0, 1, 4);
    ASSERT_EQ(libraries.setStatusStringForHost(clientId, 41999, nullptr), 0);
    EXPECT_EQ(lib(tape).LibraryStatusReason, 41999);
    EXPECT_EQ(lib(disk).LibraryStatusReason, 0);
}

// The pool id is resolved to its library and that library's state is read. For the unknown pool
// 999 the call returns -1 and leaves the caller's flag as it was.
TEST_F(LibraryStates, OnlineByMasterPoolReadsThePoolsLibrary) {
    const int good = make({});
    const int broken = make({.broken = 1});
    bool online = false;
    ASSERT_EQ(libraries.isLibraryOnlineByMasterPoolId(masterPool(good), online, nullptr), 0);
    EXPECT_TRUE(online);
    ASSERT_EQ(libraries.isLibraryOnlineByMasterPoolId(masterPool(broken), online, nullptr), 0);
    EXPECT_FALSE(online);
    online = true;
    EXPECT_EQ(libraries.isLibraryOnlineByMasterPoolId(999, online, nullptr), -1);
    EXPECT_TRUE(online) << "untouched";
}

// Adds three spare groups of one library with SpareGroupType values 2, 1 and 16, each with a low
// water mark of 50. The walk must call the counters procedure for groups 40 and 41 only, and it
// must change no reason and post nothing.
TEST_F(LibraryStates, TheSparePoolWalkVisitsRegularAndDefaultPoolsAndChangesNothing) {
    const int id = make({});
    for (const auto& [group, type] : {std::pair{40, 2}, std::pair{41, 1}, std::pair{42, 16}}) {
        ASSERT_EQ(db::executeSql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, "
                                 "LowWaterMark) VALUES (" + std::to_string(group) + ", 'S" + std::to_string(group) +
                                 "', " + std::to_string(id) + ", " + std::to_string(type) + ", 50)"),
                  0);
    }
    // The shipped procedures and no injected failure again, however the test ends.
    struct Restore {
        // Runs on every way out of the test, an ASSERT return included, so later tests again see
        // the built-in procedures and no injected failure.
        ~Restore() {
            db::clearInjectedFailures();
            db::installBuiltIns();
        }
    } restore;
    std::vector<int> visited;
    // Keeps the registered body so that the wrapper can record each pool id (input 0) and then
    // delegate to it. The walk therefore still gets real counters.
    const db::ProcedureBody counters = db::registeredProcedure("MMS2GetCountersInSpare");
    db::registerProcedure("MMS2GetCountersInSpare", [&](db::ProcedureCall& call) {
        visited.push_back(static_cast<int>(db::asInt(call.input(0))));
        return counters(call);
    });
    // Snapshot taken before the walk, so the check below can show that the status reason did not
    // change.
    const MMLibrary_t before = lib(id);
    CaptureEvents captured;
    libraries.checkSpareLowWaterMark(id, nullptr);
    EXPECT_EQ(visited, (std::vector<int>{40, 41})) << "not the foreign pool";
    EXPECT_EQ(lib(id).LibraryStatusReason, before.LibraryStatusReason);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_TRUE(captured.alerts().empty());

    // A failing read ends the walk with its status in the library object.
    visited.clear();
    // With the failure injected, the walk stops at its first call and leaves
    // MM_STATUS_FETCH_FAILED. visited stays empty, so the injected failure answers in place of the
    // registered body.
    db::injectFailure("MMS2GetCountersInSpare", 1105);
    libraries.checkSpareLowWaterMark(id, nullptr);
    EXPECT_EQ(libraries.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(visited.empty()) << "the walk ends at the first pool";
}

}  // namespace
}  // namespace mmdb::test
