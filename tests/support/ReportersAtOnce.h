#pragma once

// Several services reporting one change of state at once, as the state-history suites check it:
// `count` threads start together and each calls `report` (which makes its own data-access
// object). Every other reporter reports inside a transaction of its own, begun before the report
// and committed a moment after it, so that its row is still uncommitted while the others check
// for it. Answers how many reports and transaction steps failed.
//
//   EXPECT_EQ(reportAtOnce(4, [] { MMDebug log; MMLibraryStateHistoryDB db(log); ...; return db.updateState(row); }), 0);
//   EXPECT_EQ(rows of that subject, 1);

#include <functional>

namespace mmdb::test {

int reportAtOnce(int count, const std::function<int()>& report);

// One reporter reports inside a transaction of its own that it rolls back a moment later (its row
// survives the rollback, as a committed nested transaction's does), while the calling thread
// reports the same change. Answers how many reports and transaction steps failed.
int reportWhileAnotherRollsBack(const std::function<int()>& report);

}  // namespace mmdb::test
