/*
 * Exercises EvAlertEx, with sends observed through a CaptureEvents sink or, when none exists,
 * through the log via CaptureLog. Setters record optional fields, and sendAlert passes its three
 * numbers plus the recorded fields. Fields stay set across sends until Clear. Streaming an
 * argument list appends its entries each time. A message string given alone is stored verbatim,
 * while extra arguments make it a format. Each test creates its capture object before the alert,
 * and reads the records after sending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Events/EvAlertEx.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace {

TEST(Alert, SendCarriesTheThreeNumbersAndExactlyTheFieldsSet) {
    mmdb::test::CaptureEvents captured;
    EvAlertEx alert;
    alert.setAlert(2001, nullptr);
    alert.setCondition(2012);
    alert.setLibraryId(5);  // no name: the name becomes empty…
    alert.setLibraryName("Lib A");  // …until the look-up supplies it
    // The numeric overload sets the drive id (8) and the string overload sets the name, so both
    // fields end up set.
    alert.setDriveName(8ul);
    alert.setDriveName(std::string("Drive 8"));
    alert.setMediaId(42);
    alert.setMediaLable("BAR042");
    alert.setThreshold(100);
    alert.setThresholdCommen("reused 101 times");
    // 9000000000 does not fit in 32 bits, so the job id must be carried as 64-bit.
    alert.setJobId(9000000000LL);
    alert.ClearCondition(false);
    alert.setMediaList(std::vector<int>{5, 6, 7});
    // The three numbers become alertType, criteria and condition of the send itself. That
    // condition is separate from the field condition 2012 set above.
    alert.sendAlert(0, 0, 0);

    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    const auto& sent = alerts[0];
    EXPECT_EQ(sent.alertType, 0);
    EXPECT_EQ(sent.criteria, 0);
    EXPECT_EQ(sent.condition, 0);
    const auto& f = sent.fields;
    EXPECT_EQ(f.alertId, 2001);
    EXPECT_FALSE(f.alertText.has_value());
    EXPECT_EQ(f.condition, 2012);
    EXPECT_EQ(f.libraryId, 5ul);
    EXPECT_EQ(f.libraryName, "Lib A");
    EXPECT_EQ(f.driveId, 8ul);
    EXPECT_EQ(f.driveName, "Drive 8");
    EXPECT_EQ(f.mediaId, 42);
    EXPECT_EQ(f.mediaLabel, "BAR042");
    EXPECT_EQ(f.threshold, 100ul);
    EXPECT_EQ(f.thresholdComment, "reused 101 times");
    EXPECT_EQ(f.jobId, 9000000000LL);
    EXPECT_EQ(f.clearCondition, false);
    EXPECT_EQ(f.mediaIdList, (std::vector<int>{5, 6, 7}));
    // Fields never set stay unset.
    EXPECT_FALSE(f.description.has_value());
    EXPECT_FALSE(f.mediaList.has_value());
    EXPECT_FALSE(f.conditionCleared.has_value());
    EXPECT_FALSE(f.sparePoolMountPathName.has_value());
    EXPECT_TRUE(f.arguments.empty());
}

// Fields persist across sends. Only the flag set between the two sends differs, and Clear drops
// everything, so only copyId 22 reaches the third send.
TEST(Alert, SendKeepsFieldsUntilClear) {
    mmdb::test::CaptureEvents captured;
    EvAlertEx alert;
    alert.setStorPolicyId(11);
    alert.setStorPolicyName("SP1");
    alert.setCopyId(21);
    alert.setCopyName("Copy 2");
    // 2^40 bytes checks the byte count is kept as 64-bit.
    alert.setBytesToBeCopied(1LL << 40);
    alert.setNumOfJobsToBeCopied(3);
    alert.setOldestJobEndTime(1700000000);
    alert.sendAlert(2, 56, 0);
    alert.SetConditionCleared(true);
    alert.sendAlert(2, 56, 0);  // a second send repeats every field
    alert.Clear();
    alert.setCopyId(22);
    alert.sendAlert(29, 64, 0);

    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].fields.storPolicyName, "SP1");
    EXPECT_FALSE(alerts[0].fields.conditionCleared.has_value());
    EXPECT_EQ(alerts[1].fields.storPolicyId, 11);
    EXPECT_EQ(alerts[1].fields.bytesToBeCopied, 1LL << 40);
    EXPECT_EQ(alerts[1].fields.conditionCleared, true);
    EXPECT_EQ(alerts[2].alertType, 29);
    EXPECT_EQ(alerts[2].criteria, 64);
    EXPECT_EQ(alerts[2].fields.copyId, 22ul);
    EXPECT_FALSE(alerts[2].fields.storPolicyId.has_value());
    EXPECT_FALSE(alerts[2].fields.copyName.has_value());
}

TEST(Alert, ArgumentListsAppendInOrderEachTimeTheyAreGiven) {
    mmdb::test::CaptureEvents captured;
    ArgumentInfo arguments;
    const unsigned int count = 4;
    arguments.AddArgument(6, &count, sizeof count);
    arguments.AddArgument(11, "tape", 4);

    EvAlertEx alert;
    alert.setFailureReasonParams(0x20000034, 0);
    // Streaming the same list twice appends its two entries twice, giving 4. fmtNewMsgString in
    // between does not reset them, and a null list adds nothing.
    alert << &arguments;
    alert.fmtNewMsgString("recall %s");
    alert << &arguments;
    alert << static_cast<const ArgumentInfo*>(nullptr);
    alert.sendAlert(2001, 2040, 2001);

    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    const auto& f = alerts[0].fields;
    EXPECT_EQ(f.failureReasonMessageId, 0x20000034);
    EXPECT_EQ(f.failureReasonParam, 0);
    ASSERT_EQ(f.arguments.size(), 4u);
    // Type 6 with 4 bytes of unsigned 4 renders as "4"; type 11 with 4 bytes renders as the raw
    // "tape".
    EXPECT_EQ(f.arguments[0].text(), "4");
    EXPECT_EQ(f.arguments[1].text(), "tape");
    EXPECT_EQ(f.arguments[2].text(), "4");
    EXPECT_EQ(f.arguments[3].text(), "tape");
}

TEST(Alert, MessageTextAloneIsNeverAFormat) {
    mmdb::test::CaptureEvents captured;
    EvAlertEx alert;
    // With no further arguments, the text is stored verbatim; "%s" and "%n" are never interpreted.
    alert.fmtNewMsgString("100%s done %n");  // stored data: taken as it is
    alert.sendAlert(0, 0, 0);
    // With arguments, the same call formats: 3 and "media" give "3 of media".
    alert.fmtNewMsgString("%d of %s", 3, "media");
    alert.sendAlert(0, 0, 0);

    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].fields.message, "100%s done %n");
    EXPECT_EQ(alerts[1].fields.message, "3 of media");
}

// Without CaptureEvents, one send yields one log line that contains the alert id, the condition
// and the description.
TEST(Alert, DefaultSinkWritesTheAlertToTheLog) {
    mmdb::test::CaptureLog log;
    EvAlertEx alert;
    alert.setAlert(2022, nullptr);
    alert.setCondition(4);
    alert.setDescription("<xml/>");
    alert.sendAlert(0, 0, 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& text = lines[0].text;
    EXPECT_NE(text.find("alert 2022"), std::string::npos) << text;
    EXPECT_NE(text.find("condition 4"), std::string::npos) << text;
    EXPECT_NE(text.find("<xml/>"), std::string::npos) << text;
}

}  // namespace
