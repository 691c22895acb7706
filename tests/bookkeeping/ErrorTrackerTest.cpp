// Error tracker: the time of add against the caller's, the list filters in id order, and prune
// by the age of each row's ErrorTime.
#include <functional>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMErrorTrackerDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/bookkeeping/BookkeepingFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Tests the error-tracker data-access class against a freshly created error-tracker table. The
// stamp helper builds timestamp structs, record writes a row through addMMS2ErrorTracker and
// returns the id it hands back, and ids turns a list read into its ids. The tests check four
// things. add replaces the caller's ErrorTime with the fixture clock's time, while
// addMMS2ErrorTracker keeps it. Each two-column list filter returns matching rows in id order, and
// a null list when none match. prune removes rows by age, refuses negative days and obeys a
// rolled-back transaction.
tagTIMESTAMP_STRUCT stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    tagTIMESTAMP_STRUCT t;
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return t;
}

// Each test starts with the error-tracker table created on top of the base bookkeeping setup, and
// every helper goes through the one errors object built on the fixture's logger.
class ErrorTracker : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMErrorTracker_t2::tableDesc()});
    }

    // Writes through addMMS2ErrorTracker, which keeps the caller's ErrorTime, and returns the
    // ErrorTrackerId the call writes back into the row; EXPECT rather than ASSERT lets the test
    // carry on after a failed add. The host number is narrowed to int for ClientId.
    int record(int media, int drive, unsigned long host, int code, const tagTIMESTAMP_STRUCT& time) {
        MMErrorTracker_t row;
        row.MediaId = media;
        row.DriveId = drive;
        row.ClientId = static_cast<int>(host);
        row.ErrorCode = code;
        row.ErrorTime = time;
        EXPECT_EQ(errors.addMMS2ErrorTracker(row, nullptr), 0);
        return row.ErrorTrackerId;
    }

    std::vector<int> ids(MMErrorTracker_t* list, int count) {
        return listed(errors, list, count, &MMErrorTracker_t::ErrorTrackerId);
    }

    MMErrorTrackerDB errors{logger};
};

TEST_F(ErrorTracker, AddStampsUtcNowWhileAddMMS2ErrorTrackerKeepsTheCallersTime) {
    // Moving the clock 750 ms past a whole second shows that add stores whole seconds only: the
    // stored fraction checked below must still be 0.
    clock.advance(std::chrono::milliseconds(750));  // milliseconds are dropped
    MMErrorTracker_t row;
    row.ErrorTime = stamp(2001, 2, 3, 4, 5, 6);
    row.ErrorCode = 9;
    // add ignores the ErrorTime set above and stamps the clock's current time in UTC, as the
    // year-to-second checks below show; it hands the new id back in the row.
    ASSERT_EQ(errors.add(row, nullptr), 0);
    EXPECT_GT(row.ErrorTrackerId, 0);

    // The same time stamp written through addMMS2ErrorTracker, for contrast with add: this row
    // must keep year 2001 and second 6.
    const int kept = record(1, 1, 1, 1, stamp(2001, 2, 3, 4, 5, 6));
    int rc = 0;
    MMErrorTracker_t stored;
    char where[64];
    std::snprintf(where, sizeof where, "ErrorTrackerId = %d", row.ErrorTrackerId);
    ASSERT_EQ(errors.GetRowForQuery(where, stored, rc, nullptr), 0);
    const tagTIMESTAMP_STRUCT now = stored.ErrorTime.timestamp();
    EXPECT_EQ(now.year, 2023);
    EXPECT_EQ(now.month, 11);
    EXPECT_EQ(now.day, 14);
    EXPECT_EQ(now.hour, 22);
    EXPECT_EQ(now.minute, 13);
    EXPECT_EQ(now.second, 20);
    EXPECT_EQ(now.fraction, 0u);
    EXPECT_EQ(stored.ErrorCode, 9);

    std::snprintf(where, sizeof where, "ErrorTrackerId = %d", kept);
    ASSERT_EQ(errors.GetRowForQuery(where, stored, rc, nullptr), 0);
    EXPECT_EQ(stored.ErrorTime.timestamp().year, 2001);
    EXPECT_EQ(stored.ErrorTime.timestamp().second, 6);
}

