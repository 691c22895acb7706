// Data-path look-ups answered by the database's procedures.
#include <gtest/gtest.h>

#include <utility>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/pools/PoolFixture.h"

namespace mmdb::test {
namespace {

// Replaces a procedure's stand-in for one test and puts the shipped one back.
class ReplacedProcedure {
public:
    // previous_ reads name_ in its initialiser, which works only because name_ is declared before
    // previous_ and so is set first.
    ReplacedProcedure(std::string name, db::ProcedureBody body)
        : name_(std::move(name)), previous_(db::registeredProcedure(name_)) {
        db::registerProcedure(name_, std::move(body));
    }
    // Runs when the test scope ends, also after a failed ASSERT returns from the test, so later
    // tests get the earlier body back.
    ~ReplacedProcedure() { db::registerProcedure(name_, previous_); }

private:
    std::string name_;
    db::ProcedureBody previous_;
};

// Turns every input of the call, in order, into an integer through db::asInt, so tests can compare
// what was sent.
std::vector<std::int64_t> ints(const db::ProcedureCall& call) {
    std::vector<std::int64_t> out;
    for (const db::SqlValue& value : call.inputs()) out.push_back(db::asInt(value));
    return out;
}

// A row of MMS2GetDataPathList: the announced count, then a path numbered id.
db::ResultRow listRow(int numRows, int id) {
    // Column 0 carries numRows; after the loop the row has 13 values.
    db::ResultRow row{std::int64_t{numRows}};
    // Column 6 carries the id and every other column 10 + column, so column 12, the last, holds
    // 22.
    for (int column = 1; column <= 12; ++column) row.emplace_back(std::int64_t{column == 6 ? id : 10 + column});
    return row;
}

// Fixture that shares one list and count among the calls of a test; TearDown frees any list an
// early failure left behind.
class DataPathProcedures : public PoolFixture {
protected:
    MMDataPath_t* list = nullptr;
    int count = -1;
    void TearDown() override {
        paths.DeleteList(list, __FILE__, __LINE__);
        PoolFixture::TearDown();
    }
};

TEST_F(DataPathProcedures, ListsHoldTheAnnouncedRowsAndNoZeroedRecordPassesForAPath) {
    struct Case {
        const char* name;
        std::vector<db::ResultRow> rows;
        std::vector<int> ids;
    };
    // Announced counts come from the first column; ids from column 6.
    const Case cases[] = {
        {"no rows", {}, {}},
        {"count 0 first", {listRow(0, 9), listRow(3, 1), listRow(3, 2), listRow(3, 3)}, {1, 2, 3}},
        {"more rows than announced", {listRow(2, 1), listRow(2, 2), listRow(2, 3)}, {1, 2}},
        {"fewer rows than announced", {listRow(3, 1), listRow(3, 2)}, {1, 2}},
    };
    for (const Case& c : cases) {
        // c is captured by reference; the stub lives for one pass of the loop and is then undone.
        ReplacedProcedure stub("MMS2GetDataPathList", [&](db::ProcedureCall&) {
            return db::ProcedureResult{.rc = 0, .rows = c.rows, .error = {}};
        });
        // The stub ignores its inputs, so 4, 5, 6 and 7 only have to fill the slots.
        ASSERT_EQ(paths.getListOfEnabledByCopyForSC(4, 5, 6, 7, list, count, nullptr), 0) << c.name;
        EXPECT_EQ(pathIds(list, count), c.ids) << c.name;
        // Skipped for the empty case, where there is no first record to read.
        if (count > 0) {
            EXPECT_EQ(list[0].UseHardwareEncryption, 22) << c.name;  // last column in place
        }
        // Freed each pass, since the next case reuses list.
        paths.DeleteList(list, __FILE__, __LINE__);
    }
}

TEST_F(DataPathProcedures, AFetchFailureAfterTwoRowsLeavesTheAnnouncedCountAndAZeroedTail) {
    ReplacedProcedure stub("MMS2GetDataPathList", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {listRow(3, 1), listRow(3, 2), listRow(3, 3)}, .error = {}};
    });
    // 42 is set first so the check below can show a fetch failure leaves the error code as it was.
    paths.setErrorCode(42);
    // The first two fetches succeed and the third fails with 1105.
    db::injectFailure("MMS2GetDataPathList", 1105, {.operations = db::Op::Fetch, .passFirst = 2});
    EXPECT_EQ(paths.getListOfEnabledAndNotRsvdForSC(4, 5, 6, 7, list, count, nullptr), -1);
    // The count stays at the announced 3 and the third record stays zeroed, so its id reads 0.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pathIds(list, count), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(paths.getErrorCode(), 42);
}

TEST_F(DataPathProcedures, ListOperationsSendTheirSixInputs) {
    std::vector<std::vector<std::int64_t>> sent;
    ReplacedProcedure watch("MMS2GetDataPathList", [&](db::ProcedureCall& call) {
        sent.push_back(ints(call));
        // An empty result; the tests here look only at what was sent, not at the answers.
        return db::ProcedureResult{};
    });
    paths.getListOfEnabledByCopyForSC(4, 5, 6, 7, list, count, nullptr);
    paths.getListOfEnabledAndNotRsvdForSC(4, 5, 6, 7, list, count, nullptr);
    paths.getListOfEnabledAndNotRsvdForSC(4, 99, 5, 6, 7, list, count, nullptr);
    // Both calls send their first four arguments and then 0; the last input is 1 for the enabled
    // list and 0 for the unreserved one, and the overload with 99 sends the same six inputs as the
    // one without it.
    EXPECT_EQ(sent, (std::vector<std::vector<std::int64_t>>{{4, 5, 6, 7, 0, 1}, {4, 5, 6, 7, 0, 0},
                                                            {4, 5, 6, 7, 0, 0}}));
}

