// Off-site tracking alerts: one alert 2022 per action, rows of one action merged.
#include <gtest/gtest.h>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/alerts/AlertFixture.h"

namespace mmdb::test {
namespace {

using Row = AlertStandIns::KQRow;

class KQAlerts : public AlertFixture {
protected:
    // The error code is read from the same MMAlertsDB instance that ran the send, since the next
    // run builds a new one.
    int run() {
        MMAlertsDB alerts(logger);
        const int answer = alerts.SendKQAlerts();
        status = alerts.getErrorCode();
        return answer;
    }
    // It stays 0 after a normal run and becomes 259 after a failed fetch.
    int status = 0;
};

// Locations follow the action, e.g. action 3 gives "src3", "van3" and "vault3"; a media id of 0
// marks a row that carries no media.
Row row(int action, const char* initiator, int actionId, int mediaId, int policyId = 1) {
    return Row{.action = action,
               .initiator = initiator,
               .actionId = actionId,
               .mediaId = mediaId,
               .source = "src" + std::to_string(action),
               .transit = "van" + std::to_string(action),
               .destination = "vault" + std::to_string(action),
               .current = "here",
               .policyId = policyId,
               .policyName = "policy"};
}

TEST_F(KQAlerts, NoRowsNoAlertAndTheProcedureIsAskedWithTwo) {
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(captured.alerts().empty());
    // The procedure is asked with the single integer input 2.
    EXPECT_EQ(standIns->inputs("MMS2GetKQAlerts"), (std::vector<std::vector<db::SqlValue>>{{std::int64_t{2}}}));
}

// Rows with the same action, initiator and action id merge into one alert of type 0 with alert id
// 2022. The condition is the action, the media are kept in row order, and the policy id is the one
// from the last row, 4.
TEST_F(KQAlerts, RowsOfOneActionBecomeOneAlertWithEveryMedia) {
    standIns->addKQRow(row(3, "admin", 9, 5, 1));
    standIns->addKQRow(row(3, "admin", 9, 6, 2));
    standIns->addKQRow(row(3, "admin", 9, 7, 4));
    EXPECT_EQ(run(), 0);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    const events::AlertFields& f = alerts[0].fields;
    EXPECT_EQ(alerts[0].alertType, 0);
    EXPECT_EQ(f.alertId, 2022);
    EXPECT_EQ(f.condition, 3);
    EXPECT_EQ(f.kqInitiator, "admin");
    EXPECT_EQ(f.kqSourceLoc, "src3");
    EXPECT_EQ(f.kqTransitLoc, "van3");
    EXPECT_EQ(f.kqDestLoc, "vault3");
    EXPECT_EQ(f.kqPolicyId, 4) << "the policy of the last row";
    EXPECT_EQ(f.mediaIdList, (std::vector<int>{5, 6, 7}));
}

// Each change of initiator, action or action id closes the alert being gathered and starts
// another.
TEST_F(KQAlerts, AnotherActionIdOrInitiatorStartsAnotherAlert) {
    standIns->addKQRow(row(3, "admin", 9, 5));
    standIns->addKQRow(row(3, "Admin", 9, 6));  // the initiator compares with case
    standIns->addKQRow(row(4, "Admin", 9, 7));
    standIns->addKQRow(row(4, "Admin", 10, 8));
    EXPECT_EQ(run(), 0);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 4u);
    const std::vector<std::vector<int>> media{{5}, {6}, {7}, {8}};
    const std::vector<long> conditions{3, 3, 4, 4};
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].fields.mediaIdList, media[i]) << i;
        EXPECT_EQ(alerts[i].fields.condition, conditions[i]) << i;
    }
    EXPECT_EQ(alerts[1].fields.kqInitiator, "Admin");
    EXPECT_EQ(alerts[2].fields.kqDestLoc, "vault4");
}

// A row without media is sent at once with no media list, and the action being gathered around it
// continues, so media 5 and 7 still merge.
TEST_F(KQAlerts, ARowWithoutMediaIsSentAtOnceAndCarriesNoMediaOfTheActionAround) {
    standIns->addKQRow(row(3, "admin", 9, 5));
    standIns->addKQRow(row(6, "ops", 11, 0, 8));
    standIns->addKQRow(row(3, "admin", 9, 7));
    EXPECT_EQ(run(), 0);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].fields.condition, 6);
    EXPECT_EQ(alerts[0].fields.kqInitiator, "ops");
    EXPECT_EQ(alerts[0].fields.kqPolicyId, 8);
    EXPECT_FALSE(alerts[0].fields.mediaIdList.has_value());
    EXPECT_EQ(alerts[1].fields.condition, 3);
    EXPECT_EQ(alerts[1].fields.mediaIdList, (std::vector<int>{5, 7}));

    // Sent after an action with media, it still carries none.
    captured.clear();
    standIns.reset();  // the old stand-ins unregister their names before the new ones register
    standIns = std::make_unique<AlertStandIns>();
    standIns->addKQRow(row(3, "admin", 9, 5));
    // The media-less row is sent the moment it is read, so it comes before action 4's alert, which
    // is sent only after the rows run out.
    standIns->addKQRow(row(4, "admin", 12, 6));
    standIns->addKQRow(row(6, "ops", 11, 0));
    EXPECT_EQ(run(), 0);
    const auto later = captured.alerts();
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[0].fields.mediaIdList, (std::vector<int>{5}));
    EXPECT_EQ(later[1].fields.condition, 6);
    EXPECT_FALSE(later[1].fields.mediaIdList.has_value());
    EXPECT_EQ(later[2].fields.mediaIdList, (std::vector<int>{6}));
}

// Actions 0 and -2 are each sent with the media of their own row only.
TEST_F(KQAlerts, AnActionOfCodeZeroOrLessIsSentWithOnlyItsOwnMedia) {
    standIns->addKQRow(row(0, "admin", 9, 5));
    standIns->addKQRow(row(-2, "admin", 10, 6));
    standIns->addKQRow(row(3, "admin", 11, 7));
    EXPECT_EQ(run(), 0);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].fields.mediaIdList, (std::vector<int>{5}));
    EXPECT_EQ(alerts[1].fields.mediaIdList, (std::vector<int>{6}));
    EXPECT_EQ(alerts[2].fields.mediaIdList, (std::vector<int>{7}));
}

TEST_F(KQAlerts, AFailingFetchIsReportedAndTheActionBeingGatheredIsSentWithTheMediaReadSoFar) {
    standIns->addKQRow(row(3, "admin", 9, 5));
    standIns->addKQRow(row(4, "admin", 10, 6));
    standIns->addKQRow(row(4, "admin", 10, 7));
    // Two fetches succeed and the third fails. Action 3 was already sent when action 4 began, so
    // action 4 goes out holding only media 6, the run returns -1, and status is 259.
    db::injectFailure("MMS2GetKQAlerts", 1105, {.operations = db::Op::Fetch, .passFirst = 2});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(status, 259);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].fields.condition, 3);
    EXPECT_EQ(alerts[1].fields.condition, 4);
    EXPECT_EQ(alerts[1].fields.mediaIdList, (std::vector<int>{6})) << "the media read before the failure";
    EXPECT_FALSE(log.errors().empty());

    captured.clear();
    // When the first fetch fails, nothing has been gathered, so no alert is sent.
    db::injectFailure("MMS2GetKQAlerts", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(captured.alerts().empty());
}

}  // namespace
}  // namespace mmdb::test
