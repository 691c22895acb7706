#include "Platform/DB/Sqlite/WriterQueue.h"

#include <algorithm>

namespace mmdb::db {

bool WriterQueue::enter(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!held_) {  // the turn is free only while nobody waits
        held_ = true;
        return true;
    }
    Waiter me;
    waiting_.push_back(&me);
    if (me.woken.wait_until(lock, deadline, [&] { return me.given; })) return true;
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &me));
    return false;
}

void WriterQueue::leave() {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        held_ = false;
        return;
    }
    Waiter* next = waiting_.front();
    waiting_.pop_front();
    next->given = true;  // the turn stays held: it is the next writer's now
    next->woken.notify_one();  // under the lock: the waiter cannot leave (and go) before this
}

}  // namespace mmdb::db
