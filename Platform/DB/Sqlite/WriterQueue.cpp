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

void WriterQueue::startOverInChild() {
    held_ = false;
    waiting_.clear();
    mutex_.unlock();
}

WriterQueue& writerQueue(DatabaseTarget target) {
    static WriterQueue queues[2];
    return queues[target == DatabaseTarget::Main ? 0 : 1];
}

std::mutex& checkpointGate(DatabaseTarget target) {
    static std::mutex gates[2];
    return gates[target == DatabaseTarget::Main ? 0 : 1];
}

}  // namespace mmdb::db
