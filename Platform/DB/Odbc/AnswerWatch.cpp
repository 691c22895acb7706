#include "Platform/DB/Odbc/AnswerWatch.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mmdb::db::odbc {
namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int socket;
    Clock::time_point deadline;
    std::atomic<bool>* late;
};

// The process's watched calls and the thread that ends the late ones. Never destroyed: calls may
// run during static destruction.
class Watcher {
public:
    static Watcher& instance() {
        static Watcher& watcher = *new Watcher;
        return watcher;
    }

    std::uint64_t add(int socket, Clock::time_point deadline, std::atomic<bool>& late) {
        const std::lock_guard lock(mutex_);
        if (threadOf_ != ::getpid()) start();
        const std::uint64_t id = ++lastId_;
        calls_.emplace(id, Watched{socket, deadline, &late});
        // Deadlines mostly come in the order of the calls: the thread is woken only when it
        // sleeps past this one, so a call costs it nothing.
        if (deadline < nextWake_) {
            nextWake_ = deadline;
            wake_->notify_one();
        }
        return id;
    }

    void remove(std::uint64_t id) {
        const std::lock_guard lock(mutex_);
        calls_.erase(id);
    }

private:
    Watcher() {
        // The mutex is held across fork(), so a child never inherits it locked by a thread it
        // does not have; the child starts with no calls and starts its own thread.
        // Its condition variable is a new one too: the parent's thread was waiting on the old one,
        // which is left as it is (never destroyed with a waiter on its books).
        ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                         [] {
                             Watcher& watcher = instance();
                             watcher.calls_.clear();
                             watcher.nextWake_ = Clock::time_point::min();
                             watcher.retired_.push_back(watcher.wake_.release());
                             watcher.wake_ = std::make_unique<std::condition_variable>();
                             watcher.mutex_.unlock();
                         });
    }

    // Called with the mutex held.
    void start() {
        threadOf_ = ::getpid();
        std::thread([this] { watch(); }).detach();
    }

    void watch() {
        const pid_t process = ::getpid();
        std::unique_lock lock(mutex_);
        while (threadOf_ == process) {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto& [id, call] : calls_) {
                if (call.late->load()) continue;
                if (call.deadline <= now) {
                    // Marked first: the call returns as soon as the socket is shut down. The
                    // socket stays open (its owner closes it): only the waiting ends.
                    call.late->store(true);
                    ::shutdown(call.socket, SHUT_RDWR);
                } else if (call.deadline < next) {
                    next = call.deadline;
                }
            }
            nextWake_ = next;
            if (next == Clock::time_point::max()) wake_->wait(lock);
            else wake_->wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::unique_ptr<std::condition_variable> wake_ = std::make_unique<std::condition_variable>();
    std::vector<std::condition_variable*> retired_;  // the parents' (see the constructor)
    std::map<std::uint64_t, Watched> calls_;
    std::uint64_t lastId_ = 0;
    pid_t threadOf_ = 0;  // the process whose watching thread runs
    // When the thread wakes next by itself; min() while it is awake (it looks at every call then).
    Clock::time_point nextWake_ = Clock::time_point::min();
};

}  // namespace

AnswerWatch::Call::Call(int socket, std::chrono::milliseconds limit, std::atomic<bool>& late) {
    if (socket < 0 || limit.count() <= 0) return;
    late.store(false);
    id_ = Watcher::instance().add(socket, Clock::now() + limit, late);
}

AnswerWatch::Call::~Call() {
    if (id_ != 0) Watcher::instance().remove(id_);
}

}  // namespace mmdb::db::odbc
