// Copies and content indexing fallen behind: the alerts, their size and reason texts, the XML
// description, and the clearing of detected alerts that no longer hold.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Util/TimeSource.h"
#include "Platform/Xml/AppMessages.h"
#include "tests/alerts/AlertFixture.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

using AuxRow = AlertStandIns::AuxCopyRow;

constexpr int kBehindLimit = 0x2;  // a reason bit

class FallenBehind : public AlertFixture {
protected:
    int aux() { return MMAlertsDB(logger).SendAuxCopyFallenBehindAlerts(); }
    int backup() { return MMAlertsDB(logger).SendBackupCopyFallenBehindAlerts(); }

    // Keeps capture order, so tests may index the result by the order in which the rows were
    // added.
    std::vector<events::EventRecord> criticalEvents(int messageId) const {
        std::vector<events::EventRecord> out;
        for (const auto& event : captured.events())
            if (event.messageId == messageId) out.push_back(event);
        return out;
    }
    // The copy ids of the cleared alerts, in order.
    std::vector<unsigned long> clearedCopies() const {
        std::vector<unsigned long> out;
        // Only alerts with conditionCleared true and no copy name count here; an alert that a
        // procedure row sends as cleared still carries its copy name and is left out, so this
        // lists only the clearing of detected alerts. Every cleared alert must carry a copy id, as
        // it is dereferenced.
        for (const auto& alert : captured.alerts())
            if (alert.fields.conditionCleared == true && !alert.fields.copyName) out.push_back(*alert.fields.copyId);
        return out;
    }
};

// Copy names follow the id, e.g. 12 gives "Copy 12", which the tests compare with event arguments;
// the default reason keeps the row behind, so it is alerted rather than sent as cleared.
AuxRow auxRow(int copyId, long long bytes = 100, int reason = kBehindLimit) {
    return AuxRow{.policyId = 10,
                  .policyName = "Gold",
                  .copyId = copyId,
                  .copyName = "Copy " + std::to_string(copyId),
                  .bytesNotCopied = bytes,
                  .jobsNotCopied = 4,
                  .oldestJobEndTime = 1000,
                  .hoursForCopy = 36,
                  .alertReason = reason};
}

TEST_F(FallenBehind, AnAuxiliaryCopyAlertCarriesTheCopyAndItsXmlDescription) {
    standIns->addAuxCopyRow(auxRow(12, 2048, 0x1 | 0x4));
    EXPECT_EQ(aux(), 0);
    // The aux procedure is called once, with the single integer input 0.
    EXPECT_EQ(standIns->inputs("archAuxCopyFallenBehindAlert"),
              (std::vector<std::vector<db::SqlValue>>{{std::int64_t{0}}}));

    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Detected alerts in the later tests are made with this same type 2 and criteria 56, so the
    // clearing looks at these pairs only.
    EXPECT_EQ(alerts[0].alertType, 2);
    EXPECT_EQ(alerts[0].criteria, 56);
    EXPECT_EQ(alerts[0].condition, 0);
    const events::AlertFields& f = alerts[0].fields;
    EXPECT_EQ(f.storPolicyId, 10);
    EXPECT_EQ(f.storPolicyName, "Gold");
    EXPECT_EQ(f.copyId, 12ul);
    EXPECT_EQ(f.copyName, "Copy 12");
    EXPECT_EQ(f.bytesToBeCopied, 2048);
    EXPECT_EQ(f.numOfJobsToBeCopied, 4);
    EXPECT_EQ(f.oldestJobEndTime, 1000);
    // A behind copy leaves the cleared flag unset, not false.
    EXPECT_FALSE(f.conditionCleared.has_value());

    const std::string reason =
        "The copy has not run within the configured interval, "
        "The oldest job waiting to be copied is older than the configured limit";
    App::AuxcopyFallenBehindAlertInfo info;
    ASSERT_TRUE(f.description.has_value());
    ASSERT_EQ(info.unserialize(f.description->c_str()), 0) << *f.description;
    // hoursForCopy from the row travels only inside the XML description, read back here by its
    // field ids.
    EXPECT_EQ(info.getint64(1, 1, 518406003, 5073023), 36);
    EXPECT_EQ(info.getstringByRef(3, 3, 518406003, 15110848), reason);

    const auto events = criticalEvents(0x0D0000D2);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].arguments.size(), 4u);
    EXPECT_EQ(events[0].arguments[0].text(), "Copy 12");
    EXPECT_EQ(events[0].arguments[1].text(), "Gold");
    EXPECT_EQ(events[0].arguments[2].text(), "2.00 KB");
    EXPECT_EQ(events[0].arguments[3].text(), reason);
    EXPECT_EQ(events[0].flags, 256);
}

