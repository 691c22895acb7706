// Bad chunks dropped from deduplication stores: recording once, reading one, listing page by page.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Db/Tbl/ArchChunkDDBDrop.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/storage/StorageFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Tests the bad-chunk helpers of misc: a drop is recorded once per chunk, TarrovinId and store,
// one can be read back, and a store's drops can be listed in pages. page runs one listing for
// store 1, frees it and returns its chunk ids in order, so each expectation reads as a short id
// list.
class BadChunks : public StorageFixture {
protected:
    // The chunk ids of a listing, in order.
    static std::vector<long long> ids(const ArchChunkDDBDrop_t* list, int count) {
        return fieldValues(list, count, &ArchChunkDDBDrop_t::archChunkId);
    }
    std::vector<long long> page(int maxRows, int fromTime, unsigned long long fromChunk) {
        ArchChunkDDBDrop_t* list = nullptr;
        int count = -1;
        EXPECT_EQ(misc.getBadChunkInfoListForStore(1, maxRows, fromTime, fromChunk, list, count, nullptr), 0);
        auto out = ids(list, count);
        misc.DeleteList(list, __FILE__, __LINE__);
        return out;
    }
};

TEST_F(BadChunks, ADropIsRecordedOnce) {
    ArchChunkDDBDrop_t drop;
    // 2^40 needs more than 32 bits, so the chunk id must be kept as a 64-bit value.
    drop.archChunkId = 1LL << 40;
    drop.chunkTarrovinId = 2;
    drop.SIDBStoreId = 7;
    drop.mountPathId = 3;
    drop.reserveStr = new char[4]{'a', 'b', 'c', '\0'};
    const int before = static_cast<int>(std::time(nullptr));
    ASSERT_EQ(misc.createBadChunkInfo(drop, nullptr), 0);
    // createBadChunkInfo stamps insertTime with the current time on the passed row.
    EXPECT_GE(drop.insertTime, before);
    // Moving the time to 5 makes any rewrite by the second call visible.
    sql("UPDATE archChunkDDBDrop SET insertTime = 5");

    ArchChunkDDBDrop_t again;
    again.archChunkId = 1LL << 40;
    again.chunkTarrovinId = 2;
    again.SIDBStoreId = 7;
    again.mountPathId = 99;
    // The same chunk, TarrovinId and store with another mount path answers 0 and stamps the row,
    // yet the table keeps the first row.
    ASSERT_EQ(misc.createBadChunkInfo(again, nullptr), 0);
    EXPECT_GE(again.insertTime, before);
    EXPECT_EQ(joined("SELECT mountPathId || ',' || insertTime || ',' || reserveStr FROM archChunkDDBDrop", ";"),
              "3,5,abc")
        << "one row, as first written";

    ArchChunkDDBDrop_t read;
    ASSERT_EQ(misc.getBadChunkInfo(1LL << 40, 2, 7, read, nullptr), 0);
    EXPECT_EQ(read.mountPathId, 3);
    ASSERT_NE(read.reserveStr, nullptr);
    EXPECT_STREQ(read.reserveStr, "abc");

    // Store 8 has no such drop: -1, database error 100, and read is cleared to mount path 0 and a
    // null reserveStr.
    EXPECT_EQ(misc.getBadChunkInfo(1LL << 40, 2, 8, read, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(misc.getDBError(), 100);
    EXPECT_EQ(read.mountPathId, 0);
    EXPECT_EQ(read.reserveStr, nullptr);

    // A look-up that fails otherwise writes nothing.
    db::injectFailure("archChunkDDBDrop", 1105, {.operations = db::Op::Open});
    ArchChunkDDBDrop_t other;
    other.archChunkId = 5;
    EXPECT_EQ(misc.createBadChunkInfo(other, nullptr), -1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM archChunkDDBDrop"), "1");
}

TEST_F(BadChunks, TheDropsOfAStoreComePageByPage) {
    sql("INSERT INTO archChunkDDBDrop (archChunkId, chunkTarrovinId, SIDBStoreId, insertTime, flags) VALUES "
        "(5, 2, 1, 100, 0), (3, 2, 1, 100, 0), (9, 2, 1, 200, 1), (1, 2, 1, 300, 0), (7, 2, 1, 50, 0), "
        "(4, 2, 2, 100, 0)");
    using Ids = std::vector<long long>;
    EXPECT_EQ(page(0, 100, 0), (Ids{1, 3, 5, 9}));       // every drop from the time on, by chunk id
    EXPECT_EQ(page(-1, 0, 0), (Ids{1, 3, 5, 7, 9}));
    // Seen by time, then chunk id: 7 at time 50, then 3 and 5 at time 100.
    EXPECT_EQ(page(3, 0, 0), (Ids{7, 3, 5}));            // oldest first
    EXPECT_EQ(page(3, 100, 5), (Ids{5, 1}));             // from the last row of a page, bit 1 left out
    // From time 100 and chunk 3 the page starts at 3 and stops at two rows.
    EXPECT_EQ(page(2, 100, 3), (Ids{3, 5}));
    EXPECT_EQ(page(2, 100, 5), (Ids{5, 1}));
    // Chunks 3 and 5 at time 100 fall before chunk 6, chunk 9 is left out by its flag, leaving 1
    // at time 300.
    EXPECT_EQ(page(0, 100, 6), (Ids{1}));
}

TEST_F(BadChunks, AStoreWithoutDropsLeavesTheListAndAFailedFetchChangesNothing) {
    sql("INSERT INTO archChunkDDBDrop (archChunkId, chunkTarrovinId, SIDBStoreId, insertTime, flags) VALUES "
        "(5, 2, 1, 100, 0)");
    ArchChunkDDBDrop_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(misc.getBadChunkInfoListForStore(1, 0, 0, 0, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    ArchChunkDDBDrop_t* const held = list;

    // Store 9 has no drops: count becomes 0 while the list pointer keeps the earlier list.
    ASSERT_EQ(misc.getBadChunkInfoListForStore(9, 0, 0, 0, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, held);

    count = 1;
    // A failed fetch leaves both the list and the count as they were.
    db::injectFailure("archChunkDDBDrop", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(misc.getBadChunkInfoListForStore(1, 0, 0, 0, list, count, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, held);
    EXPECT_EQ(count, 1);
    misc.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace mmdb::test
