// The media state history: a row only when the state differs from the newest of its key, the
// caller's time replaced by UTC now, the checks, and the named lock.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/ReportersAtOnce.h"
#include "tests/support/TiedHistory.h"

namespace mmdb::test {
namespace {

// Fixture that wraps one MMMediaStateHistoryDB with two helpers. One writes a state row for a key.
// The other reads back the stored states of a MediaId/VolumeId pair as two-digit numbers.
class StateHistory : public MediaFixture {
protected:
    // Fills the row through setValues with fixed strings "BC"/"UID" and library 0, checking that
    // fill inline. It returns updateState's status for the caller to assert. Volume state and
    // reason default to 0.
    int write(int mediaId, int volumeId, int mediaState, int volumeState = 0, int reason = 0) {
        MMMediaStateHistory_t row;
        EXPECT_EQ(history.setValues(row, mediaId, volumeId, mediaState, volumeState, reason, "BC", "UID", 0), 0);
        return history.updateState(row);
    }
    // Reads every row for one MediaId/VolumeId pair in the order GetListForQuery returns them.
    // Each row is encoded as MediaState*10+VolumeState, so media state 2 with volume state 4
    // becomes 24. The encoding stays unambiguous only while VolumeState is 0..9.
    std::vector<int> states(int mediaId, int volumeId) {
        MMMediaStateHistory_t* list = nullptr;
        int count = 0;
        char where[128];
        std::snprintf(where, sizeof where, "MediaId = %d AND VolumeId = %d", mediaId, volumeId);
        EXPECT_EQ(history.GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(list[i].MediaState * 10 + list[i].VolumeState);
        // The rows are copied into the vector before DeleteList releases the list, so nothing
        // returned refers to the freed memory.
        history.DeleteList(list, __FILE__, __LINE__);
        return out;
    }

    // Shared by the helpers and the tests, so getErrorCode on it reports the last call made
    // through either.
    MMMediaStateHistoryDB history{logger};
};

// A new row is stored only when the state differs from the newest row of the key. For media 5, a
// changed reason alone adds nothing. For media 6, the sequence 1,2,1 stores three rows even within
// one second, and the final repeat of 1 is dropped.
TEST_F(StateHistory, RepeatsAreSuppressedAndGoodBadGoodInOneSecondWritesThree) {
    ASSERT_EQ(write(5, 0, 2), 0);
    ASSERT_EQ(write(5, 0, 2, 0, 6), 0);  // same state, other reason
    EXPECT_EQ(states(5, 0), (std::vector<int>{20}));
    ASSERT_EQ(write(6, 0, 1), 0);
    ASSERT_EQ(write(6, 0, 2), 0);
    ASSERT_EQ(write(6, 0, 1), 0);  // the newest of the second is the Bad written last
    // Equal to the newest row (the 1 just written), so no row is stored.
    ASSERT_EQ(write(6, 0, 1), 0);
    EXPECT_EQ(states(6, 0), (std::vector<int>{10, 20, 10}));
}

// The helper gets updateDailyMediaInfo as its writer and isRowPresent as its probe, and must
// report only kTiedNewestState as present for key 7/3. The rest of the test checks that
// isRowPresent and updateState both take the last inserted row of the newest second as the newest.
TEST_F(StateHistory, TheNewestRowIsTheLastInsertedOfTheNewestSecond) {
    MMMediaStateHistory_t row;
    // Media 7, volume 3, media state 0, volume state 4.
    ASSERT_EQ(history.setValues(row, 7, 3, 0, 4, 0, "BC", "UID", 0), 0);
    EXPECT_EQ(presentStatesOfTiedHistory(history, row, &MMMediaStateHistory_t::MediaState,
                                         [&] { return history.updateDailyMediaInfo(row, false); },
                                         [&](bool& present) { return history.isRowPresent(row, present); }),
              std::vector<int>{kTiedNewestState});
    bool answer = false;
    // Both states now equal the newest row's, so isRowPresent answers true.
    row.MediaState = kTiedNewestState;
    ASSERT_EQ(history.isRowPresent(row, answer), 0);
    EXPECT_TRUE(answer);
    row.VolumeState = 1;  // the newest media state with another volume state
    ASSERT_EQ(history.isRowPresent(row, answer), 0);
    EXPECT_FALSE(answer);

    // A write decides on the same row: the newest states again store nothing, others a row.
    const std::size_t before = states(7, 3).size();
    // Same media and volume state as the newest row: the row count must not change.
    ASSERT_EQ(write(7, 3, kTiedNewestState, 4), 0);
    EXPECT_EQ(states(7, 3).size(), before);
    // Media state 4 differs from the newest, so exactly one row is added.
    ASSERT_EQ(write(7, 3, 4, 4), 0);
    EXPECT_EQ(states(7, 3).size(), before + 1);
}

// Suppression is per MediaId/VolumeId pair. Media 5's volume-0 row and its volume-9 rows neither
// hide nor replace each other, and the second identical volume-9 write is dropped.
TEST_F(StateHistory, MediaAndVolumeRowsAreSeparateKeys) {
    ASSERT_EQ(write(5, 0, 2), 0);
    ASSERT_EQ(write(5, 9, 2, 4), 0);
    ASSERT_EQ(write(5, 9, 2, 4), 0);
    EXPECT_EQ(states(5, 0), (std::vector<int>{20}));
    EXPECT_EQ(states(5, 9), (std::vector<int>{24}));
}

// addMediaStateHistory overwrites whatever time the caller set with the current UTC time, with the
// fraction zeroed. It writes that time back into the caller's row.
TEST_F(StateHistory, CallersTimeIsReplacedByUtcNowInWholeSeconds) {
    MMMediaStateHistory_t row;
    // Null strings are accepted here, and the library is 2.
    ASSERT_EQ(history.setValues(row, 5, 0, 3, 0, 6, nullptr, nullptr, 2), 0);
    row.StateChangeTime.year = 1999;
    // A nonzero fraction proves that the stored time drops sub-second parts.
    row.StateChangeTime.fraction = 123;
    ASSERT_EQ(history.addMediaStateHistory(row), 0);
    // kNow is 2023-11-14 22:13:20 UTC.
    EXPECT_EQ(row.StateChangeTime.year, 2023);
    EXPECT_EQ(row.StateChangeTime.month, 11);
    EXPECT_EQ(row.StateChangeTime.day, 14);
    EXPECT_EQ(row.StateChangeTime.hour, 22);
    EXPECT_EQ(row.StateChangeTime.minute, 13);
    EXPECT_EQ(row.StateChangeTime.second, 20);
    EXPECT_EQ(row.StateChangeTime.fraction, 0u);
    char where[512];
    // setWhereQuery builds its filter from the updated row, so exactly one match shows that the
    // stored time equals the time handed back.
    history.setWhereQuery(where, sizeof where, row);
    EXPECT_EQ(rows<MMMediaStateHistory>(where), 1) << where;
}

// Each case starts from media 5, state 1 and applies one change. checkValues must return -1 with
// error 103 for a rejected row, or 0 with error 0 for an accepted one. Media 0 may have state 0,
// but media 5 may not.
TEST_F(StateHistory, ChecksRunInOrderBeforeAnyWrite) {
    struct Case {
        const char* what;
        void (*change)(MMMediaStateHistory_t&);
        int status;
    };
    const Case cases[] = {
        {"media 0 state 0 passes", [](MMMediaStateHistory_t& r) { r.MediaId = 0, r.MediaState = 0; }, 0},
        {"media 5 state 0", [](MMMediaStateHistory_t& r) { r.MediaState = 0; }, 103},
        {"negative media", [](MMMediaStateHistory_t& r) { r.MediaId = -1; }, 103},
        {"negative volume", [](MMMediaStateHistory_t& r) { r.VolumeId = -1; }, 103},
        {"negative library", [](MMMediaStateHistory_t& r) { r.LastWriteLibrary = -1; }, 103},
        {"negative volume state", [](MMMediaStateHistory_t& r) { r.VolumeId = 3, r.VolumeState = -1; }, 103},
        {"negative reason", [](MMMediaStateHistory_t& r) { r.Reason = -1; }, 103},
    };
    for (const Case& c : cases) {
        MMMediaStateHistory_t row;
        row.MediaId = 5;
        row.MediaState = 1;
        c.change(row);
        // A fresh checker per case, so getErrorCode reflects that case alone.
        MMMediaStateHistoryDB checker(logger);
        EXPECT_EQ(checker.checkValues(row), c.status == 0 ? 0 : -1) << c.what;
        EXPECT_EQ(checker.getErrorCode(), c.status) << c.what;
    }
    MMMediaStateHistory_t row;
    EXPECT_EQ(history.setValues(row, 5, 0, 0, 0, 0, nullptr, nullptr, 0), 0);
    // updateState validates before writing: the rejected row leaves the table empty.
    EXPECT_EQ(history.updateState(row), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(rows<MMMediaStateHistory>(), 0);

    // 256 characters are accepted for the first string and 257 are rejected with
    // MM_STATUS_STRING_TOO_LONG. A 301-character second string is rejected as well.
    EXPECT_EQ(history.setValues(row, 5, 0, 1, 0, 0, std::string(256, 'b').c_str(), nullptr, 0), 0);
    EXPECT_EQ(history.setValues(row, 5, 0, 1, 0, 0, std::string(257, 'b').c_str(), nullptr, 0), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(history.setValues(row, 5, 0, 1, 0, 0, nullptr, std::string(301, 'u').c_str(), 0), -1);
}

// updateState's row is kept even though the caller's enclosing transaction is rolled back.
TEST_F(StateHistory, RowSurvivesTheCallersRollback) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(write(5, 0, 3), 0);
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_EQ(states(5, 0), (std::vector<int>{30}));
}

// Each thread writes 1,2,1 for its own media inside its own open transaction. If either writer
// waited on the other's transaction, a write would fail or stall and a key would lack its three
// rows.
TEST_F(StateHistory, TwoThreadsWithOpenTransactionsNeverWaitOnEachOther) {
    auto worker = [](int mediaId) {
        MMDebug log;
        MMMediaStateHistoryDB writer(log);
        DBtran tran(false);
        // A failed start ends the thread silently; the later expectations then fail.
        if (tran.startTran() != 0) return;
        for (int state : {1, 2, 1}) {
            MMMediaStateHistory_t row;
            writer.setValues(row, mediaId, 0, state, 0, 0, nullptr, nullptr, 0);
            writer.updateState(row);
        }
        tran.commitTran();
    };
    std::thread a(worker, 11);
    std::thread b(worker, 12);
    a.join();
    b.join();
    EXPECT_EQ(states(11, 0), (std::vector<int>{10, 20, 10}));
    EXPECT_EQ(states(12, 0), (std::vector<int>{10, 20, 10}));
}

// Concurrent reporters of the same state for one media must leave a single row, so suppression
// holds across writers.
TEST_F(StateHistory, SeveralReportersAtOnceWriteOneRow) {
    // Reporters of one subject queue behind each other's transactions; on a loaded machine that
    // takes a while.
    open(/*busyTimeoutMs=*/30000);
    auto report = [](int mediaId) {
        return [mediaId] {
            MMDebug log;
            MMMediaStateHistoryDB writer(log);
            MMMediaStateHistory_t row;
            writer.setValues(row, mediaId, 0, 2, 0, 0, nullptr, nullptr, 0);
            return writer.updateState(row);
        };
    };
    // Four reporters of media 13 at once; the helper must return 0.
    EXPECT_EQ(reportAtOnce(4, report(13)), 0);
    EXPECT_EQ(states(13, 0), (std::vector<int>{20}));
    // The same check through reportWhileAnotherRollsBack for media 14, which again must end with
    // one row of 20.
    EXPECT_EQ(reportWhileAnotherRollsBack(report(14)), 0);
    EXPECT_EQ(states(14, 0), (std::vector<int>{20}));
}

// On a server, a transaction that wrote a state holds that media's writers only: another media's
// is written at once. (The embedded database has one writer at a time.)
TEST_F(StateHistory, AnOpenTransactionHoldsOnlyItsOwnMediasWritersOnAServer) {
    // Runs only on a server backend.
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database's writers queue on one lock";
    // The 200 ms busy timeout makes the blocked writer of media 15 fail quickly instead of waiting
    // for the commit.
    open(/*busyTimeoutMs=*/200);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    // Until holder commits, its transaction holds this write of media 15.
    ASSERT_EQ(write(15, 0, 2), 0);
    int other = -1, same = -1;
    std::thread([&] {
        MMDebug log;
        MMMediaStateHistoryDB writer(log);
        // The pairs run in order on one thread: media 16 must succeed at once, then media 15 must
        // fail with -1 after the timeout.
        for (const auto& [mediaId, answer] : {std::pair{16, &other}, std::pair{15, &same}}) {
            MMMediaStateHistory_t row;
            writer.setValues(row, mediaId, 0, 3, 0, 0, nullptr, nullptr, 0);
            *answer = writer.updateState(row);
        }
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(same, -1) << "the same media's writer waits for the open transaction";
    ASSERT_EQ(holder.commitTran(false), 0);
    // Only media 16's write is stored for 16; the attempt on 15 left nothing behind.
    EXPECT_EQ(states(16, 0), (std::vector<int>{30}));
}

}  // namespace
}  // namespace mmdb::test
