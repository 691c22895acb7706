// Usage history: samples merge into the row of their local clock hour and history type.
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "MediaManager/DBInterface/IDXSIDBUsageHistoryDB.h"
#include "tests/dedup/DedupFixture.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

// 10:05:00 local time in a zone five and a half hours ahead of UTC, so local hours are not UTC's.
constexpr std::time_t kTenOhFive = 1699936500;

// Each test runs with the process time zone set to five and a half hours ahead of UTC, and
// TearDown puts it back, so the hour grouping checked here is the local hour and not the UTC hour.
class UsageHistory : public DedupFixture {
protected:
    void SetUp() override {
        DedupFixture::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        // The flag is kept apart from savedTz because an unset TZ is restored by unsetenv, while a
        // TZ that was set, even to an empty text, is set back.
        hadTz = tz != nullptr;
        ::setenv("TZ", "XST-5:30", 1);
        ::tzset();
    }
    void TearDown() override {
        // The time zone is restored and tzset is called again before the base teardown, so a later
        // test does not inherit "XST-5:30".
        if (hadTz) ::setenv("TZ", savedTz.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
        DedupFixture::TearDown();
    }
    // Builds a row for store 1, substore 2 and TarrovinId 2 with the given history type; all other
    // figures keep their defaults, and PrimaryEntries reads 0, as the second test's "1,0" shows.
    IdxSIDBUsageHistory_t sample(int type = 1) {
        IdxSIDBUsageHistory_t row;
        row.SIDBStoreId = 1;
        row.SubStoreId = 2;
        row.TarrovinId = 2;
        row.HistoryType = type;
        return row;
    }
    // Joins the chosen columns of every row, ordered by ModifiedTime and then HistoryType, and
    // ends each row with ";" so that two rows read like "1,0;2,5;" and an empty table gives an
    // empty string.
    std::string rows(const char* columns) {
        std::string out;
        for (const auto& r : queryRows(std::string("SELECT ") + columns +
                                       " FROM IdxSIDBUsageHistory ORDER BY ModifiedTime, HistoryType"))
            out += rowText(r) + ";";
        return out;
    }

    // add stamps each row with this clock's time, as the first test reads back from
    // first.ModifiedTime.
    FakeTimeSource clock{kTenOhFive};
    IDXSIDBUsageHistoryDB history{logger};
    std::string savedTz;
    bool hadTz = false;
};

// At 10:40 the second sample merges into the 10:05 row. The row takes the later time, keeps
// PrimaryEntries 10, gains SecondaryEntries 20, and keeps the inserted NumOfConnections 3 instead
// of the 9.
TEST_F(UsageHistory, SamplesOfOneLocalHourMergeAndANewHourStartsARow) {
    IdxSIDBUsageHistory_t first = sample();
    first.PrimaryEntries = 10;
    first.NumOfConnections = 3;
    ASSERT_EQ(history.add(first, nullptr), 0);
    EXPECT_EQ(first.ModifiedTime, kTenOhFive) << "copied back";

    clock.advance(std::chrono::minutes(35));  // 10:40
    IdxSIDBUsageHistory_t second = sample();
    second.SecondaryEntries = 20;
    second.NumOfConnections = 9;  // insert-only
    ASSERT_EQ(history.add(second, nullptr), 0);
    EXPECT_EQ(rows("ModifiedTime, PrimaryEntries, SecondaryEntries, NumOfConnections"),
              std::to_string(kTenOhFive + 35 * 60) + ",10,20,3;");

    // 10:59:50 and 11:00:05 local are 05:29:50 and 05:30:05 UTC, which is one UTC hour. The count
    // of 2 rows (the 10 o'clock row and the 11 o'clock row) therefore holds only if rows are
    // grouped by local hour.
    clock.set(std::chrono::system_clock::from_time_t(kTenOhFive + 54 * 60 + 50));  // 10:59:50
    IdxSIDBUsageHistory_t late = sample();
    ASSERT_EQ(history.add(late, nullptr), 0);
    clock.advance(std::chrono::seconds(15));  // 11:00:05
    IdxSIDBUsageHistory_t next = sample();
    ASSERT_EQ(history.add(next, nullptr), 0);
    EXPECT_EQ(queryRows("SELECT * FROM IdxSIDBUsageHistory").size(), 2u);
}

// Type 1 and type 2 land in the same local hour but keep separate rows. The type 2 row is one
// minute newer, so the latest lookup for store 1, substore 2 and TarrovinId 2 returns it.
TEST_F(UsageHistory, AnotherHistoryTypeInTheSameHourIsStored) {
    IdxSIDBUsageHistory_t first = sample(1);
    ASSERT_EQ(history.add(first, nullptr), 0);
    clock.advance(std::chrono::minutes(1));
    IdxSIDBUsageHistory_t other = sample(2);
    other.PrimaryEntries = 5;
    ASSERT_EQ(history.add(other, nullptr), 0);
    EXPECT_EQ(rows("HistoryType, PrimaryEntries"), "1,0;2,5;");
    IdxSIDBUsageHistory_t latest;
    ASSERT_EQ(history.getLatestInfoForSubStore(1, 2, 2, latest, nullptr), 0);
    EXPECT_EQ(latest.HistoryType, 2) << "the newest of any type";
}

TEST_F(UsageHistory, MaskChoosesTheFiguresToOverwrite) {
    IdxSIDBUsageHistory_t stored = sample();
    stored.PrimaryEntries = 10;
    stored.SecondaryEntries = 20;
    stored.ReserveField1 = 4;
    stored.SizeOccupied = 7;
    ASSERT_EQ(history.add(stored, nullptr), 0);
    struct Case {
        const int* mask;
        long long primary;
        int reserve;
        long long size;
        const char* expected;  // PrimaryEntries, SecondaryEntries, ReserveField1, SizeOccupied
    };
    const int primaryOnly = kUsageMaskPrimaryEntries;
    const int sizesOnly = 0x40;
    const int reserveOnly = kUsageMaskReserveField1;
    // The stored row is 10,20,4,7. Tracing the cases: a 0 PrimaryEntries, a 0 ReserveField1 and a
    // -1 size are skipped without a mask. A named figure is written even when it is 0 (cases three
    // and five). An unnamed figure keeps its old value, so ReserveField1 stays -2 under
    // primaryOnly. SecondaryEntries is never set, so it stays 20.
    const Case cases[] = {
        {nullptr, 0, 0, -1, "10,20,4,7"},       // no mask: only values above 0 (ReserveField1: not 0)
        {nullptr, 11, -2, 8, "11,20,-2,8"},
        {&primaryOnly, 0, 9, 0, "0,20,-2,8"},   // a named figure is written whatever its value
        {&sizesOnly, 5, 5, 6, "0,20,-2,6"},     // 0x40 names nothing; sizes above 0 still go
        {&reserveOnly, 5, 0, 0, "0,20,0,6"},
    };
    for (const Case& c : cases) {
        // One second between cases keeps every sample in the 10 o'clock hour, so each one merges
        // into the single stored row, and rows() always shows that one row.
        clock.advance(std::chrono::seconds(1));
        IdxSIDBUsageHistory_t s = sample();
        s.PrimaryEntries = c.primary;
        s.ReserveField1 = c.reserve;
        s.SizeOccupied = c.size;
        ASSERT_EQ(c.mask ? history.setIdxSIDBUsageHistoryInfo(s, *c.mask, nullptr)
                         : history.setIdxSIDBUsageHistoryInfo(s, nullptr),
                  0);
        EXPECT_EQ(rows("PrimaryEntries, SecondaryEntries, ReserveField1, SizeOccupied"), std::string(c.expected) + ";");
    }
}

TEST_F(UsageHistory, PruneCutsAtWholeDays) {
    // age % 1000 gives types 0, 399, 400, 401 and 0. The two type-0 rows differ by ModifiedTime,
    // so five rows are stored.
    for (long long age : {0LL, 86399LL, 86400LL, 86401LL, 40LL * 86400}) {
        IdxSIDBUsageHistory_t row = sample();
        row.ModifiedTime = static_cast<int>(kTenOhFive - age);
        row.HistoryType = static_cast<int>(age % 1000);
        ASSERT_EQ(history.addIdxSIDBUsageHistory(row, nullptr), 0);
    }
    // prune(30) deletes only the 40-day row. prune(1) then deletes the row 86401 seconds old and
    // keeps the one exactly 86400 old. prune(0) keeps only the row of age 0, so only rows older
    // than now minus days*86400 go.
    ASSERT_EQ(history.prune(30, nullptr), 0);
    EXPECT_EQ(queryRows("SELECT * FROM IdxSIDBUsageHistory").size(), 4u);
    ASSERT_EQ(history.prune(1, nullptr), 0);
    EXPECT_EQ(queryRows("SELECT * FROM IdxSIDBUsageHistory").size(), 3u) << "exactly one day old stays";
    ASSERT_EQ(history.prune(100000, nullptr), 0) << "a cut-off beyond 32 bits deletes nothing";
    EXPECT_EQ(queryRows("SELECT * FROM IdxSIDBUsageHistory").size(), 3u);
    ASSERT_EQ(history.prune(0, nullptr), 0);
    EXPECT_EQ(queryRows("SELECT * FROM IdxSIDBUsageHistory").size(), 1u);
    EXPECT_EQ(history.prune(-1, nullptr), -1);
    // Removal by store, substore and TarrovinId deletes the last row, and a second call on the
    // emptied set still returns 0.
    EXPECT_EQ(history.removeIdxSIDBUsageHistoryInfo(1, 2, 2, nullptr), 0);
    EXPECT_EQ(history.removeIdxSIDBUsageHistoryInfo(1, 2, 2, nullptr), 0);
    EXPECT_TRUE(queryRows("SELECT * FROM IdxSIDBUsageHistory").empty());
}

TEST_F(UsageHistory, ListsByStoreAndDomainAndOneRowByText) {
    // All four rows are inserted directly with fixed times 30, 10, 20 and 40. The lists below are
    // checked by count, not by order.
    for (const auto& [store, domain, time] : {std::tuple{1, 2, 30}, {1, 2, 10}, {1, 3, 20}, {4, 2, 40}}) {
        IdxSIDBUsageHistory_t row = sample();
        row.SIDBStoreId = store;
        row.TarrovinId = domain;
        row.ModifiedTime = time;
        insert<IdxSIDBUsageHistory>(row);
    }
    // Copies the times out and then frees the list with DeleteList, so no list fetched in this
    // test is left allocated.
    const auto timesOf = [&](IdxSIDBUsageHistory_t*& list, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(list[i].ModifiedTime);
        history.DeleteList(list, __FILE__, __LINE__);
        return out;
    };
    IdxSIDBUsageHistory_t* list = nullptr;
    int n = 0;
    // The first key is the store and the second is TarrovinId: (1,2) matches the rows at 30 and
    // 10. (1,4) matches nothing and returns 0 with a null list and a count of 0.
    ASSERT_EQ(history.getListForSIDBStore(1, 2, list, n, nullptr), 0);
    EXPECT_EQ(timesOf(list, n).size(), 2u);
    ASSERT_EQ(history.getListForSIDBStore(1, 4, list, n, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(history.getAllSIDBUsageHistoryList(list, n, nullptr), 0);
    EXPECT_EQ(n, 4);
    history.DeleteList(list, __FILE__, __LINE__);

    char where[] = "SIDBStoreId = 1 AND TarrovinId = 3";
    IdxSIDBUsageHistory_t row;
    // Only the row of store 1 with TarrovinId 3 matches, so ModifiedTime 20 comes back. A where
    // text that matches no row fails with -1 and sets MM_STATUS_ROW_NOT_FOUND.
    ASSERT_EQ(history.getRowForQuery(where, row, nullptr), 0);
    EXPECT_EQ(row.ModifiedTime, 20);
    char none[] = "SIDBStoreId = 9";
    EXPECT_EQ(history.getRowForQuery(none, row, nullptr), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

}  // namespace
}  // namespace mmdb::test