// Below 1024 the count is printed as whole bytes, negatives included. Otherwise it is divided by
// 1024 per unit with two decimals, so a value one short of the next unit rounds up: 1048575 / 1024
// = 1023.999 shows as "1024.00 KB", and 1610612736 / 1024³ = 1.5 shows as "1.50 GB".
TEST_F(FallenBehind, SizeTextsPickTheirUnitAtEachThreshold) {
    struct Case {
        long long bytes;
        const char* text;
    };
    const Case cases[] = {
        {-5, "-5 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {1610612736, "1.50 GB"},
        {1099511627775LL, "1024.00 GB"},
        {1099511627776LL, "1.00 TB"},
    };
    // All rows share copy 1; events come out in row order, so event i matches case i.
    for (const Case& c : cases) standIns->addAuxCopyRow(auxRow(1, c.bytes));
    EXPECT_EQ(aux(), 0);
    const auto events = criticalEvents(0x0D0000D2);
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].arguments.at(2).text(), cases[i].text) << cases[i].bytes;
}

// Reason 0 means nothing is behind any more, so the row's alert goes out with conditionCleared
// true and an empty reason text in its description.
TEST_F(FallenBehind, NoReasonLeftSendsTheAlertAsCleared) {
    standIns->addAuxCopyRow(auxRow(12, 100, 0));
    EXPECT_EQ(aux(), 0);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].fields.conditionCleared, true);
    App::AuxcopyFallenBehindAlertInfo info;
    ASSERT_EQ(info.unserialize(alerts[0].fields.description->c_str()), 0);
    EXPECT_EQ(info.getstringByRef(3, 3, 518406003, 15110848), "");
}

TEST_F(FallenBehind, AnEventOnlyRowPostsTheEventSendsNoAlertAndKeepsItsDetectedAlert) {
    // 100000 seconds have passed since the oldest job ended, 1.16 days, which is reported as the
    // whole number 1 both in the event and in the log.
    FakeTimeSource clock(1000 + 100000);  // a day and a bit after the oldest job ended
    // Copy 12 is listed in a row, even one marked only for an event, so its detected alert is not
    // cleared and no alert of any kind is captured.
    policy(10, {11, 12});
    detected(2, 56, "Copy|12");
    standIns->addAuxCopyRow(AuxRow{.policyName = "Gold",
                                   .copyId = 12,
                                   .copyName = "Copy 12",
                                   .bytesNotCopied = 1023,
                                   .oldestJobEndTime = 1000,
                                   .onlyEvent = 1});
    EXPECT_EQ(aux(), 0);
    EXPECT_TRUE(captured.alerts().empty());
    // This event puts the policy before the copy, the reverse of the order used by the alert event
    // above.
    const auto events = criticalEvents(0x0D0000B8);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].arguments.size(), 4u);
    EXPECT_EQ(events[0].arguments[0].text(), "Gold");
    EXPECT_EQ(events[0].arguments[1].text(), "Copy 12");
    EXPECT_EQ(events[0].arguments[2].text(), "1023 Bytes");
    EXPECT_EQ(events[0].arguments[3], EvArgument::int64(1));
    EXPECT_TRUE(log.contains("is having 1023 Bytes data to copy and 1 days oldest backup job"));
}

// The aux run skips copy 13 because its row says it is still behind, and skips 11 as the default
// copy, which belongs to the backup sender; only 12 is cleared. The detected alert under criteria
// 57 is never cleared by either sender.
TEST_F(FallenBehind, EachSenderClearsOnlyItsOwnCopiesThatAreNoLongerBehind) {
    policy(10, {11, 12, 13});  // 11 is the default copy
    for (const char* entity : {"Copy|11", "Copy|12", "Copy|13"}) detected(2, 56, entity);
    detected(2, 57, "Copy|12");  // another rule: never touched
    standIns->addAuxCopyRow(auxRow(13));

    EXPECT_EQ(aux(), 0);
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{12})) << "13 still behind, 11 the backup sender's";
    EXPECT_TRUE(log.contains("Not Sending condition cleared flag for copy:[11][Alert configured for backup copy"));
    const auto alerts = captured.alerts();
    // The alert for copy 13's row is captured first and the clearing for 12 comes after it, with
    // the policy id of that copy.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].fields.storPolicyId, 10);
    EXPECT_EQ(alerts[1].alertType, 2);
    EXPECT_EQ(alerts[1].criteria, 56);

    // Detected alerts persist across the clear; with no backup rows, the backup sender clears 11
    // and logs its refusal to touch 12.
    captured.clear();
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{11})) << "no backup copy is behind";
    EXPECT_TRUE(log.contains("Not Sending condition cleared flag for copy:[12][Alert configured for Auxilary copy"));
}

