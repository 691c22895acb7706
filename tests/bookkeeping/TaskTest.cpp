// Background tasks: creation through the procedure, the status changes with their terminal
// guard, the run record by reported status, and the failure lines.
#include <climits>
#include <functional>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMTaskDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/bookkeeping/BookkeepingFixture.h"

namespace mmdb::test {
namespace {

// Tests the background-task data-access class on a freshly created task table. addTask creates a
// task through insertTask, finds it as the highest TaskId and forces its Status and PauseTillTime
// with a raw update, so a test can start a task in any status without the guarded status methods.
// read fetches a task by id and expects success. The tests cover the insert procedure, the type
// names, a missing id, the pause, resume and completion rules per starting status, the run record
// by reported status, and the error lines and status of failed calls.
class Tasks : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMTask_t2::tableDesc()});
    }

    // A new task (through the procedure) moved to the status.
    int addTask(int status, int pauseTill = 0) {
        EXPECT_EQ(tasks.insertTask(MMTaskDB::kDeletedMountPathPhysicalCleanUp, "<mp/>", 0, nullptr), 0);
        MMTask_t* list = nullptr;
        int count = 0;
        char order[] = "TaskId DESC";
        // insertTask hands back no id, so the new task is found as the first row in descending
        // TaskId order; with an empty list the id falls to 0.
        EXPECT_EQ(tasks.GetListForQuery(nullptr, order, list, count, nullptr, __FILE__, __LINE__), 0);
        const int id = count > 0 ? list[0].TaskId : 0;
        tasks.BaseDeleteList(list, __FILE__, __LINE__);
        char where[64];
        char set[96];
        std::snprintf(where, sizeof where, "TaskId = %d", id);
        std::snprintf(set, sizeof set, "Status = %d, PauseTillTime = %d", status, pauseTill);
        // A direct update of both columns can set any status, including the terminal 1 and 2 that
        // pauseTaskTill and resumeTask leave alone.
        EXPECT_EQ(tasks.executeUpdateQuery(where, set, nullptr), 0);
        return id;
    }

    MMTask_t read(int id) {
        MMTask_t row;
        EXPECT_EQ(tasks.getInfoByTaskId(id, row, nullptr), 0) << id;
        return row;
    }

    MMTaskDB tasks{logger};
};

