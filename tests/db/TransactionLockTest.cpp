// Locks held until the transaction ends: holders of one name queue behind each other's
// transactions on either back end (the embedded database's write lock queues them at their
// start, the server's transaction lock at the take).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TransactionLock.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

using Clock = std::chrono::steady_clock;

class TransactionLocks : public TestDatabase {};

int startAndLock(DBtran& tran, const char* name) {
    std::string error;
    const int rc = tran.startTran();
    return rc == 0 ? db::lockUntilTransactionEnds(name, error) : rc;
}

TEST_F(TransactionLocks, AHolderWaitsUntilTheEarlierHoldersTransactionHasEnded) {
    DBtran holder(false);
    ASSERT_EQ(startAndLock(holder, "generator"), 0);
    int aloneRc = -1, queuedRc = -1;
    Clock::time_point taken;
    std::thread other([&] {
        std::string error;
        aloneRc = db::lockUntilTransactionEnds("generator", error);  // no transaction: nothing to hold
        DBtran queued(false);
        queuedRc = startAndLock(queued, "generator");
        taken = Clock::now();
        queued.commitTran(false);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Clock::time_point ending = Clock::now();
    ASSERT_EQ(holder.commitTran(false), 0);
    other.join();
    EXPECT_EQ(aloneRc, 0);
    EXPECT_EQ(queuedRc, 0);
    EXPECT_GE(taken, ending) << "taken while the earlier holder's transaction was open";
}

TEST_F(TransactionLocks, AWaitPastTheBusyTimeOutAnswersLockTimeout) {
    open(/*busyTimeoutMs=*/100);
    DBtran holder(false);
    ASSERT_EQ(startAndLock(holder, "generator"), 0);
    int queuedRc = -1;
    std::thread([&] {
        DBtran queued(false);
        queuedRc = startAndLock(queued, "generator");
    }).join();
    EXPECT_EQ(queuedRc, db::kLockTimeout);
    EXPECT_EQ(holder.commitTran(false), 0);
}

}  // namespace
}  // namespace mmdb::test