// Each detected alert is judged by the policy its own copy belongs to, not by the first policy.
TEST_F(FallenBehind, ClearingJudgesEachCopyByItsOwnStoragePolicy) {
    // In each policy the first copy passed is the one the messages call the default copy.
    policy(10, {11, 12});
    policy(20, {21, 22});
    for (const char* entity : {"Copy|21", "Copy|22"}) detected(2, 56, entity);

    EXPECT_EQ(aux(), 0);
    // With no rows at all, each copy that is not behind is cleared by the sender that owns it, and
    // the clearing carries that copy's own policy id, 20.
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{22})) << "21 is the default copy of policy 20";
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].fields.storPolicyId, 20);
    EXPECT_TRUE(log.contains("Sending condition cleared flag for copy:[22]"));

    captured.clear();
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{21}));
}

// The senders take no transaction: every statement they run carries isolation type 4.
TEST_F(FallenBehind, EverySenderReadsAtIsolationTypeFour) {
    policy(10, {11, 12});
    detected(2, 56, "Copy|12");
    standIns->addAuxCopyRow(auxRow(11));
    standIns->addBackupCopyRow({.policyId = 10, .policyName = "Gold", .copyId = 11, .copyName = "Primary"});
    standIns->addContentIndexRow({.policyId = 10, .policyName = "Gold"});
    // Each sender is paired with the procedure it must run; the lambdas capture the fixture by
    // reference.
    const std::vector<std::pair<const char*, std::function<int()>>> senders = {
        {"archAuxCopyFallenBehindAlert", [&] { return aux(); }},
        {"ArchBackupCopyFallenBehindAlert", [&] { return backup(); }},
        {"archContentIndexFallenBehindAlert", [&] { return MMAlertsDB(logger).SendContentIndexFallenBehindAlerts(); }},
    };
    for (const auto& [procedure, send] : senders) {
        // Watching is switched on around one send only, so the statements checked below belong to
        // that sender alone.
        db::watchStatements(true);
        EXPECT_EQ(send(), 0);
        const auto watched = db::watchedStatements();
        db::watchStatements(false);
        std::set<std::string> objects;
        for (const db::WatchedStatement& statement : watched) {
            objects.insert(statement.object);
            EXPECT_EQ(statement.isolation, 4u) << procedure << ": " << statement.object;
        }
        // The set removes repeats, so this checks only that the procedure was among the statements
        // watched.
        EXPECT_EQ(objects.count(procedure), 1u) << procedure;
    }
}

// Copy 11 has a backup row, so its detected alert stays and the only alert captured is the behind
// alert for 11.
TEST_F(FallenBehind, BackupCopiesAreAlertedAndStillBehindAreNotCleared) {
    policy(10, {11, 12});
    detected(2, 56, "Copy|11");
    standIns->addBackupCopyRow({.policyId = 10, .policyName = "Gold", .copyId = 11, .copyName = "Primary",
                                .jobsToBeCopied = 3});
    EXPECT_EQ(backup(), 0);
    EXPECT_EQ(standIns->inputs("ArchBackupCopyFallenBehindAlert"),
              (std::vector<std::vector<db::SqlValue>>{{std::int64_t{0}}}));
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].alertType, 2);
    EXPECT_EQ(alerts[0].criteria, 56);
    EXPECT_EQ(alerts[0].fields.copyId, 11ul);
    EXPECT_EQ(alerts[0].fields.copyName, "Primary");
    EXPECT_EQ(alerts[0].fields.storPolicyName, "Gold");
    EXPECT_EQ(alerts[0].fields.numOfJobsToBeCopied, 3);
    EXPECT_TRUE(log.contains("Send backup copy fallen Behind Alert for Storage Policy[Gold]."));
}

// Text that yields no number, including one too large for 32 bits, is read as copy -1. "Copy| -7x"
// reads as -7: the leading space is skipped and the trailing text ignored. The ids are compared as
// unsigned long, which is why they are cast.
TEST_F(FallenBehind, EntitiesWithoutACopyNumberAreClearedAsCopyMinusOneAndNeverThrow) {
    for (const char* entity : {"Copy|", "Cop", "Copy|abc", "Copy|99999999999", "Copy| -7x"}) detected(2, 56, entity);
    detected(2, 56, nullptr);  // NOT IN never selects an absent entity
    EXPECT_EQ(aux(), 0);
    EXPECT_EQ(clearedCopies(),
              (std::vector<unsigned long>{static_cast<unsigned long>(-1), static_cast<unsigned long>(-1),
                                          static_cast<unsigned long>(-1), static_cast<unsigned long>(-1),
                                          static_cast<unsigned long>(-7)}));
    // A copy whose policy cannot be found is still cleared; only a log line records it.
    EXPECT_TRUE(log.contains("Could not find storage policy for copy:[-1]"));
}