TEST_F(DataPathProcedures, ShippedListNamesTheSubClientsEnabledUnreservedPaths) {
    const int host = addHost("mover");
    const int copy = addCopy(addPolicy("SP"), "Primary");
    // The second argument is a drive pool id; second lies on pool 11, which is reserved below.
    const int second = addPath(copy, 11, host, 4);
    const int first = addPath(copy, 12, host, 4);
    // Flag 1 has no enabled bit, so disabled is never listed though it is linked.
    const int disabled = addPath(copy, 13, host, 1);
    addLink(7, 1, second, 2);
    addLink(7, 1, first, 1);
    addLink(7, 1, disabled, 0);
    // Pool 11 is reserved for copy 99, not for copy, yet second still drops out of the unreserved
    // list.
    sql("INSERT INTO MMResource (CopyId, DrivePoolId) VALUES (99, 11)");
    ASSERT_EQ(paths.getListOfEnabledByCopyForSC(copy, 7, 1, 0, list, count, nullptr), 0);
    // Sorted by the link's last argument: first with 1 before second with 2.
    EXPECT_EQ(pathIds(list, count), (std::vector<int>{first, second}));
    paths.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(paths.getListOfEnabledAndNotRsvdForSC(copy, 7, 1, 0, list, count, nullptr), 0);
    EXPECT_EQ(pathIds(list, count), std::vector<int>{first});
}

TEST_F(DataPathProcedures, ActiveCandidateSendsTheJobInHalvesLowFirst) {
    const int host = addHost("mover");
    const int copy = addCopy(addPolicy("SP"), "Primary");
    const int id = addPath(copy, 3, host, 7);
    std::vector<std::vector<std::int64_t>> sent;
    // The registered body is kept so the watch can record the inputs and still give its real
    // answer.
    const db::ProcedureBody shipped = db::registeredProcedure("MMS2GetActiveDataPathByJobId");
    ReplacedProcedure watch("MMS2GetActiveDataPathByJobId", [&](db::ProcedureCall& call) {
        sent.push_back(ints(call));
        return shipped(call);
    });
    MMDataPath_t row;
    // The 64-bit job id is sent as two halves, low first: 5, then 1, then the copy.
    ASSERT_EQ(paths.getActiveCandidateByJobId(copy, (1LL << 32) | 5, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, id);
    // Without a job id the halves sent are 0 and 0.
    ASSERT_EQ(paths.getActiveCandidate(copy, row, nullptr), 0);
    EXPECT_EQ(sent, (std::vector<std::vector<std::int64_t>>{{5, 1, copy}, {0, 0, copy}}));
}

TEST_F(DataPathProcedures, ActiveCandidateFailures) {
    MMDataPath_t row;
    // 77 is set first so the checks can show a failed call leaves row as it was.
    row.DataPathId = 77;
    EXPECT_EQ(paths.getActiveCandidate(12345, row, nullptr), -1);  // no default: the procedure says 923
    EXPECT_EQ(paths.getErrorCode(), 923);
    EXPECT_EQ(row.DataPathId, 77);
    // The call itself now fails with 1105, which comes back as error code 259.
    db::injectFailure("MMS2GetActiveDataPathByJobId", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(paths.getActiveCandidate(12345, row, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 259);
    EXPECT_EQ(row.DataPathId, 77);
}

TEST_F(DataPathProcedures, IndexCacheCountGivesSameNotSameOrNone) {
    const int copy = addCopy(addPolicy("SP"), "Primary");
    struct Case { int hosts; MmStatus answer; bool same; int status; };
    // No path answers -1 with error code 328; one host gives same true; two hosts give same false.
    const Case cases[] = {{0, -1, false, 328}, {1, 0, true, 0}, {2, 0, false, 0}};
    for (const Case& c : cases) {
        sql("DELETE FROM MMDataPath");
        // Each path gets its own host, 100 + h, and its own drive pool, h + 1.
        for (int h = 0; h < c.hosts; ++h) addPath(copy, h + 1, 100 + h, 4);
        // The error state is cleared before each case, so the checks below see only this call's
        // effect.
        paths.setErrorCode(0);
        paths.setErrorFlag(false);
        // same starts as the opposite of the expected answer, so the check shows the call wrote
        // it.
        bool same = !c.same;
        EXPECT_EQ(paths.areCopyDatapathsUsingSameIndexCache(copy, same, nullptr), c.answer) << c.hosts;
        EXPECT_EQ(same, c.same) << c.hosts;
        EXPECT_EQ(paths.getErrorCode(), c.status) << c.hosts;
        EXPECT_EQ(paths.getErrorFlag(), c.status != 0) << c.hosts;
    }
    db::injectFailure("MMS2AreCopyDatapathsSharingSameIndex", 1105, {.operations = db::Op::Call});
    paths.setErrorFlag(false);
    bool same = true;
    // A failed call answers -1 with error code 259, sets the error flag and writes false to same.
    EXPECT_EQ(paths.areCopyDatapathsUsingSameIndexCache(copy, same, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 259);
    EXPECT_TRUE(paths.getErrorFlag());
    EXPECT_FALSE(same);
}

}  // namespace
}  // namespace mmdb::test
