#pragma once

// Ends a call whose server stops answering. A server that is paused, or hangs, still has its
// host take and acknowledge what the client sends, so neither TCP keepalive nor the time-out on
// unacknowledged data ever ends the wait: the client library would wait for its answer for ever.
// A watched call that has not returned by its deadline has its connection's socket shut down by
// one watching thread of the process; the blocked call then returns with the connection lost.
//
//   AnswerWatch watch;                     // one per connection
//   watch.start(socket);                   // once connected: a descriptor of its own (it closes it)
//   watch.setLimit(std::chrono::milliseconds(limit));
//   {
//       const AnswerWatch::Call call(watch);   // before the call
//       rc = SQLExecute(stmt);                 // returns in time
//       if (watch.late()) …                    // the server did not answer: the connection is gone
//   }
//   watch.stop();                          // before the connection closes its socket
//
// A call costs its thread a clock read and two stores to the watch's own memory: no lock, no
// registration. The connection registers once, at start(); the watching thread looks over the
// registered watches every kTick, so a late call ends within kTick of its deadline.
//
// The watch shuts only its own descriptor of the socket (a duplicate the connection proved to be
// its session's: ConnectionSocket.h), so it can never shut another file that took the number of
// a socket the client library closed. In a forked child the watches inherited from the parent
// watch nothing: shutting a socket shared with the parent would end the parent's session.
//
// One thread at a time uses a watch (its connection's); the watching thread only reads the
// deadline and ends the call.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace mmdb::db::odbc {

class AnswerWatch {
public:
    // How often the watching thread looks over the calls.
    static constexpr std::chrono::milliseconds kTick{100};

    AnswerWatch() = default;
    ~AnswerWatch();  // stop()
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // Watches the calls made from now on over `socket`, a descriptor that the watch owns from
    // now on (stopping first if it watched one). No watch for a socket < 0.
    void start(int socket);
    // Stops watching and closes the watch's descriptor (the connection's own stays open).
    void stop();
    // How long a call may wait for its answer; 0 or less: no limit.
    void setLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds limit() const { return limit_; }

    // The call under way, or the last one, outlasted the limit: its socket was shut down.
    bool late() const { return late_ || deadline_.load(std::memory_order_relaxed) == kLate; }

    // Watches one call for as long as the object lives.
    class Call {
    public:
        explicit Call(AnswerWatch& watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        AnswerWatch* watch_ = nullptr;  // null: not watched
    };

private:
    friend class Watcher;
    static constexpr std::int64_t kIdle = 0;
    static constexpr std::int64_t kLate = -1;

    // The call's deadline on the steady clock (nanoseconds), kIdle between calls, kLate once the
    // watching thread ended the call. The call and the watching thread each change it with one
    // atomic step, so exactly one of them decides whether the call was late.
    std::atomic<std::int64_t> deadline_{kIdle};
    int socket_ = -1;  // owned; changed only with the watching thread's registry locked
    std::chrono::milliseconds limit_{0};
    bool late_ = false;  // the last call ended late
    bool registered_ = false;
};

}  // namespace mmdb::db::odbc