// Both 32-bit limits are read exactly, and one past the maximum falls back to -1.
TEST_F(FallenBehind, CopyNumbersAtTheEdgesOfThirtyTwoBitsAreRead) {
    for (const char* entity : {"Copy|2147483647", "Copy|-2147483648", "Copy|2147483648"}) detected(2, 56, entity);
    EXPECT_EQ(aux(), 0);
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{2147483647ul, static_cast<unsigned long>(INT_MIN),
                                                           static_cast<unsigned long>(-1)}));
}

TEST_F(FallenBehind, AListOfCopiesTooLongForTheQueryStillClearsExactlyTheOthers) {
    // 2,500 copies still behind make an entity list longer than the clearing query may be.
    policy(10, {1});
    // Copies 100000 to 102499 are all behind; copy 5 has no row and belongs to no known policy,
    // yet it is still cleared.
    for (int copy = 100000; copy < 102500; ++copy) standIns->addAuxCopyRow(auxRow(copy, 100, 0x1));
    detected(2, 56, "Copy|100007");
    detected(2, 56, "COPY|102499 ");  // compared as the database compares texts
    detected(2, 56, "Copy|5");
    EXPECT_EQ(aux(), 0);
    EXPECT_EQ(clearedCopies(), (std::vector<unsigned long>{5}));
}

TEST_F(FallenBehind, AFailedXmlDescriptionStopsTheRunWithoutClearing) {
    policy(10, {11, 12});
    detected(2, 56, "Copy|12");
    standIns->addAuxCopyRow(auxRow(13));
    standIns->addAuxCopyRow(auxRow(14));
    // The first description fails, so the run returns -1 before anything is sent or cleared;
    // resetting to 0 keeps later serializations working.
    xml::injectSerializeFailures(1);
    EXPECT_EQ(aux(), -1);
    xml::injectSerializeFailures(0);
    EXPECT_TRUE(captured.alerts().empty());
    EXPECT_TRUE(log.contains("Error in serializing xml string"));
}

TEST_F(FallenBehind, AFailingProcedureFetchClearsNothing) {
    policy(10, {11, 12});
    detected(2, 56, "Copy|12");
    standIns->addAuxCopyRow(auxRow(12));
    // The fetch fails with 1105, yet the run still returns 0. Because the list of behind copies
    // was never read, nothing is cleared, not even copy 12, whose row says it is still behind.
    db::injectFailure("archAuxCopyFallenBehindAlert", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(aux(), 0);
    EXPECT_TRUE(clearedCopies().empty());
    EXPECT_FALSE(log.errors().empty());
}

// The content indexing procedure takes no inputs and alerts per policy, with type 29 and criteria
// 64; 1 << 33 = 8589934592 bytes, which needs more than 32 bits, is carried exactly.
TEST_F(FallenBehind, ContentIndexingAlertsPerStoragePolicy) {
    standIns->addContentIndexRow({.policyId = 10,
                                  .policyName = "Gold",
                                  .bytesNotIndexed = 1LL << 33,
                                  .jobsNotIndexed = 7,
                                  .oldestJobEndTime = 55});
    // A row with only a policy still gives its own alert.
    standIns->addContentIndexRow({.policyId = 20, .policyName = "Silver"});
    EXPECT_EQ(MMAlertsDB(logger).SendContentIndexFallenBehindAlerts(), 0);
    EXPECT_EQ(standIns->inputs("archContentIndexFallenBehindAlert"),
              (std::vector<std::vector<db::SqlValue>>{{}}));
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alertType, 29);
    EXPECT_EQ(alerts[0].criteria, 64);
    EXPECT_EQ(alerts[0].fields.storPolicyId, 10);
    EXPECT_EQ(alerts[0].fields.storPolicyName, "Gold");
    EXPECT_EQ(alerts[0].fields.bytesToBeCopied, 1LL << 33);
    EXPECT_EQ(alerts[0].fields.numOfJobsToBeCopied, 7);
    EXPECT_EQ(alerts[0].fields.oldestJobEndTime, 55);
    EXPECT_EQ(alerts[1].fields.storPolicyName, "Silver");
}

}  // namespace
}  // namespace mmdb::test
