// Performance history of measured entities.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>

#include "MediaManager/DBInterface/MMDiskPerfHistoryDB.h"
#include "tests/support/RowFixture.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

class DiskPerfHistory : public RowFixture {
protected:
    // Builds an unsaved record for one entity, type and TarrovinId with the given IOPS and path.
    // Capacity is 1<<33 = 8589934592, a value above 32 bits.
    MMDiskPerfHistory_t entity(int id, int type, int domain, int iops, const std::string& path = "/vol") {
        MMDiskPerfHistory_t row;
        row.EntityId = id;
        row.EntityType = type;
        row.TarrovinId = domain;
        row.IOPS = iops;
        row.Capacity = 1LL << 33;
        std::snprintf(row.VolumePath, sizeof row.VolumePath, "%s", path.c_str());
        return row;
    }
    // "ModifiedTime,IOPS" of the entity's records, oldest first.
    std::string records(int id, int type, int domain) {
        std::string out;
        // Id, type and domain are bound as parameters. An entity with no records yields the empty
        // string, which the removal checks compare against.
        for (const auto& row : queryRows("SELECT ModifiedTime, IOPS FROM MMDiskPerfHistory WHERE EntityId = ? AND "
                                         "EntityType = ? AND TarrovinId = ? ORDER BY ModifiedTime",
                                         {std::int64_t{id}, std::int64_t{type}, std::int64_t{domain}}))
            out += (out.empty() ? "" : " ") + rowText(row);
        return out;
    }

    // The fake clock starts at 1,700,000,000 seconds, the ModifiedTime a write stamps, and advance
    // moves it forward.
    FakeTimeSource clock{1'700'000'000};
    MMDiskPerfHistoryDB perf{logger};
};

TEST_F(DiskPerfHistory, FirstWriteInsertsLaterWritesUpdate) {
    MMDiskPerfHistory_t row = entity(1, 2, 3, 100);
    // The first write for (1,2,3) inserts a record and stamps the caller's row with the clock's
    // time.
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(row, nullptr), 0);
    EXPECT_EQ(row.ModifiedTime, 1'700'000'000);
    EXPECT_EQ(records(1, 2, 3), "1700000000,100");

    clock.advance(std::chrono::seconds(30));
    MMDiskPerfHistory_t next = entity(1, 2, 3, 250, "/vol/new");
    next.ModifiedTime = 5;
    // The write 30 seconds later updates that record in place. One record remains, with time
    // 1700000030 and IOPS 250, and the 5 set on next is not used.
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(next, nullptr), 0);
    EXPECT_EQ(next.ModifiedTime, 5) << "the caller's record keeps its time";
    EXPECT_EQ(records(1, 2, 3), "1700000030,250");

    MMDiskPerfHistory_t latest;
    ASSERT_EQ(perf.getLatestInfoForEntity(1, 2, 3, latest, nullptr), 0);
    EXPECT_STREQ(latest.VolumePath, "/vol/new");
    // A different TarrovinId is a different entity, so the read returns -1 with
    // MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(perf.getLatestInfoForEntity(1, 2, 4, latest, nullptr), -1);
    EXPECT_EQ(perf.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(DiskPerfHistory, AnEntityWithTwoRecordsIsWrittenAgain) {
    // Two first writes at once left two records.
    sql("INSERT INTO MMDiskPerfHistory (EntityId, EntityType, TarrovinId, ModifiedTime, VolumePath, IOPS, Capacity) "
        "VALUES (1, 2, 3, 100, '/a', 1, 0), (1, 2, 3, 200, '/a', 2, 0)");
    MMDiskPerfHistory_t latest;
    ASSERT_EQ(perf.getLatestInfoForEntity(1, 2, 3, latest, nullptr), 0);
    // The latest read picks the record with the larger ModifiedTime, 200.
    EXPECT_EQ(latest.ModifiedTime, 200);

    MMDiskPerfHistory_t row = entity(1, 2, 3, 300);
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(row, nullptr), 0);
    // The write updates only the newest record, the one at 200, to the clock time and IOPS 300,
    // and leaves the one at 100 as it was. The next write finds the record at 1700000000 as newest
    // and updates it again.
    EXPECT_EQ(records(1, 2, 3), "100,1 1700000000,300");
    clock.advance(std::chrono::seconds(1));
    row.IOPS = 400;
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(row, nullptr), 0);
    EXPECT_EQ(records(1, 2, 3), "100,1 1700000001,400");
}

