#pragma once

// A state history of one subject whose newest second holds several rows, written out of time
// order: rows of an older second come after rows of the newest one, and the newest second's rows
// have states of their own. The newest row is the last inserted of the newest second, so a read
// that takes the first row by time alone, the first inserted of that second, or the last inserted
// overall gives another state. Every state-history suite checks its newest-row answer on it.
//
//   MMDriveStateHistory_t row;   // the subject's key filled in
//   EXPECT_EQ(presentStatesOfTiedHistory(states, row, &MMDriveStateHistory_t::State,
//                                        [&] { return states.updateDailyDriveInfo(row, false); },
//                                        [&](bool& present) { return states.isRowPresent(row, present); }),
//             std::vector<int>{kTiedNewestState});

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Util/SystemTime.h"

namespace mmdb::test {

struct TiedRow {
    int secondsAfterStart;
    int state;
};

// In insertion order.
inline constexpr TiedRow kTiedHistory[] = {{10, 1}, {30, 2}, {20, 3}, {30, 4}, {30, 5}, {20, 6}};
inline constexpr int kTiedNewestState = 5;
inline constexpr std::time_t kTiedHistoryStart = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

// Stores kTiedHistory through insert() (0 when stored), each row's state and time (whole seconds,
// stamped as owner's writers stamp) put in `row` first; then asks present(answer) (0 when
// answered) with each of its states in `row`: the states answered present, in order.
template <class Record, class Insert, class Present>
std::vector<int> presentStatesOfTiedHistory(MMBaseDB& owner, Record& row, int Record::*state, Insert&& insert,
                                            Present&& present) {
    for (const TiedRow& tied : kTiedHistory) {
        _SYSTEMTIME time = utcSystemTime(kTiedHistoryStart + tied.secondsAfterStart);
        tagTIMESTAMP_STRUCT stamp{};
        owner.baseSetDBSysTime(stamp, time);
        row.*state = tied.state;
        row.StateChangeTime = stamp;
        EXPECT_EQ(insert(), 0) << tied.state;
    }
    std::vector<int> states;
    for (const TiedRow& tied : kTiedHistory) {
        row.*state = tied.state;
        bool answer = false;
        EXPECT_EQ(present(answer), 0) << tied.state;
        if (answer) states.push_back(tied.state);
    }
    return states;
}

}  // namespace mmdb::test
