// The state history of mount paths: two rows per change (the library's active host, then 0).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMMountPathStateHistoryDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/RowFixture.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TiedHistory.h"

namespace mmdb::test {
namespace {

// Library 1 holds media 10 with side 20, on which mount path 30 lies; client 5 is its active
// controller, client 6 an inactive one.
class MountPathStateHistory : public RowFixture {
protected:
    void SetUp() override {
        RowFixture::SetUp();
        sql("INSERT INTO MMMedia (MediaId, LibraryId) VALUES (10, 1)");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (20, 10)");
        sql("INSERT INTO MMMountPath (MountPathId, MediaSideId) VALUES (30, 20), (31, 99)");
        sql("INSERT INTO MMHost (ClientId) VALUES (5), (6)");
        sql("INSERT INTO MMLibraryController (LibraryId, ClientId, LibraryControllerActive) VALUES (1, 5, 1), "
            "(1, 6, 0)");
    }
    int record(int mountPath, int state, int reason = 0) {
        MMMountPathStateHistory_t row;
        history.setValues(row, mountPath, state, static_cast<MountPathOfflineReason>(reason));
        return history.updateState(row);
    }
    // "client,state,reason" of every row, in the order written.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& row : queryRows("SELECT ClientId, State, Reason FROM MMMountPathStateHistory WHERE "
                                         "MediaId = 10 AND MountPathId = 30 ORDER BY rowid"))
            out.push_back(rowText(row));
        return out;
    }

    FakeTimeSource clock{1'709'622'249};  // 2024-03-05 07:04:09 UTC
    MMMountPathStateHistoryDB history{logger};
};

TEST_F(MountPathStateHistory, OnlyAChangedStateIsWrittenForTheHostAndForAll) {
    struct Step {
        int state;
        int reason;
        std::vector<std::string> added;
    };
    const std::vector<Step> steps = {
        {1, 0, {"5,1,0", "0,1,0"}},  // a new state: the active host, then 0
        {1, 0, {}},                  // the same state
        {1, 7, {}},                  // another reason alone
        {2, 7, {"5,2,7", "0,2,7"}},
        {1, 0, {"5,1,0", "0,1,0"}},  // back within the same second: the last inserted row is the newest
    };
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        EXPECT_EQ(record(30, step.state, step.reason), 0);
        expected.insert(expected.end(), step.added.begin(), step.added.end());
        EXPECT_EQ(rows(), expected);
    }

    // Another host becomes active: its first row, while the rows for all stay as they are.
    sql("UPDATE MMLibraryController SET LibraryControllerActive = 1 - LibraryControllerActive");
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(record(30, 1), 0);
    expected.push_back("6,1,0");
    EXPECT_EQ(rows(), expected);
}

TEST_F(MountPathStateHistory, TheNewestRowIsTheLastInsertedOfTheNewestSecond) {
    MMMountPathStateHistory_t row;
    history.setValues(row, 30, 0, static_cast<MountPathOfflineReason>(0));
    row.MediaId = 10;
    row.ClientId = 5;
    EXPECT_EQ(presentStatesOfTiedHistory(history, row, &MMMountPathStateHistory_t::State,
                                         [&] { return history.updateDailyMountPathInfo(row, false); },
                                         [&](bool& present) { return history.isRowPresent(row, present); }),
              std::vector<int>{kTiedNewestState});

    // A write decides on the same row: the newest state again stores nothing, another state a row.
    const std::size_t before = rows().size();
    for (const int state : {kTiedNewestState, 4}) {
        row.State = state;
        ASSERT_EQ(history.addMountPathStateHistory(row), 0);
    }
    EXPECT_EQ(rows().size(), before + 1);
}

TEST_F(MountPathStateHistory, TheRowCarriesMediaClientAndTime) {
    MMMountPathStateHistory_t row;
    history.setValues(row, 30, 4, static_cast<MountPathOfflineReason>(2));
    EXPECT_EQ(row.MediaId, 0);
    EXPECT_EQ(row.ClientId, 0);
    ASSERT_EQ(history.updateState(row), 0);
    EXPECT_EQ(row.MediaId, 10);
    EXPECT_EQ(row.ClientId, 0);
    EXPECT_EQ(row.StateChangeTime.year, 2024);
    EXPECT_EQ(row.StateChangeTime.second, 9);

    char where[4096];
    history.setWhereQuery(where, sizeof where, row);
    EXPECT_STREQ(where,
                 "MediaId = 10 AND ClientId = 0 AND MountPathId = 30 AND State = 4 AND StateChangeTime = "
                 "'2024/3/5  7:4:9.0'");
    MMMountPathStateHistory_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(history.GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    EXPECT_EQ(count, 1);
    history.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(MountPathStateHistory, NothingIsWrittenWithoutMediaHostOrAValidRow) {
    EXPECT_EQ(record(31, 1), -1);  // the mount path's side has no media
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    sql("UPDATE MMLibraryController SET LibraryControllerActive = 0");
    EXPECT_EQ(record(30, 1), -1);  // no active controller
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(history.getDBError(), 100);
    sql("UPDATE MMLibraryController SET LibraryControllerActive = 1 WHERE ClientId = 5");

    for (auto [state, reason] : {std::pair{-1, 0}, std::pair{1, -2}}) {
        db::watchStatements(true);
        EXPECT_EQ(record(30, state, reason), -1);
        std::vector<std::string> objects;
        for (const auto& statement : db::watchedStatements()) objects.push_back(statement.object);
        db::watchStatements(false);
        EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(objects, (std::vector<std::string>{"MMMedia", "MMHost"})) << "the two reads, then nothing";
    }
    EXPECT_TRUE(rows().empty());

    // A failed insert of the first row skips the second.
    db::injectFailure("MMMountPathStateHistory", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(record(30, 1), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace mmdb::test