TEST_F(Tasks, InsertTaskCreatesTheRowThroughTheProcedure) {
    // Backslashes, quotes and an apostrophe check that the metadata reaches the row unchanged
    // through the procedure call.
    const std::string metadata = "<DeletedMP path=\"C:\\it's here\" id=\"7\"/>";
    ASSERT_EQ(tasks.insertTask(MMTaskDB::kProcessZkFwdDetectedOfflineMA, metadata, 99, nullptr), 0);
    ASSERT_EQ(tasks.insertTask(5, "", 0, nullptr), 0) << "an unnamed type still reaches the procedure";

    MMTask_t* list = nullptr;
    int count = 0;
    // With no order given, the rows are expected in TaskId order, as the last check asserts, so
    // list[0] is the first insert.
    ASSERT_EQ(tasks.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    ASSERT_EQ(count, 2);
    // Type 2 is kProcessZkFwdDetectedOfflineMA, as TypeNames shows; a new task starts with Status
    // 0 and RetryCount 0.
    EXPECT_EQ(list[0].TaskType, 2);
    EXPECT_STREQ(list[0].MetaData, metadata.c_str());
    EXPECT_EQ(list[0].Status, 0);
    EXPECT_EQ(list[0].RetryCount, 0);
    EXPECT_EQ(list[1].TaskType, 5);
    EXPECT_LT(list[0].TaskId, list[1].TaskId);
    tasks.BaseDeleteList(list, __FILE__, __LINE__);
}

TEST_F(Tasks, FailedInsertLogsTheTypeNameButNeverTheMetadata) {
    CaptureLog log;
    // Makes the call to the procedure fail with the injected code 1105, so insertTask returns -1,
    // leaves the error status untouched and logs one error line.
    db::injectFailure("MMGetSetMMTask", 1105, {.operations = db::Op::Call});
    const std::string metadata = "<DeletedMP UserName=\"backup\" UserPassword=\"s3cret\"/>";
    EXPECT_EQ(tasks.insertTask(9, metadata, 0, nullptr), -1);
    EXPECT_EQ(tasks.getErrorCode(), 0) << "the error state is left as it was";
    ASSERT_EQ(log.errors().size(), 1u);
    const log::LogLine line = log.errors()[0];
    EXPECT_EQ(line.function, "insertTask");
    EXPECT_NE(line.text.find("Failed to insert new MMTask[9-MMTaskNameNotDefined]"), std::string::npos) << line.text;
    // This metadata holds a user name and password; neither may appear in any captured line.
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_FALSE(log.contains("backup"));
}

TEST_F(Tasks, TypeNames) {
    EXPECT_STREQ(MMTaskDB::getMMTaskTypesStr(1), "DeletedMountPathPhysicalCleanUp");
    EXPECT_STREQ(MMTaskDB::getMMTaskTypesStr(2), "ProcessZkFwdDetectedOfflineMA");
    // Any number other than 1 and 2, including 0 and negatives, maps to the fallback name that
    // insertTask's failure line also uses.
    for (int other : {0, 3, -1}) EXPECT_STREQ(MMTaskDB::getMMTaskTypesStr(other), "MMTaskNameNotDefined");
}

TEST_F(Tasks, MissingTaskReadsAs261AndItsChangesSucceedWithoutEffect) {
    MMTask_t row;
    // Reading a missing id fails with ROW_NOT_FOUND and database error 100, yet the three changes
    // below return 0 for the same id.
    EXPECT_EQ(tasks.getInfoByTaskId(42, row, nullptr), -1);
    EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(tasks.getDBError(), 100);
    EXPECT_EQ(tasks.markTaskCompleted(42, nullptr), 0);
    EXPECT_EQ(tasks.resumeTask(42, nullptr), 0);
    EXPECT_EQ(tasks.addANewRetry(42, MMTaskReturn(1, 1, 0), nullptr), 0);
    MMTask_t* list = nullptr;
    int count = -1;
    // None of those changes created a row: the table stays empty.
    ASSERT_EQ(tasks.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    EXPECT_EQ(count, 0);
}

// Pause and resume move any status but the terminal 1 and 2; completion moves any status.
TEST_F(Tasks, PauseAndResumeLeaveTerminalTasksAlone) {
    struct Case {
        int from;
        int afterPause;
        int afterResume;
    };
    // Fields are start status, status after pause and status after resume. A fresh task per call
    // keeps the three calls apart; e.g. from 3 a pause keeps 3 and writes the new pause time 5000,
    // while from 1 or 2 the old pause time 11 stays.
    for (const Case c : {Case{0, 3, 0}, Case{3, 3, 0}, Case{1, 1, 1}, Case{2, 2, 2}}) {
        const int paused = addTask(c.from, 11);
        EXPECT_EQ(tasks.pauseTaskTill(paused, 5000, nullptr), 0);
        EXPECT_EQ(read(paused).Status, c.afterPause) << "from " << c.from;
        EXPECT_EQ(read(paused).PauseTillTime, c.afterPause == 3 ? 5000 : 11) << "from " << c.from;

        const int resumed = addTask(c.from);
        EXPECT_EQ(tasks.resumeTask(resumed, nullptr), 0);
        EXPECT_EQ(read(resumed).Status, c.afterResume) << "from " << c.from;

        const int completed = addTask(c.from);
        EXPECT_EQ(tasks.markTaskCompleted(completed, nullptr), 0);
        EXPECT_EQ(read(completed).Status, 1) << "from " << c.from;
    }
}

TEST_F(Tasks, PauseBeyondTheColumnFailsWith103) {
    const int id = addTask(0);
    CaptureLog log;
    // One past INT_MAX does not fit PauseTillTime, so the call is refused with INVALID_ARGUMENT,
    // logs its failure line and leaves Status 0.
    EXPECT_EQ(tasks.pauseTaskTill(id, static_cast<long>(INT_MAX) + 1, nullptr), -1);
    EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(read(id).Status, 0);
    EXPECT_TRUE(log.contains("Failed to pauseTask MMTask["));
}

// A run record: the counter, time and code always; the status (and pause time for 3) only when
// the run reports 1, 2 or 3, also out of a terminal status.
TEST_F(Tasks, AddANewRetryByReportedStatus) {
    struct Case {
        int from;
        int reported;
        int status;
        int pauseTill;
    };
    // Fields are start status, status reported by the first run, and the Status and PauseTillTime
    // expected after both runs. E.g. {0, 3}: reporting 3 pauses the task and takes 7200 from the
    // run as pause time; {1, 7}: 7 is not 1, 2 or 3, so status 1 stays; {2, 1}: reported 1
    // replaces terminal 2.
    for (const Case c : {Case{0, 0, 0, 11}, Case{3, 0, 3, 11}, Case{0, 3, 3, 7200}, Case{2, 1, 1, 11},
                         Case{0, 2, 2, 11}, Case{1, 7, 1, 11}}) {
        const int id = addTask(c.from, 11);
        // Advancing the clock shows that LastExecutionTime follows the clock's time at the run.
        clock.advance(std::chrono::seconds(10));
        ASSERT_EQ(tasks.addANewRetry(id, MMTaskReturn(321, c.reported, 7200), nullptr), 0);
        // The second run reports 0, which changes no status but still counts, so RetryCount ends
        // at 2 and LastErrorCode is this run's 654.
        ASSERT_EQ(tasks.addANewRetry(id, MMTaskReturn(654, 0, 0), nullptr), 0);
        const MMTask_t row = read(id);
        EXPECT_EQ(row.RetryCount, 2) << c.from << "/" << c.reported;
        EXPECT_EQ(row.LastErrorCode, 654);
        EXPECT_EQ(row.LastExecutionTime, static_cast<int>(nowSeconds()));
        EXPECT_EQ(row.Status, c.status) << c.from << "/" << c.reported;
        EXPECT_EQ(row.PauseTillTime, c.pauseTill) << c.from << "/" << c.reported;
    }
}

TEST_F(Tasks, UpdateLastErrorcodeChangesOnlyTheCode) {
    const int id = addTask(3, 11);
    // Status 3 and RetryCount 0 must survive: only LastErrorCode changes.
    ASSERT_EQ(tasks.updateLastErrorcodeForTask(id, 17, nullptr), 0);
    const MMTask_t row = read(id);
    EXPECT_EQ(row.LastErrorCode, 17);
    EXPECT_EQ(row.Status, 3);
    EXPECT_EQ(row.RetryCount, 0);
}

TEST_F(Tasks, FailedStatusChangesAnswer289WithTheirErrorLine) {
    const int id = addTask(0);
    struct Case {
        const char* line;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"Failed to mark MMTask[", [&] { return tasks.markTaskCompleted(id, nullptr); }},
        {"Failed to pauseTask MMTask[", [&] { return tasks.pauseTaskTill(id, 100, nullptr); }},
        {"Failed to resume MMTask[", [&] { return tasks.resumeTask(id, nullptr); }},
        {"Failed to update errorCode[5], for MMTask[", [&] { return tasks.updateLastErrorcodeForTask(id, 5, nullptr); }},
        {"Failed to add new Retry for MMTask[", [&] { return tasks.addANewRetry(id, MMTaskReturn(4, 3, 9), nullptr); }},
    };
    for (const Case& c : cases) {
        CaptureLog log;
        // Arms an update failure on the task table before each call, so each status change fails
        // in its own update, answers MM_STATUS_UPDATE_FAILED and writes its own line.
        db::injectFailure("MMTask", 1105, {.operations = db::Op::Update});
        EXPECT_EQ(c.call(), -1) << c.line;
        EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_UPDATE_FAILED) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    // After all five failures the task still has Status 0 and RetryCount 0, so no failed call
    // changed the row.
    const MMTask_t row = read(id);
    EXPECT_EQ(row.Status, 0);
    EXPECT_EQ(row.RetryCount, 0);
}

}  // namespace
}  // namespace mmdb::test
