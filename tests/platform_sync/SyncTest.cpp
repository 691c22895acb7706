/*
 * Exercises the platform locks and semaphores: recursive ownership and owner recording in
 * FXCriticalSection, non-waiting entry in ZkCriticalSection, counted units in ZkSemaphoreH and
 * ZkSemaphore, and the one-unit release of ZKSimpleDBSem. finishesOnOtherThread runs a call on a
 * second thread and reports whether it ended within 200 ms, which tells a blocked call from one
 * that went through. The globals are built during static initialisation, to show the types work
 * before main runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Platform/Sync/FXCriticalSection.h"
#include "Platform/Sync/ThreadId.h"
#include "Platform/Sync/ZKSimpleDBSem.h"
#include "Platform/Sync/ZkCriticalSection.h"
#include "Platform/Sync/ZkSemaphore.h"
#include "Platform/Sync/ZkSemaphoreH.h"

namespace {

using namespace std::chrono_literals;

// Built during static initialisation, as the library's own globals are.
FXCriticalSection g_staticSection;
ZkCriticalSection g_staticCs;
ZKSimpleDBSem g_staticSem(1);

// Answers whether fn finished on another thread within a short time.
template <class Fn>
bool finishesOnOtherThread(Fn fn, std::future<void>* pending = nullptr) {
    // std::launch::async forces a new thread. Run lazily on this thread instead, the call could
    // get into a recursive lock that this thread already holds.
    auto result = std::async(std::launch::async, fn);
    const bool done = result.wait_for(200ms) == std::future_status::ready;
    // A call expected to block is handed back through pending, so the test can release the lock
    // first and wait afterwards. Waiting here instead would hang while this thread still holds the
    // lock.
    if (pending) *pending = std::move(result);
    else result.wait();
    return done;
}

TEST(FXCriticalSectionTest, RecursiveForOwnerExcludesOthersAndRecordsOwner) {
    FXCriticalSection cs;
    EXPECT_EQ(cs.owner(), 0u);
    cs.Lock();
    cs.Lock();  // the owner enters again without waiting
    // owner() reports the holding thread's id, and 0 when the section is free.
    EXPECT_EQ(cs.owner(), GetCurrentThreadId());

    std::atomic<bool> entered{false};
    std::future<void> other;
    EXPECT_FALSE(finishesOnOtherThread([&] { cs.Lock(); entered = true; cs.Unlock(); }, &other));
    EXPECT_FALSE(entered);

    cs.Unlock();
    // Two Locks need two Unlocks; after one, the section is still held and the other thread is
    // still waiting.
    EXPECT_EQ(cs.owner(), GetCurrentThreadId()) << "still held once";
    EXPECT_FALSE(entered);
    cs.Unlock();
    other.wait();
    EXPECT_TRUE(entered);
    EXPECT_EQ(cs.owner(), 0u);
}

TEST(FXCriticalSectionTest, UnlockWithoutLockReleasesNothing) {
    FXCriticalSection cs;
    cs.Lock();
    std::future<void> other;
    // Another thread's stray Unlock must not free the section for a third party.
    finishesOnOtherThread([&] { cs.Unlock(); });
    // The stray Unlock from another thread leaves the owner unchanged, and the Lock on a third
    // thread below still has to wait.
    EXPECT_EQ(cs.owner(), GetCurrentThreadId());
    EXPECT_FALSE(finishesOnOtherThread([&] { cs.Lock(); cs.Unlock(); }, &other));
    cs.Unlock();
    other.wait();
}

TEST(FXCriticalSectionTest, UsableFromStaticInitialisation) {
    g_staticSection.Lock();
    EXPECT_EQ(g_staticSection.owner(), GetCurrentThreadId());
    g_staticSection.Unlock();
    ASSERT_TRUE(g_staticCs.enter(false));
    g_staticCs.leave();
    g_staticSem.wait();
    // release(5) on a ZKSimpleDBSem returns a single unit, as the last test shows.
    g_staticSem.release(5);
}

TEST(ZkCriticalSectionTest, EnterIsRecursiveAndTryFailsForOtherThreads) {
    ZkCriticalSection cs;
    ASSERT_TRUE(cs.enter(false));
    // Passing true asks not to wait; the owner still succeeds because entry is recursive.
    ASSERT_TRUE(cs.enter(true));
    bool otherEntered = true;
    // On another thread the same call returns false instead of waiting, so the lambda finishes.
    finishesOnOtherThread([&] { otherEntered = cs.enter(true); });
    EXPECT_FALSE(otherEntered);
    cs.leave();
    cs.leave();
    finishesOnOtherThread([&] {
        otherEntered = cs.enter(true);
        if (otherEntered) cs.leave();
    });
    EXPECT_TRUE(otherEntered);
}

TEST(ZkSemaphoreTest, CountsUnitsAndReleasePassesItsNumber) {
    ZkSemaphoreH raw(2);
    EXPECT_TRUE(raw.tryWait());
    EXPECT_TRUE(raw.tryWait());
    EXPECT_FALSE(raw.tryWait());
    // release(0) adds no unit, so the count stays at zero.
    raw.release(0);
    EXPECT_FALSE(raw.tryWait());
    raw.release(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(raw.tryWait());
    EXPECT_FALSE(raw.tryWait());

    ZkSemaphore sem(0);
    std::future<void> waiter;
    EXPECT_FALSE(finishesOnOtherThread([&] { sem.wait(); sem.wait(); }, &waiter));
    // One release of two units must satisfy both waits. If only one unit were added, waiter.wait
    // would hang.
    sem.release(2);  // both waits are satisfied by one release of two
    waiter.wait();
}

TEST(ZkSemaphoreTest, SimpleDBSemReleasesExactlyOne) {
    ZKSimpleDBSem sem(1);
    sem.wait();
    sem.release(5);
    sem.wait();  // the one unit is back
    std::future<void> waiter;
    // After the second wait the count is zero again, so this wait must block. It would finish if
    // release(5) had added more than one unit.
    EXPECT_FALSE(finishesOnOtherThread([&] { sem.wait(); }, &waiter)) << "release(5) gave more than one unit";
    sem.release(1);
    waiter.wait();
}

}  // namespace
