// Named counters: unique across threads and processes, never blocked by or undone with the
// main database's transactions.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Db/Tbl/ZTCounter.h"
#include "Platform/DB/Counters.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Schema.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class Counters : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        // Each test starts with the counters table created, so every counter name starts with no
        // row.
        ASSERT_EQ(db::createTable(ZTCounter_t2::tableDesc()), 0);
    }
    // Only successful draws are kept, so a failed draw shows as a shorter vector rather than as a
    // wrong value.
    static std::vector<long long> draw(const char* name, int times) {
        std::vector<long long> values;
        for (int i = 0; i < times; ++i) {
            long long value = 0;
            if (db::nextCounterValue(name, value) == 0) values.push_back(value);
        }
        return values;
    }
};

TEST_F(Counters, StartAtOneAndAdvance) {
    EXPECT_EQ(draw("RCID_Counter", 3), (std::vector<long long>{1, 2, 3}));
    // Counters are kept per name: MPID_Counter still starts at 1 after RCID_Counter drew three.
    EXPECT_EQ(draw("MPID_Counter", 1), (std::vector<long long>{1}));
}

TEST_F(Counters, ThreadsNeverGetTheSameNumber) {
    std::vector<long long> a, b;
    std::thread first([&] { a = draw("RCID_Counter", 200); });
    std::thread second([&] { b = draw("RCID_Counter", 200); });
    first.join();
    second.join();
    std::set<long long> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // 200 + 200 draws must all succeed (400 values) and all be distinct (400 set entries).
    EXPECT_EQ(a.size() + b.size(), 400u);
    EXPECT_EQ(all.size(), 400u);
}

TEST_F(Counters, ProcessesNeverGetTheSameNumber) {
    // Four processes drawing at once: three children and this one.
    constexpr std::size_t kChildren = 3;
    // 3 children plus this process each draw 2500, for 10000 numbers in all.
    constexpr int kDraws = 2500;
    constexpr auto kEach = static_cast<std::size_t>(kDraws);
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    std::vector<pid_t> children;
    for (std::size_t c = 0; c < kChildren; ++c) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            open();
            const auto values = draw("RCID_Counter", kDraws);
            for (long long v : values)
                if (write(pipes[1], &v, sizeof v) != sizeof v) _exit(3);
            // Exit code 2 means a draw failed and 3 means a short write to the pipe; the parent
            // expects 0 from each child.
            _exit(values.size() == kEach ? 0 : 2);
        }
        children.push_back(child);
    }
    close(pipes[1]);
    const auto mine = draw("RCID_Counter", kDraws);
    std::set<long long> all(mine.begin(), mine.end());
    long long v = 0;
    std::size_t fromChildren = 0;
    while (read(pipes[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) {
        all.insert(v);
        ++fromChildren;
    }
    close(pipes[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // The 7500 values from children plus this process's 2500 must make 10000 distinct numbers from
    // 1 to 10000, so none is repeated or skipped.
    EXPECT_EQ(fromChildren, kChildren * kEach);
    EXPECT_EQ(all.size(), (kChildren + 1) * kEach) << "no number is handed out twice";
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), static_cast<long long>((kChildren + 1) * kEach)) << "and none is skipped";
}

TEST_F(Counters, ADrawWaitsOnNoMainTransactionAndSurvivesItsRollback) {
    createTestTables();
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("pending", &tran), 0);
    std::vector<long long> other;
    // The draw runs on another thread and is joined at once, so if it waited on the pending
    // insert's transaction the test would hang here.
    std::thread([&] { other = draw("RCID_Counter", 1); }).join();  // the main write lock is held here
    EXPECT_EQ(other, (std::vector<long long>{1}));
    EXPECT_EQ(draw("RCID_Counter", 1), (std::vector<long long>{2}));
    // Rolling back the transaction leaves the drawn numbers 1 and 2 in place, so the next draw is
    // 3.
    tran.rollbackTran();
    EXPECT_EQ(draw("RCID_Counter", 1), (std::vector<long long>{3}));
}

// A restart deletes the row and draws 1 in one step, and only while the counter is above the
// limit: a second restart of the same top finds it restarted already and changes nothing.
TEST_F(Counters, ARestartDrawsOneOnlyWhileTheCounterIsAboveTheLimit) {
    draw("RCID_Counter", 3);  // next is 4
    long long value = 0;
    // After three draws the next value is 4. A limit of 4 is not exceeded, so nothing restarts; a
    // limit of 3 restarts the counter and draws 1.
    EXPECT_EQ(db::restartCounterValue("RCID_Counter", 4, value), db::kNoData);
    EXPECT_EQ(db::restartCounterValue("RCID_Counter", 3, value), 0);
    EXPECT_EQ(value, 1);
    // With the next value now 2, limit 3 is not exceeded again, and value is left at the 1 from
    // before.
    EXPECT_EQ(db::restartCounterValue("RCID_Counter", 3, value), db::kNoData);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(db::restartCounterValue("MPID_Counter", 0, value), db::kNoData) << "no row, nothing to restart";
    // The restart drew 1, so drawing continues at 2 and 3.
    EXPECT_EQ(draw("RCID_Counter", 2), (std::vector<long long>{2, 3}));
    EXPECT_EQ(draw("MPID_Counter", 1), (std::vector<long long>{1}));
}

TEST_F(Counters, TheBindingReachesTheCountersFile) {
    draw("MPID_Counter", 5);
    ZTCounter rows(nullptr);
    rows.setWhere("name = 'MPID_Counter'");
    ASSERT_EQ(getOneRow(rows, false, -1, 0), 0);
    // The stored row holds the next value to hand out: five draws (1 to 5) leave 6.
    EXPECT_EQ(rows.getDataPtr()->next_l, 6);
    ZTCounter remove(nullptr);
    remove.setWhere("name = 'MPID_Counter'");
    ASSERT_EQ(remove.rowDelete(), 0);
    // Deleting the row starts the counter again at 1.
    EXPECT_EQ(draw("MPID_Counter", 1), (std::vector<long long>{1}));
}

}  // namespace
}  // namespace mmdb::test
