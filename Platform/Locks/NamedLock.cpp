#include "Platform/Locks/NamedLock.h"

#include <pthread.h>

#include <map>
#include <mutex>
#include <thread>

#include "Platform/Locks/ServerLocks.h"

namespace mmdb::locks {
namespace {

class HeldByThreads;
HeldByThreads& heldByThreads();

// The names each thread holds, so that a thread never waits for a lock it holds itself (on a
// server, the thread's session would even be given it a second time). A forked child starts
// with none: its parent's lock objects are not its own, and its thread may carry the id of the
// parent's thread that forked.
class HeldByThreads {
public:
    HeldByThreads() {
        ::pthread_atfork([] { heldByThreads().mutex_.lock(); }, [] { heldByThreads().mutex_.unlock(); },
                         [] {
                             heldByThreads().held_.clear();
                             heldByThreads().mutex_.unlock();
                         });
    }
    bool heldByThisThread(std::uint64_t key) {
        std::lock_guard guard(mutex_);
        auto [first, last] = held_.equal_range(key);
        for (; first != last; ++first)
            if (first->second == std::this_thread::get_id()) return true;
        return false;
    }
    void add(std::uint64_t key) {
        std::lock_guard guard(mutex_);
        held_.emplace(key, std::this_thread::get_id());
    }
    void remove(std::uint64_t key) {
        std::lock_guard guard(mutex_);
        auto [first, last] = held_.equal_range(key);
        for (; first != last; ++first)
            if (first->second == std::this_thread::get_id()) {
                held_.erase(first);
                return;
            }
    }

private:
    std::mutex mutex_;
    std::multimap<std::uint64_t, std::thread::id> held_;
};

HeldByThreads& heldByThreads() {
    // Never destroyed: a lock object of static duration may be released while the process exits.
    static HeldByThreads* const held = new HeldByThreads;
    return *held;
}

}  // namespace

NamedLock::NamedLock(std::string name) : key_(lockKey(name)), file_(std::move(name)) {}

NamedLock::~NamedLock() { release(); }

bool NamedLock::heldByThisThread(const std::string& name) { return heldByThreads().heldByThisThread(lockKey(name)); }

bool NamedLock::acquire(std::optional<std::chrono::milliseconds> timeout, Mode mode) {
    if (held()) return true;
    databaseCode_ = 0;
    if (heldByThreads().heldByThisThread(key_)) {
        error_ = "lock " + name() + " is held already by this thread: waiting for it would never end";
        return false;
    }
    const bool shared = mode == Mode::Shared;
    ServerLockService* server = serverLockService();
    const ServerLockService::Answer answer = server != nullptr
                                                 ? server->take(key_, name(), timeout, shared, error_, databaseCode_)
                                                 : ServerLockService::Answer::Files;
    if (answer == ServerLockService::Answer::Failed) return false;
    if (answer == ServerLockService::Answer::Taken) {
        holding_ = Holding::Server;
    } else {
        if (!file_.acquire(timeout, shared)) {
            error_ = file_.lastError();
            return false;
        }
        holding_ = Holding::File;
    }
    shared_ = shared;
    heldByThreads().add(key_);
    error_.clear();
    return true;
}

void NamedLock::release() {
    if (holding_ == Holding::None) return;
    if (holding_ == Holding::Server) {
        if (ServerLockService* server = serverLockService()) server->giveBack(key_, shared_);
    } else {
        file_.release();
    }
    holding_ = Holding::None;
    heldByThreads().remove(key_);
}

}  // namespace mmdb::locks
