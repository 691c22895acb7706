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

// Takes the lock in a transaction of its own on another thread, noting when it had it.
std::thread takeOnAnotherThread(const char* name, int& rc, Clock::time_point& taken) {
    return std::thread([name, &rc, &taken] {
        DBtran queued(false);
        rc = startAndLock(queued, name);
        taken = Clock::now();
        queued.commitTran(false);
    });
}

TEST_F(TransactionLocks, AHolderWaitsUntilTheEarlierHoldersTransactionHasEnded) {
    DBtran holder(false);
    ASSERT_EQ(startAndLock(holder, "generator"), 0);
    int aloneRc = -1, queuedRc = -1;
    std::thread([&] {
        std::string error;
        aloneRc = db::lockUntilTransactionEnds("generator", error);  // no transaction: nothing to hold
    }).join();
    Clock::time_point taken;
    std::thread other = takeOnAnotherThread("generator", queuedRc, taken);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Clock::time_point ending = Clock::now();
    ASSERT_EQ(holder.commitTran(false), 0);
    other.join();
    EXPECT_EQ(aloneRc, 0);
    EXPECT_EQ(queuedRc, 0);
    EXPECT_GE(taken, ending) << "taken while the earlier holder's transaction was open";
}

// Taken inside a nested transaction, the lock stays held after that one commits, until the
// outermost transaction has ended: committed, or rolled back with the nested one's writes re-run
// and committed. Taking it again meanwhile answers at once.
TEST_F(TransactionLocks, ALockTakenInANestedTransactionIsHeldUntilTheOutermostEnds) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "outermost committed" : "outermost rolled back");
        DBtran outer(false);
        ASSERT_EQ(outer.startTran(), 0);
        {
            DBtran nested(false);
            ASSERT_EQ(startAndLock(nested, "generator"), 0);
            ASSERT_EQ(nested.commitTran(false), 0);
        }
        std::string error;
        EXPECT_EQ(db::lockUntilTransactionEnds("generator", error), 0) << "held already: " << error;
        int queuedRc = -1;
        Clock::time_point taken;
        std::thread other = takeOnAnotherThread("generator", queuedRc, taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const Clock::time_point ending = Clock::now();
        ASSERT_EQ(commit ? outer.commitTran(false) : outer.rollbackTran(), 0);
        other.join();
        EXPECT_EQ(queuedRc, 0);
        EXPECT_GE(taken, ending) << "taken while the outermost transaction was open";
    }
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
