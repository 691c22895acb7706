/*
 * Tests of the MMBaseDB layer through a TestBase on a fresh test database. They cover context name
 * length, the quote-escaping and length-checked formatter, string limits, the retry setting,
 * transaction calls, row counting and time struct conversion. Failures are forced with
 * db::injectFailure and read back through getErrorCode, getDBError and getLastErrorText; logged
 * lines are read through CaptureLog.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "tests/db/TestHelpers.h"
#include "tests/dbinterface/TestBase.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class DataAccessBase : public TestDatabase {
protected:
    MMDebug logger;
    TestBase base{logger};
};

TEST_F(DataAccessBase, ContextNameIsBoundedTo63Characters) {
    MMDebug log;
    // A local subclass calls initBase with a 100-character name, which getContextName must return
    // cut to 63 characters.
    class Named : public MMBaseDB {
    public:
        Named(MMDebug& l, const char* name) { initBase(l, name); }
    } named(log, std::string(100, 'c').c_str());
    EXPECT_EQ(std::string(named.getContextName()), std::string(63, 'c'));
}

TEST_F(DataAccessBase, ATextThatFitsLogsNothing) {
    CaptureLog log;
    char buffer[32];
    // The quote inside the %s argument is doubled. The result is 24 characters, within the limit
    // of 31, so nothing is logged.
    EXPECT_EQ(base.MMCallMMDBsprintf(__FILE__, __LINE__, buffer, 31, "Id = %d AND Name = '%s'", 7, "o'k"), buffer);
    EXPECT_STREQ(buffer, "Id = 7 AND Name = 'o''k'");
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DataAccessBase, ATextTooLongForItsBufferIsLoggedCutAndNeverRun) {
    createTestTables();
    ASSERT_EQ(insertItem("keep"), 0);
    CaptureLog log;
    char buffer[16];
    // The full text is 31 characters against a limit of 15, so the buffer keeps the first 15. One
    // error line reports both lengths and the uncut text. rowDelete refuses the cut buffer with
    // kTextCut, leaving the row in place.
    base.MMCallMMDBsprintf("unit.cpp", 12, buffer, 15, "Name <> '%s' OR Id > %d", "a-long-name", 0);
    EXPECT_STREQ(buffer, "Name <> 'a-long");
    ASSERT_EQ(log.errors().size(), 1u);
    const log::LogLine line = log.errors()[0];
    EXPECT_EQ(line.function, "MMBaseDB::MMCallMMDBsprintf");
    EXPECT_EQ(line.text, "unit.cpp:12: String passed in is too short. Passed in length [15], constructed string is "
                         "[31] in length. String [Name <> 'a-long-name' OR Id > 0]");

    ItemTable remove;
    remove.setWhere(buffer);
    EXPECT_EQ(remove.rowDelete(), db::kTextCut);
    EXPECT_EQ(countItems(), 1);

    // The same buffer filled again with a text that fits runs normally.
    base.MMCallMMDBsprintf("unit.cpp", 13, buffer, 15, "Name = '%s'", "keep");
    ItemTable again;
    again.setWhere(buffer);
    EXPECT_EQ(again.rowDelete(), 0);
}

TEST_F(DataAccessBase, CheckStringLimits) {
    // Each case uses a new object so one case's status cannot leak into the next. A text of
    // exactly the allowed length passes, while a longer or empty one fails.
    const struct { const char* text; int allowed; int answer; int status; } cases[] = {
        {"abcd", 4, 0, 0}, {"abcde", 4, -1, 112}, {"", 4, -1, 111}, {"a", 1, 0, 0},
    };
    for (const auto& c : cases) {
        MMDebug log;
        TestBase fresh(log);
        EXPECT_EQ(fresh.checkString(c.text, c.allowed), c.answer) << c.text;
        EXPECT_EQ(fresh.getErrorCode(), c.status) << c.text;
        EXPECT_STREQ(fresh.getLastErrorText(), "") << "checkString writes no error text";
    }
}

TEST_F(DataAccessBase, RetrySettingDefaultsToThreeAndRefusesNegatives) {
    // Without the setting the value is 3, and a negative value also falls back to 3; 0 and 10 are
    // used as given.
    const struct { const char* value; int expected; } cases[] = {{nullptr, 3}, {"-1", 3}, {"0", 0}, {"10", 10}};
    for (const auto& c : cases) {
        config::clearOverrides();
        if (c.value) config::setOverride("MediaManager", "DB_MAX_RETRY_TIMES", c.value);
        EXPECT_EQ(base.getDBMaxRetryTimes(), c.expected) << (c.value ? c.value : "(none)");
    }
    config::clearOverrides();
}

TEST_F(DataAccessBase, TransactionsOfANullHandleFailWith109AndLeaveTheOutArgument) {
    // rc starts at 77 to show that a null transaction never writes it.
    int rc = 77;
    EXPECT_EQ(base.startTransaction(nullptr, rc), -1);
    EXPECT_EQ(base.getErrorCode(), 109);
    EXPECT_EQ(rc, 77);
    EXPECT_EQ(base.commitTransaction(nullptr, rc), -1);
    EXPECT_EQ(rc, 77);
    base.rollbackTransaction(nullptr);  // nothing happens

    DBtran tran(false);
    ASSERT_EQ(base.startTransaction(&tran, rc), 0);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(base.commitTransaction(&tran, rc), 0);
}

TEST_F(DataAccessBase, AFailedStartReports290WithTheLayersText) {
    // The begin fails with kLockTimeout, which reaches both rc and getDBError, and some error text
    // is set.
    db::injectFailure(db::kTransactionObject, db::kLockTimeout, {.operations = db::Op::Begin});
    DBtran tran(false);
    int rc = 0;
    EXPECT_EQ(base.startTransaction(&tran, rc), -1);
    EXPECT_EQ(rc, db::kLockTimeout);
    EXPECT_EQ(base.getErrorCode(), 290);
    EXPECT_EQ(base.getDBError(), db::kLockTimeout);
    EXPECT_STRNE(base.getLastErrorText(), "");
}

TEST_F(DataAccessBase, CountingRows) {
    createTestTables();
    ItemTable none;
    // Both out values start at -5 so the empty-table case proves count is written as 0.
    int count = -5, rc = -5;
    EXPECT_EQ(base.baseGetRowsInTable(none, nullptr, count, rc), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(insertItem("a"), 0);
    ASSERT_EQ(insertItem("b"), 0);
    ItemTable some;
    char where[] = "Name = 'b'";
    EXPECT_EQ(base.baseGetRowsInTable(some, where, count, rc), 0);
    EXPECT_EQ(count, 1);

    db::injectFailure("Item", 1105, {.operations = db::Op::Count});
    ItemTable failing;
    EXPECT_EQ(base.baseGetRowsInTable(failing, nullptr, count, rc), -1);
    EXPECT_EQ(base.getErrorCode(), 262);
    EXPECT_EQ(base.getDBError(), 1105);
}

TEST_F(DataAccessBase, TimeConversions) {
    // tm_year 100 and tm_mon 0 become year 2000 and month 1, and fraction stays at 99. The
    // system-time fields are copied directly, with 250 milliseconds stored as fraction 250.
    tagTIMESTAMP_STRUCT stamp;
    stamp.fraction = 99;
    tm time{};
    time.tm_year = 100;
    time.tm_mon = 0;
    time.tm_mday = 1;
    base.baseSetDBTime(stamp, time);
    EXPECT_EQ(stamp.year, 2000);
    EXPECT_EQ(stamp.month, 1);
    EXPECT_EQ(stamp.day, 1);
    EXPECT_EQ(stamp.hour, 0);
    EXPECT_EQ(stamp.fraction, 99u) << "the fraction is left as it was";

    _SYSTEMTIME system{};
    system.wYear = 2026;
    system.wMonth = 12;
    system.wDayOfWeek = 0;
    system.wDay = 13;
    system.wHour = 23;
    system.wMinute = 59;
    system.wSecond = 58;
    system.wMilliseconds = 250;
    base.baseSetDBSysTime(stamp, system);
    EXPECT_EQ(stamp.year, 2026);
    EXPECT_EQ(stamp.day, 13);
    EXPECT_EQ(stamp.second, 58);
    EXPECT_EQ(stamp.fraction, 250u) << "milliseconds, unscaled";
}

}  // namespace
}  // namespace mmdb::test
