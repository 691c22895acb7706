// The alert record: which fields an alert carries for the fields set, the names looked up on the
// way, the direct and the identified send.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "tests/alerts/AlertFixture.h"

namespace mmdb::test {
namespace {

using Fields = std::set<std::string>;

// Adds a row for each kind of entity whose name the record looks up, so setters given these ids
// find names and any other id finds none.
class AlertRecord : public AlertFixture {
protected:
    void SetUp() override {
        AlertFixture::SetUp();
        // Libraries 1 and 2 carry different alias names, so a test can tell which library's name
        // was taken; the checks expect the alias, not LibraryName.
        sql("INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName) VALUES (1, 'lib1', 'Tape Library One')");
        sql("INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName) VALUES (2, 'lib2', 'Disk Library Two')");
        sql("INSERT INTO MMDrive (DriveId, DriveName, AliasName) VALUES (7, 'drv7', 'Drive Seven')");
        // The data mover's expected name is its net_hostname, not its name column.
        sql("INSERT INTO APP_Client (id, name, net_hostname) VALUES (30, 'mover', 'mover.example.test')");
        sql("INSERT INTO MMDrivePool (DrivePoolId, DrivePoolName) VALUES (40, 'Pool Forty')");
        // The doubled quote is SQL's escape; the stored and expected name is "Vault O'Neil".
        sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation) VALUES (50, 'Vault O''Neil')");
        sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName) VALUES (60, 'Spare Sixty')");
        sql("INSERT INTO MMMountPath (MountPathId, MountPathName) VALUES (70, '/mnt/disk70')");
    }

    // Sends the record and answers the one alert that went out.
    events::AlertRecord send(MMAlertsDB& record, bool direct = false) {
        // Clears what earlier sends captured, so the one alert checked is this send's.
        captured.clear();
        // Every send passes 2001, 2003 and 17 with the given direct flag; the tests read these
        // numbers back either from the record's header or from its fields.
        EXPECT_EQ(record.SendAlert(2001, 2003, 17, direct), 0);
        const auto alerts = captured.alerts();
        EXPECT_EQ(alerts.size(), 1u);
        // An empty record when nothing went out keeps the caller's checks running against defaults
        // instead of indexing an empty vector; the size check above has already failed by then.
        return alerts.empty() ? events::AlertRecord{} : alerts[0];
    }
};

// The fields that every send which is not direct carries, whatever else was set.
const Fields kIdentity{"alertId", "condition", "clearCondition"};

// base is taken by value, so the shared kIdentity set stays unchanged.
Fields with(Fields base, std::initializer_list<const char*> more) {
    base.insert(more.begin(), more.end());
    return base;
}