TEST_F(ErrorTracker, ListsFilterByTheirPairAndComeInIdOrder) {
    const tagTIMESTAMP_STRUCT t = stamp(2023, 1, 1);
    // Four rows spread over two media, two drives, two hosts and two codes, so each pair filter
    // matches exactly two rows; e.g. drive 1 with media 10 picks a and d but not b (drive 2) or c
    // (media 11).
    const int a = record(10, 1, 100, 5, t);
    const int b = record(10, 2, 100, 6, t);
    const int c = record(11, 1, 200, 5, t);
    const int d = record(10, 1, 200, 6, t);
    using Read = std::function<int(MMErrorTracker_t*&, int&)>;
    struct Case {
        const char* what;
        Read read;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all", [&](auto& l, int& n) { return errors.getList(l, n, nullptr); }, {a, b, c, d}},
        {"drive+media", [&](auto& l, int& n) { return errors.getListForDrvAndMedia(1, 10, l, n, nullptr); }, {a, d}},
        {"drive+host", [&](auto& l, int& n) { return errors.getListForDrvAndHost(1, 200, l, n, nullptr); }, {c, d}},
        {"drive+code", [&](auto& l, int& n) { return errors.getListForDrvAndError(1, 5, l, n, nullptr); }, {a, c}},
        {"media+host", [&](auto& l, int& n) { return errors.getListForMediaAndHost(10, 100, l, n, nullptr); }, {a, b}},
        {"media+code", [&](auto& l, int& n) { return errors.getListForMediaAndError(10, 6, l, n, nullptr); }, {b, d}},
        {"none", [&](auto& l, int& n) { return errors.getListForMediaAndError(12, 6, l, n, nullptr); }, {}},
    };
    for (const Case& k : cases) {
        // A non-null junk pointer and a count of -1 prove the read overwrites both; for the filter
        // that matches nothing the list must come back as nullptr.
        MMErrorTracker_t* list = reinterpret_cast<MMErrorTracker_t*>(1);
        int count = -1;
        ASSERT_EQ(k.read(list, count), 0) << k.what;
        if (k.expected.empty()) {
            EXPECT_EQ(list, nullptr) << k.what;
        }
        EXPECT_EQ(ids(list, count), k.expected) << k.what;
    }
}

TEST_F(ErrorTracker, PruneRemovesRowsOlderThanTheDays) {
    // Now is 2023-11-14 22:13:20 UTC.
    const int old = record(1, 1, 1, 1, stamp(2023, 11, 4, 22, 13, 19));     // 10 days and a second
    const int edge = record(1, 1, 1, 1, stamp(2023, 11, 9, 22, 13, 20));    // exactly 5 days
    const int recent = record(1, 1, 1, 1, stamp(2023, 11, 14, 22, 0, 0));
    // The cut-off is five days before now: the row 10 days and a second old goes, the row stamped
    // exactly at the cut-off stays, so prune removes only rows strictly older than it.
    ASSERT_EQ(errors.prune(5, nullptr), 0);
    MMErrorTracker_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(errors.getList(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{edge, recent}));
    (void)old;

    EXPECT_EQ(errors.prune(3650000, nullptr), 0) << "a cut-off before any time stamp removes nothing";
    // With 0 days the cut-off is now itself, so both remaining rows go, including the newest one,
    // only 13 minutes 20 seconds old, and the list is empty.
    ASSERT_EQ(errors.prune(0, nullptr), 0);
    ASSERT_EQ(errors.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(errors.prune(0, nullptr), 0) << "nothing to remove";

    // A negative day count is refused with -1 and MM_STATUS_INVALID_ARGUMENT.
    EXPECT_EQ(errors.prune(-1, nullptr), -1);
    EXPECT_EQ(errors.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
}

TEST_F(ErrorTracker, PruneOnARolledBackTransactionRemovesNothing) {
    record(1, 1, 1, 1, stamp(2020, 1, 1));
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // prune runs inside the caller's transaction, so rolling it back keeps the 2020 row that a
    // one-day cut-off would otherwise remove.
    ASSERT_EQ(errors.prune(1, &tran), 0);
    ASSERT_EQ(tran.rollbackTran(), 0);
    MMErrorTracker_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(errors.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    errors.DeleteList(list, __FILE__, __LINE__);
}

}  // namespace
}  // namespace mmdb::test
