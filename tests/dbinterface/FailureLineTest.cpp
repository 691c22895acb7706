// Failure detail lines appear only while the marker file exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "Platform/DB/FailureSeam.h"
#include "tests/db/TestHelpers.h"
#include "tests/dbinterface/TestBase.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Clearing the debug marker file before and after each test means no test starts with detail lines
// already switched on.
class FailureLines : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
        std::remove(kMMDBDebugMarkerFile);
    }
    void TearDown() override {
        std::remove(kMMDBDebugMarkerFile);
        TestDatabase::TearDown();
    }
    // Only the file's existence matters; one newline is enough to create it.
    static void createMarker() { std::ofstream(kMMDBDebugMarkerFile).put('\n'); }

    // Arms an injected failure on the next count of the Item table, so each call returns the
    // failing result; the count and rc out arguments are discarded.
    int failCount(TestBase& base, char* where) {
        db::injectFailure("Item", 1105, {.operations = db::Op::Count});
        ItemTable table;
        int count = 0, rc = 0;
        return base.baseGetRowsInTable(table, where, count, rc);
    }

    MMDebug logger;
    TestBase base{logger};
};

TEST_F(FailureLines, WrittenOnlyWhileTheMarkerFileExists) {
    CaptureLog log;
    char where[] = "Id = 3";
    EXPECT_EQ(failCount(base, where), -1);
    EXPECT_EQ(base.getErrorCode(), 262) << "the state is set all the same";
    EXPECT_TRUE(log.lines().empty());

    createMarker();
    EXPECT_EQ(failCount(base, where), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    const log::LogLine line = log.lines()[0];
    EXPECT_EQ(line.level, 3);
    EXPECT_EQ(line.function, "baseGetRowsInTable");
    EXPECT_NE(line.text.find(": TestBaseDB: Failed getrows where = Id = 3, retry = 0"), std::string::npos) << line.text;
    // The line must begin with a colon, matching the format quoted in the message.
    EXPECT_EQ(line.text.rfind(":", 0), 0u) << "\":%s:%d: %s\"";

    std::remove(kMMDBDebugMarkerFile);
    log.clear();
    EXPECT_EQ(failCount(base, nullptr), -1);
    EXPECT_TRUE(log.lines().empty()) << "removing the file takes effect at once";
}

// The quoted values in the where text must be absent from the logged line even while detail
// logging is on.
TEST_F(FailureLines, SecretValuesNeverReachTheLine) {
    createMarker();
    CaptureLog log;
    char where[] = "UserPassword = 'hunter2' AND HwEncKey = N'k3y'";
    EXPECT_EQ(failCount(base, where), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text.find("hunter2"), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].text.find("k3y"), std::string::npos);
}

}  // namespace
}  // namespace mmdb::test