// Each case starts from a fresh record, applies its setters, then checks both the exact set of
// fields present and their values; SCOPED_TRACE names the failing case.
TEST_F(AlertRecord, EachFieldSetReachesTheAlertWithItsNameAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(MMAlertsDB&)> set;
        Fields fields;
        std::function<void(const events::AlertFields&)> check;
    };
    const Case cases[] = {
        {"nothing set", [](MMAlertsDB&) {}, kIdentity, [](const events::AlertFields&) {}},
        {"library", [](MMAlertsDB& r) { r.SetLibraryId(1); }, with(kIdentity, {"libraryId", "libraryName"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.libraryId, 1ul);
             EXPECT_EQ(f.libraryName, "Tape Library One");
         }},
        {"library and other library: the name is the other library's",
         [](MMAlertsDB& r) {
             r.SetLibraryId(1);
             // With another library set, the single libraryName field takes library 2's alias, not
             // library 1's.
             r.SetOtherLibId(2);
         },
         with(kIdentity, {"libraryId", "libraryName", "otherLibId"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.libraryId, 1ul);
             EXPECT_EQ(f.otherLibId, 2ul);
             EXPECT_EQ(f.libraryName, "Disk Library Two");
         }},
        {"other library that cannot be read: never the first library's name",
         [](MMAlertsDB& r) {
             r.SetLibraryId(1);
             // 99 has no row, so the name comes out empty rather than falling back to library 1's.
             r.SetOtherLibId(99);
         },
         with(kIdentity, {"libraryId", "libraryName", "otherLibId"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.libraryName, ""); }},
        {"library that cannot be read", [](MMAlertsDB& r) { r.SetLibraryId(98); },
         with(kIdentity, {"libraryId", "libraryName"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.libraryName, ""); }},
        {"drive of a library",
         [](MMAlertsDB& r) {
             r.SetLibraryId(1);
             // The drive's name is looked up alongside the library's, and both appear.
             r.SetDriveId(7);
         },
         with(kIdentity, {"libraryId", "libraryName", "driveId", "driveName"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.driveId, 7ul);
             EXPECT_EQ(f.driveName, "Drive Seven");
             EXPECT_EQ(f.libraryName, "Tape Library One");
         }},
        {"data mover: its host name", [](MMAlertsDB& r) { r.SetRevevEzuzeClientId(30); },
         with(kIdentity, {"revevEzuzeClientId", "revevEzuzeName"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.revevEzuzeClientId, 30);
             EXPECT_EQ(f.revevEzuzeName, "mover.example.test");
         }},
        {"drive pool", [](MMAlertsDB& r) { r.SetDrivePoolId(40); },
         with(kIdentity, {"drivePoolId", "drivePoolName"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.drivePoolName, "Pool Forty"); }},
        {"export location", [](MMAlertsDB& r) { r.SetExportLocationId(50); },
         with(kIdentity, {"exportLocationId", "exportLocName"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.exportLocName, "Vault O'Neil"); }},
        {"spare pool", [](MMAlertsDB& r) { r.SetSparePoolId(60); },
         with(kIdentity, {"sparePoolId", "sparePoolMountPathName"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.sparePoolMountPathName, "Spare Sixty"); }},
        {"spare pool and mount path: the shared name is the mount path's",
         [](MMAlertsDB& r) {
             r.SetSparePoolId(60);
             // Spare pool and mount path share one name field, and the mount path's name wins over
             // the spare group's.
             r.SetMountPathId(70);
         },
         with(kIdentity, {"sparePoolId", "mountPathId", "sparePoolMountPathName"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.sparePoolId, 60ul);
             EXPECT_EQ(f.mountPathId, 70ul);
             EXPECT_EQ(f.sparePoolMountPathName, "/mnt/disk70");
         }},
        {"mount path without a name", [](MMAlertsDB& r) { r.SetMountPathId(71); },
         with(kIdentity, {"mountPathId", "sparePoolMountPathName"}),
         [](const events::AlertFields& f) { EXPECT_EQ(f.sparePoolMountPathName, ""); }},
        {"plain values",
         [](MMAlertsDB& r) {
             r.SetDescription("desc");
             // Above 32 bits, so the threshold must survive as a 64-bit value; the jobId below is
             // likewise above 32 bits.
             r.SetThreshold(5000000000ul);
             r.SetMediaSpaceLeft(12);
             r.SetMediaId(8);
             r.SetCopyId(9);
             r.SetFailureReason("why");
             r.SetComment("note");
             r.SetThresholdReason("reused 101 times");
             r.SetMediaLabel("BAR001");
             r.SetJobId(9000000000LL);
         },
         with(kIdentity, {"description", "threshold", "mediaSpaceLeft", "mediaId", "copyId", "failureReason",
                          "comment", "thresholdComment", "mediaLabel", "jobId"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.description, "desc");
             EXPECT_EQ(f.threshold, 5000000000ul);
             EXPECT_EQ(f.mediaSpaceLeft, 12ul);
             EXPECT_EQ(f.mediaId, 8);
             EXPECT_EQ(f.copyId, 9ul);
             EXPECT_EQ(f.failureReason, "why");
             EXPECT_EQ(f.comment, "note");
             EXPECT_EQ(f.thresholdComment, "reused 101 times");
             EXPECT_EQ(f.mediaLabel, "BAR001");
             EXPECT_EQ(f.jobId, 9000000000LL);
         }},
        {"message fields",
         [](MMAlertsDB& r) {
             // Checked back as given; setting it also brings a failureReasonParam field with value
             // 0, though no setter for that field is called.
             r.SetMessageId(0x200000CF);
             r.SetMediaList({"A1", "A2"});
             r.SetMoreMediaToCome(true);
             r.SetRecallReason("audit");
             r.SetRecallDestination("site B");
             r.SetRecallTime(1700000000);
             r.SetKqInitiator("admin");
             r.SetKqPolicyId(4);
             // The percent sign checks that the format text is passed on unchanged.
             r.SetMessageFormat("100% full");
         },
         with(kIdentity, {"failureReasonMessageId", "failureReasonParam", "mediaList", "moreMediaToCome",
                          "recallReason", "recallDestination", "recallTime", "kqInitiator", "kqPolicyId",
                          "message"}),
         [](const events::AlertFields& f) {
             EXPECT_EQ(f.failureReasonMessageId, 0x200000CF);
             EXPECT_EQ(f.failureReasonParam, 0);
             EXPECT_EQ(f.mediaList, (std::vector<std::string>{"A1", "A2"}));
             EXPECT_EQ(f.moreMediaToCome, true);
             EXPECT_EQ(f.recallReason, "audit");
             EXPECT_EQ(f.recallDestination, "site B");
             EXPECT_EQ(f.recallTime, 1700000000);
             EXPECT_EQ(f.kqInitiator, "admin");
             EXPECT_EQ(f.kqPolicyId, 4);
             EXPECT_EQ(f.message, "100% full") << "the format text is taken as it is";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MMAlertsDB record(logger);
        c.set(record);
        const events::AlertRecord sent = send(record);
        // A send that is not direct leaves the header's type, criteria and condition at 0 and
        // carries 2001 and 2003 in the fields instead; 17 appears nowhere.
        EXPECT_EQ(sent.alertType, 0);
        EXPECT_EQ(sent.criteria, 0);
        EXPECT_EQ(sent.condition, 0);
        EXPECT_EQ(sent.fields.alertId, 2001);
        EXPECT_EQ(sent.fields.condition, 2003);
        // clearCondition is present even though nothing set it, with the value false.
        EXPECT_EQ(sent.fields.clearCondition, false);
        // The exact set comparison catches a missing field as well as an extra one.
        EXPECT_EQ(presentFields(sent.fields), c.fields);
        c.check(sent.fields);
    }
}

TEST_F(AlertRecord, DirectSendCarriesTheNumbersInTheSendAndTheClearFlagAlways) {
    MMAlertsDB record(logger);
    // This setter sets no presence bit (see the last test), yet its field still appears in the
    // direct send.
    record.ClearCondition(true);
    const events::AlertRecord sent = send(record, true);
    // In a direct send the three numbers go into the header: 2001 as type, 17 as criteria, 2003 as
    // condition.
    EXPECT_EQ(sent.alertType, 2001);
    EXPECT_EQ(sent.criteria, 17);
    EXPECT_EQ(sent.condition, 2003);
    EXPECT_EQ(presentFields(sent.fields), Fields{"clearCondition"}) << "no alert id or condition field";
    EXPECT_EQ(sent.fields.clearCondition, true);
}

TEST_F(AlertRecord, ArgumentsFollowEachMessageFieldAndOnlyThose) {
    MMAlertsDB record(logger);
    // One argument is stored before any message field exists.
    record.getMessageArguments().append(EvArgument::textOf("BAR001"));
    record.SetLibraryId(1);
    // Only a field outside the message fields is set, so the stored argument is not sent.
    EXPECT_TRUE(send(record).fields.arguments.empty()) << "no message field, no arguments";

    // The record keeps its earlier settings, so each send below adds to what the previous one
    // carried.
    record.SetMessageId(0x200000CF);
    record.SetMessageFormat("%1 is full");
    const events::AlertRecord sent = send(record);
    ASSERT_EQ(sent.fields.arguments.size(), 2u) << "appended once after each of the two message fields";
    EXPECT_EQ(sent.fields.arguments[0], EvArgument::textOf("BAR001"));
    // The single stored argument is repeated, once for each message field present.
    EXPECT_EQ(sent.fields.arguments[1], EvArgument::textOf("BAR001"));

    record.SetMediaList({"BAR001"});
    record.SetMoreMediaToCome(true);
    record.SetRecallReason("r");
    record.SetRecallDestination("d");
    record.SetRecallTime(5);
    record.SetKqInitiator("i");
    record.SetKqPolicyId(3);
    // Seven more message fields make nine, each followed by the same one argument.
    EXPECT_EQ(send(record).fields.arguments.size(), 9u) << "once after each of the nine message fields";
}

TEST_F(AlertRecord, KeepsItsOwnCopiesAndSendsTheSameFieldsAgain) {
    MMAlertsDB record(logger);
    // A buffer owned by the caller, overwritten below after the setter has returned.
    char label[] = "BAR001";
    record.SetMediaLabel(label);
    record.SetMediaId(1);
    record.SetMediaId(2);  // the last value wins
    // Changing the caller's buffer after the set must not reach the record; both sends still carry
    // "BAR001".
    std::strcpy(label, "XXXXXX");
    // A null description still makes the field present, holding empty text.
    record.SetDescription(nullptr);

    const events::AlertRecord first = send(record);
    // A second send from the same record: sending leaves the record's fields in place.
    const events::AlertRecord second = send(record);
    EXPECT_EQ(first.fields.mediaLabel, "BAR001");
    EXPECT_EQ(first.fields.mediaId, 2);
    EXPECT_EQ(first.fields.description, "");
    EXPECT_EQ(presentFields(second.fields), presentFields(first.fields));
    EXPECT_EQ(second.fields.mediaLabel, "BAR001");
}

TEST_F(AlertRecord, SettersSetTheirOwnPresenceBits) {
    struct Case {
        std::function<void(MMAlertsDB&)> set;
        // The presence-mask value expected after this setter alone.
        unsigned long long bit;
    };
    const Case cases[] = {
        {[](MMAlertsDB& r) { r.SetLibraryId(1); }, 0x1},
        {[](MMAlertsDB& r) { r.SetDriveId(1); }, 0x2},
        {[](MMAlertsDB& r) { r.SetDescription("d"); }, 0x4},
        {[](MMAlertsDB& r) { r.SetThreshold(1); }, 0x8},
        {[](MMAlertsDB& r) { r.SetOtherLibId(1); }, 0x10},
        {[](MMAlertsDB& r) { r.SetRevevEzuzeClientId(1); }, 0x20},
        {[](MMAlertsDB& r) { r.SetMediaSpaceLeft(1); }, 0x40},
        {[](MMAlertsDB& r) { r.SetDrivePoolId(1); }, 0x80},
        {[](MMAlertsDB& r) { r.SetMediaId(1); }, 0x100},
        {[](MMAlertsDB& r) { r.SetExportLocationId(1); }, 0x200},
        {[](MMAlertsDB& r) { r.SetCopyId(1); }, 0x400},
        {[](MMAlertsDB& r) { r.SetFailureReason("f"); }, 0x800},
        {[](MMAlertsDB& r) { r.SetComment("c"); }, 0x1000},
        {[](MMAlertsDB& r) { r.SetMountPathId(1); }, 0x2000},
        {[](MMAlertsDB& r) { r.SetSparePoolId(1); }, 0x4000},
        {[](MMAlertsDB& r) { r.SetThresholdReason("t"); }, 0x10000},
        {[](MMAlertsDB& r) { r.SetMediaLabel("l"); }, 0x20000},
        {[](MMAlertsDB& r) { r.SetMessageId(1); }, 0x40000},
        {[](MMAlertsDB& r) { r.SetMediaList({}); }, 0x80000},
        {[](MMAlertsDB& r) { r.SetMoreMediaToCome(false); }, 0x100000},
        {[](MMAlertsDB& r) { r.SetKqInitiator("i"); }, 0x200000},
        {[](MMAlertsDB& r) { r.SetKqPolicyId(1); }, 0x400000},
        {[](MMAlertsDB& r) { r.SetMessageFormat("m"); }, 0x800000},
        {[](MMAlertsDB& r) { r.SetRecallTime(1); }, 0x1000000},
        {[](MMAlertsDB& r) { r.SetRecallReason("r"); }, 0x2000000},
        {[](MMAlertsDB& r) { r.SetRecallDestination("d"); }, 0x4000000},
        {[](MMAlertsDB& r) { r.SetJobId(1); }, 0x8000000},
        {[](MMAlertsDB& r) { r.ClearCondition(true); }, 0x0},
    };
    for (const Case& c : cases) {
        // A fresh record per case, so the mask holds only this case's bit.
        MMAlertsDB record(logger);
        c.set(record);
        // Calling the setter a second time checks that setting again leaves the mask at the one
        // bit.
        c.set(record);
        // The ClearCondition case expects 0, since that setter sets no presence bit.
        EXPECT_EQ(record.getPresenceMask(), c.bit);
    }
}

}  // namespace
}  // namespace mmdb::test
