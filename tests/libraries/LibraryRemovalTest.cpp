// Uninstalling a library: refusals, the media clean-up outside the transaction with its lock
// retries, the row deleted or kept as deconfigured, the task manager, and the removal event.
#include <gtest/gtest.h>

#include <string>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMConfigs.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Fixture for library removal. Before each test, SetUp writes
// kDoNotDeleteScratchMediaDuringLibraryDeconfig as 0. Under that value the tests below expect the
// clean-up procedure to run and delete spare media.
class LibraryRemoval : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        setting(mmdb::configkey::kDoNotDeleteScratchMediaDuringLibraryDeconfig, 0);
    }
    // Stores one MMConfigs row holding the name and value.
    void setting(const char* name, int value) {
        MMConfigs_t row;
        std::snprintf(row.name, sizeof row.name, "%s", name);
        row.value = value;
        put<MMConfigs>(row);
    }
    // Each pool is named "pool <type>"; the group is otherwise built as in the procedure tests.
    int spareGroup(int libraryId, int type) {
        MMSpareGroup_t g;
        std::snprintf(g.SpareGroupName, sizeof g.SpareGroupName, "pool %d", type);
        g.LibraryId = libraryId;
        g.SpareGroupType = type;
        return put<MMSpareGroup>(g, &MMSpareGroup_t::SpareGroupId);
    }
    // The made counter gives each media a distinct barcode: BC1, BC2 and so on.
    int media(int libraryId, int spareGroupId, int inMediaGroup = 0) {
        MMMedia_t m;
        std::snprintf(m.BarCode, sizeof m.BarCode, "BC%d", ++made);
        m.LibraryId = libraryId;
        m.SpareGroupId = spareGroupId;
        m.IsInMediaGroup = inMediaGroup;
        return put<MMMedia>(m, &MMMedia_t::MediaId);
    }
    // True only when exactly one library row has this id.
    bool libraryExists(int id) {
        return countOf<MMLibrary>(("LibraryId = " + std::to_string(id)).c_str()) == 1;
    }
    MMLibraryDB libraries{logger};
    int made = 0;
};

TEST_F(LibraryRemoval, DrivesOrDrivePoolsKeepTheLibrary) {
    const int withDrive = library("L1");
    drive(masterPool(withDrive));
    const int withPool = library("L2");
    drivePool(masterPool(withPool));
    struct Case { int id; int status; };
    // Refusal codes: a drive gives 257, a drive pool alone gives 255, an unknown id gives 261.
    // Each returns -1 and posts no event, and both libraries stay.
    for (const Case c : {Case{withDrive, 257}, Case{withPool, 255}, Case{9999, 261}}) {
        CaptureEvents captured;
        EXPECT_EQ(libraries.uninstallLibrary(c.id, nullptr), -1);
        EXPECT_EQ(libraries.getErrorCode(), c.status);
        EXPECT_TRUE(captured.events().empty());
    }
    EXPECT_TRUE(libraryExists(withDrive));
    EXPECT_TRUE(libraryExists(withPool));
}

TEST_F(LibraryRemoval, AnEmptiedLibraryGoesWithItsBaysPoolsAndEvent) {
    struct Case { int type; std::vector<long> conditions; };
    // Expected alert conditions, in posting order, per library type: one for type 1, two for type
    // 3.
    for (const Case& c : {Case{1, {2002}}, Case{3, {2002, 2011}}}) {
        const int id = library(("Lib" + std::to_string(c.type)).c_str(), c.type);
        // A bay holding one slot, so the removal must delete both kinds of row.
        slot(bay(id), {});
        const int scratch = spareGroup(id, 2);
        media(id, scratch);  // spare media: deleted by the clean-up
        CaptureEvents captured;
        // On success the library, bays, slots, spare groups and spare media are all gone. One
        // event follows, with flags 256, the library id and one argument.
        ASSERT_EQ(libraries.uninstallLibrary(id, nullptr), 0) << libraries.getErrorCode() << " "
                                                               << libraries.getLastErrorText();
        EXPECT_FALSE(libraryExists(id));
        EXPECT_EQ(countOf<MMBay>(), 0);
        EXPECT_EQ(countOf<MMSlot>(), 0);
        EXPECT_EQ(countOf<MMSpareGroup>(), 0);
        EXPECT_EQ(countOf<MMMedia>(), 0);
        const auto events = captured.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].messageId, 0x200000FF);
        EXPECT_EQ(events[0].flags, 256);
        EXPECT_EQ(events[0].libraryId, id);
        ASSERT_EQ(events[0].arguments.size(), 1u);
        std::vector<events::AlertRecord> alerts;  // the library's, not those of its spare pools
        for (const auto& alert : captured.alerts())
            if (alert.fields.condition == 2002 || alert.fields.condition == 2011) alerts.push_back(alert);
        // Filtering to the two conditions leaves out alerts about other objects. Each remaining
        // alert carries alertId 2001 and clearCondition true.
        ASSERT_EQ(alerts.size(), c.conditions.size());
        for (std::size_t i = 0; i < alerts.size(); ++i) {
            EXPECT_EQ(alerts[i].fields.alertId, 2001);
            EXPECT_EQ(alerts[i].fields.condition, c.conditions[i]);
            EXPECT_EQ(alerts[i].fields.clearCondition, true);
        }
    }
}

