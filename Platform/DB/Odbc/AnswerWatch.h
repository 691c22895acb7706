#pragma once

// Ends a call whose server stops answering. A server that is paused, or hangs, still has its
// host take and acknowledge what the client sends, so neither TCP keepalive nor the time-out on
// unacknowledged data ever ends the wait: the client library would wait for its answer for ever.
// A watched call that has not returned by its deadline has its connection's socket shut down by
// one watching thread of the process; the blocked call then returns with the connection lost.
//
//   AnswerWatch::Call call(socket, std::chrono::milliseconds(limit), late);  // before the call
//   rc = SQLExecute(stmt);                                                   // returns in time
//   if (late) …   // the server did not answer: the connection is gone
//
// Thread-safe; the watching thread starts with the first watched call (again in a forked child).

#include <atomic>
#include <chrono>
#include <cstdint>

namespace mmdb::db::odbc {

class AnswerWatch {
public:
    // Watches the calling thread's call on `socket` for as long as the object lives. When the
    // call outlasts `limit`, shuts the socket down and sets `late`. No watch for a socket < 0 or
    // a limit <= 0.
    class Call {
    public:
        Call(int socket, std::chrono::milliseconds limit, std::atomic<bool>& late);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        std::uint64_t id_ = 0;  // 0: not watched
    };
};

}  // namespace mmdb::db::odbc
