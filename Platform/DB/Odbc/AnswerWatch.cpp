#include "Platform/DB/Odbc/AnswerWatch.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mmdb::db::odbc {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// The process's watches and the thread that ends their late calls. The registry's lock is taken
// when a connection starts or stops being watched, and by the watching thread at each tick;
// never by a call. Never destroyed: connections may close during static destruction.
class Watcher {
public:
    static Watcher& instance() {
        static Watcher& watcher = *new Watcher;
        return watcher;
    }

    void add(AnswerWatch& watch, int socket) {
        const std::lock_guard lock(mutex_);
        watch.socket_ = socket;
        watch.registered_ = true;
        watches_.push_back(&watch);
        if (threadOf_ != ::getpid()) {
            threadOf_ = ::getpid();
            std::thread([this] { run(); }).detach();
        } else if (watches_.size() == 1) {
            wake_->notify_one();
        }
    }

    // Answers the descriptor the watch owned, which no tick uses any more.
    int remove(AnswerWatch& watch) {
        const std::lock_guard lock(mutex_);
        if (const auto found = std::find(watches_.begin(), watches_.end(), &watch); found != watches_.end()) {
            *found = watches_.back();
            watches_.pop_back();
        }
        watch.registered_ = false;
        return std::exchange(watch.socket_, -1);
    }

private:
    Watcher() {
        // The lock is held across fork(), so a child never inherits it locked by a thread it
        // does not have. The child watches nothing of its parent's (the sockets are shared with
        // the parent, whose sessions they are) and starts a thread of its own when it connects.
        // Its condition variable is a new one too: the parent's thread was waiting on the old one,
        // which is left as it is (never destroyed with a waiter on its books).
        ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                         [] {
                             Watcher& watcher = instance();
                             watcher.watches_.clear();
                             watcher.threadOf_ = 0;
                             watcher.retired_.push_back(watcher.wake_.release());
                             watcher.wake_ = std::make_unique<std::condition_variable>();
                             watcher.mutex_.unlock();
                         });
    }

    void run() {
        const pid_t process = ::getpid();
        std::unique_lock lock(mutex_);
        while (threadOf_ == process) {
            if (watches_.empty()) {
                wake_->wait(lock);
                continue;
            }
            endLateCalls();
            wake_->wait_for(lock, AnswerWatch::kTick);
        }
    }

    // Called with the registry locked, so no watch closes its descriptor meanwhile.
    void endLateCalls() {
        const std::int64_t now = nowNanoseconds();
        for (AnswerWatch* watch : watches_) {
            std::int64_t deadline = watch->deadline_.load(std::memory_order_relaxed);
            if (deadline <= AnswerWatch::kIdle || deadline > now) continue;
            // Only a call still under way is ended: one that returned meanwhile has reset its
            // deadline, and the exchange fails.
            if (watch->deadline_.compare_exchange_strong(deadline, AnswerWatch::kLate, std::memory_order_acq_rel))
                ::shutdown(watch->socket_, SHUT_RDWR);
        }
    }

    std::mutex mutex_;
    std::unique_ptr<std::condition_variable> wake_ = std::make_unique<std::condition_variable>();
    std::vector<std::condition_variable*> retired_;  // the parents' (see the constructor)
    std::vector<AnswerWatch*> watches_;
    pid_t threadOf_ = 0;  // the process whose watching thread runs
};

AnswerWatch::~AnswerWatch() { stop(); }

void AnswerWatch::start(int socket) {
    stop();
    late_ = false;
    deadline_.store(kIdle, std::memory_order_relaxed);
    if (socket >= 0) Watcher::instance().add(*this, socket);
}

void AnswerWatch::stop() {
    if (!registered_) return;
    if (const int socket = Watcher::instance().remove(*this); socket >= 0) ::close(socket);
}

AnswerWatch::Call::Call(AnswerWatch& watch) {
    if (watch.socket_ < 0 || watch.limit_.count() <= 0) return;
    watch_ = &watch;
    watch.late_ = false;
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(watch.limit_).count();
    watch.deadline_.store(nowNanoseconds() + limit, std::memory_order_relaxed);
}

AnswerWatch::Call::~Call() {
    if (watch_ != nullptr && watch_->deadline_.exchange(kIdle, std::memory_order_acq_rel) == kLate)
        watch_->late_ = true;
}

}  // namespace mmdb::db::odbc