TEST_F(DiskPerfHistory, ListsIopsAndRemoval) {
    for (auto [id, domain, time] : {std::tuple{2, 3, 50}, std::tuple{1, 3, 20}, std::tuple{1, 3, 10}, std::tuple{1, 4, 5}}) {
        sql("INSERT INTO MMDiskPerfHistory (EntityId, EntityType, TarrovinId, ModifiedTime, IOPS) VALUES (" +
            std::to_string(id) + ", 7, " + std::to_string(domain) + ", " + std::to_string(time) + ", 10)");
    }
    MMDiskPerfHistory_t* list = nullptr;
    int count = 0;
    // Entity 1 of type 7 in domain 3 has records at times 20 and 10. They come back in ascending
    // time: 10, then 20.
    ASSERT_EQ(perf.getListForEntity(1, 7, 3, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].ModifiedTime, 10);
    EXPECT_EQ(list[1].ModifiedTime, 20);
    perf.DeleteList(list, __FILE__, __LINE__);
    // By type alone, all four records are listed, with entity 2's record last.
    ASSERT_EQ(perf.getListForEntityType(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[3].EntityId, 2);
    perf.DeleteList(list, __FILE__, __LINE__);
    // When nothing matches, the call succeeds with a null list and a zero count.
    ASSERT_EQ(perf.getListForEntity(9, 7, 3, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    int iops = 999;
    // Entity 1's records in domains 3 and 4 all take IOPS 999, while entity 2's keep 10. An entity
    // with no records still returns 0.
    ASSERT_EQ(perf.setIOPSForEntity(1, 7, iops, nullptr), 0);  // every installation domain
    EXPECT_EQ(records(1, 7, 3), "10,999 20,999");
    EXPECT_EQ(records(1, 7, 4), "5,999");
    EXPECT_EQ(records(2, 7, 3), "50,10");
    EXPECT_EQ(perf.setIOPSForEntity(8, 7, iops, nullptr), 0);

    // Removal is limited to the given domain, so domain 4's record survives. A second removal of
    // the same entity returns 0, and two records remain overall.
    EXPECT_EQ(perf.removeDiskPerfHistoryInfo(1, 7, 3, nullptr), 0);
    EXPECT_EQ(records(1, 7, 3), "");
    EXPECT_EQ(records(1, 7, 4), "5,999");
    EXPECT_EQ(perf.removeDiskPerfHistoryInfo(1, 7, 3, nullptr), 0);
    ASSERT_EQ(perf.getAllDiskPerfHistoryList(list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    perf.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(DiskPerfHistory, ALongPathWithQuotesRoundTrips) {
    const std::string path = "/it's/" + std::string(2036, 'p') + "'100%'";  // 2,048 characters
    ASSERT_EQ(path.size(), 2048u);
    MMDiskPerfHistory_t row = entity(1, 2, 3, 1);
    // Writing once first makes the next write an update, so the quoted 2,048-character path
    // reaches the table only through the update's text handling.
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(row, nullptr), 0);
    clock.advance(std::chrono::seconds(1));
    row = entity(1, 2, 3, 2, path);
    ASSERT_EQ(perf.setDiskPerfHistoryInfo(row, nullptr), 0);  // the update carries it
    MMDiskPerfHistory_t latest;
    ASSERT_EQ(perf.getLatestInfoForEntity(1, 2, 3, latest, nullptr), 0);
    EXPECT_EQ(std::string(latest.VolumePath), path);
}

}  // namespace
}  // namespace mmdb::test