TEST_F(LibraryRemoval, MediaStillNamingTheLibraryKeepItDeconfiguredUntilRemovedAgain) {
    const int id = library("Lib");
    // A media flagged as in a media group, with no spare group. The clean-up keeps such media, so
    // it still names the library.
    const int inGroup = media(id, 0, 1);
    CaptureEvents captured;
    // The first removal returns 0 but keeps the row with LibraryTypeId 9 and posts the event. The
    // second deletes the row, leaves the media with LibraryId 0 and posts nothing.
    ASSERT_EQ(libraries.uninstallLibrary(id, nullptr), 0) << libraries.getErrorCode();
    MMLibrary_t row;
    ASSERT_EQ(libraries.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(row.LibraryTypeId, 9);
    EXPECT_EQ(captured.events().size(), 1u);

    captured.clear();
    ASSERT_EQ(libraries.uninstallLibrary(id, nullptr), 0) << libraries.getErrorCode();
    EXPECT_FALSE(libraryExists(id));
    EXPECT_EQ(countOf<MMMedia>(("MediaId = " + std::to_string(inGroup) + " AND LibraryId = 0").c_str()), 1);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(LibraryRemoval, LockAnswersOfTheMediaCleanUpAreTriedAgainThenPassedOver) {
    // The retry setting is 3, and the injected 1012 answer would fail up to 100 calls. The
    // clean-up is called exactly 3 times, then skipped, and the library is still deleted.
    setting(mmdb::configkey::kNumberOfRetryOnLock, 3);
    const int id = library("Lib");
    db::injectFailure("MMDelSpareAndAgedMediaForLib", 1012, {.operations = db::Op::Call, .failCount = 100});
    db::watchStatements(true);
    ASSERT_EQ(libraries.uninstallLibrary(id, nullptr), 0) << libraries.getErrorCode();
    int calls = 0;
    // Counts watched statements whose object is the clean-up procedure.
    for (const auto& statement : db::watchedStatements()) calls += statement.object == "MMDelSpareAndAgedMediaForLib";
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(libraryExists(id));
}

// The replacement body runs the registered procedure, so spare media really are deleted, and then
// answers 77 "media busy". Removal fails with that code and text and logs it, and the library row
// stays. The media stay deleted because the clean-up ran outside the transaction.
TEST_F(LibraryRemoval, TheCleanUpsRefusalFailsTheRemovalButItsWorkStays) {
    const int id = library("Lib");
    const int scratch = spareGroup(id, 2);
    media(id, scratch);
    const db::ProcedureBody shipped = db::registeredProcedure("MMDelSpareAndAgedMediaForLib");
    db::registerProcedure("MMDelSpareAndAgedMediaForLib", [&](db::ProcedureCall& call) {
        db::ProcedureResult done = shipped(call);  // deletes the spare media, then refuses
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{77}, std::string("media busy"), std::int64_t{0},
                                                      std::int64_t{0}, std::string()}},
                                   .error = done.error};
    });
    CaptureLog log;
    EXPECT_EQ(libraries.uninstallLibrary(id, nullptr), -1);
    // Restores the registered body at once, so the replacement is not left registered for later
    // tests.
    db::registerProcedure("MMDelSpareAndAgedMediaForLib", shipped);
    EXPECT_EQ(libraries.getErrorCode(), 77);
    EXPECT_STREQ(libraries.getLastErrorText(), "media busy");
    EXPECT_TRUE(log.contains("Failed to delete spare and aged media for library [Lib], due to error [media busy]."));
    EXPECT_TRUE(libraryExists(id));
    EXPECT_EQ(countOf<MMMedia>(), 0);
}

