#include "Platform/Locks/NamedLock.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/Locks/ServerLocks.h"

namespace mmdb::locks {
namespace {

// The names the calling thread holds, so that a thread never waits for a lock it holds itself
// (on a server, the thread's session would even be given it a second time). Each thread keeps
// its own, so taking a lock passes no lock of the whole process. A forked child starts with none:
// its parent's lock objects are not its own (the handler runs on the child's one thread, the
// copy of the one that forked).
thread_local std::vector<std::uint64_t> heldByThisThread;

[[maybe_unused]] const bool childForgetsParentsLocks =
    ::pthread_atfork(nullptr, nullptr, [] { heldByThisThread.clear(); }) == 0;

bool holdsAlready(std::uint64_t key) {
    return std::find(heldByThisThread.begin(), heldByThisThread.end(), key) != heldByThisThread.end();
}

void noteHeld(std::uint64_t key) { heldByThisThread.push_back(key); }

void noteGivenBack(std::uint64_t key) {
    if (const auto found = std::find(heldByThisThread.begin(), heldByThisThread.end(), key);
        found != heldByThisThread.end())
        heldByThisThread.erase(found);
}

}  // namespace

NamedLock::NamedLock(std::string name) : key_(lockKey(name)), file_(std::move(name)) {}

NamedLock::~NamedLock() { release(); }

bool NamedLock::heldByThisThread(const std::string& name) { return holdsAlready(lockKey(name)); }

bool NamedLock::acquire(std::optional<std::chrono::milliseconds> timeout, Mode mode) {
    if (held()) return true;
    databaseCode_ = 0;
    if (holdsAlready(key_)) {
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
    noteHeld(key_);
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
    noteGivenBack(key_);
}

}  // namespace mmdb::locks