TEST_F(LibraryRemoval, TaskManagerAnswers) {
    const int id = library("Lib");
    struct Case { std::int64_t retVal; std::int64_t destinations; MmStatus answer; bool event; };
    const db::ProcedureBody shipped = db::registeredProcedure("RunTMRemoveLibrary");
    // Row columns are retVal, text and destinations. retVal 0 and 100 both give 0, and 5 gives -1
    // with code 1036 and the row's text. Any nonzero destinations posts event 0x200000F5 for the
    // library, even when the answer is -1.
    for (const Case c : {Case{0, 0, 0, false}, Case{100, 0, 0, false}, Case{0, 2, 0, true}, Case{5, 1, -1, true}}) {
        // Captures c by reference; each pass registers a new body for that pass's case.
        db::registerProcedure("RunTMRemoveLibrary", [&](db::ProcedureCall&) {
            return db::ProcedureResult{.rc = 0, .rows = {{c.retVal, std::string("tm says no"), c.destinations}},
                                       .error = {}};
        });
        CaptureEvents captured;
        EXPECT_EQ(libraries.RemoveLibraryFromTM(id, nullptr), c.answer) << c.retVal;
        EXPECT_EQ(captured.events().size(), c.event ? 1u : 0u) << c.retVal;
        if (c.event) {
            EXPECT_EQ(captured.events()[0].messageId, 0x200000F5);
            EXPECT_EQ(captured.events()[0].libraryId, id);
        }
        if (c.answer != 0) {
            EXPECT_EQ(libraries.getErrorCode(), 1036);
            EXPECT_STREQ(libraries.getLastErrorText(), "tm says no");
        }
    }
    db::registerProcedure("RunTMRemoveLibrary", shipped);

    // A call that fails itself gives the table layer's text, not the empty row's.
    db::injectFailure("RunTMRemoveLibrary", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(libraries.RemoveLibraryFromTM(id, nullptr), -1);
    db::clearInjectedFailures();
    // The failed call still gives code 1036, with a text that is not empty.
    EXPECT_EQ(libraries.getErrorCode(), 1036);
    EXPECT_STRNE(libraries.getLastErrorText(), "");
}

// Every posted event carries the host's client id as maClientId and two arguments. For 0x2000002E
// with an alert, one alert is posted, cleared only when ExtendedAttributes holds 0x200. 0x2000002D
// posts a cleared alert. Passing no alert gives flags 0 and no alert. 0x20000001 posts no alert
// even when one is asked for.
TEST_F(LibraryRemoval, ControllerEventsCarryTheHostAndTheAlertFollowsTheOfflineBit) {
    APP_Client_t client;
    std::snprintf(client.name, sizeof client.name, "%s", "lms-host");
    const int clientId = put<APP_Client>(client, &APP_Client_t::id);
    MMHost_t host;
    host.ClientId = clientId;
    put<MMHost>(host);
    const int id = library("Lib");
    // The controller belongs to the client whose MMHost row the event lookup finds.
    const int ctrl = controller(id, clientId);
    MMLibrary_t rec;
    ASSERT_EQ(libraries.getInfo(id, rec, nullptr), 0);
    struct Case { int message; bool alert; int extended; int flags; std::size_t alerts; bool cleared; };
    for (const Case c : {Case{0x2000002E, true, 0, 256, 1, false}, Case{0x2000002E, true, 0x200, 256, 1, true},
                         Case{0x2000002D, true, 0, 256, 1, true}, Case{0x2000002E, false, 0, 0, 0, false},
                         Case{0x20000001, true, 0, 0, 0, false}}) {
        rec.ExtendedAttributes = c.extended;
        CaptureEvents captured;
        libraries.postInfoEvent(rec, ctrl, c.message, c.alert, nullptr);
        const auto events = captured.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].flags, c.flags);
        EXPECT_EQ(events[0].maClientId, clientId);
        EXPECT_EQ(events[0].arguments.size(), 2u);
        ASSERT_EQ(captured.alerts().size(), c.alerts);
        if (c.alerts > 0) {
            EXPECT_EQ(captured.alerts()[0].fields.clearCondition, c.cleared);
        }
    }
    CaptureEvents captured;
    libraries.postInfoEvent(rec, ctrl + 1, 0x2000002E, true, nullptr);  // no host: nothing posted
    EXPECT_TRUE(captured.events().empty());
    // With no host for the controller, nothing is posted and code 261 is left.
    EXPECT_EQ(libraries.getErrorCode(), 261);
}

}  // namespace
}  // namespace mmdb::test
