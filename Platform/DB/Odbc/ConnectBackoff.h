#pragma once

// Waits between attempts to connect to a server that refuses for a while (it has no free
// connection slot, or is starting up), so that many threads meeting a full server do not
// hammer it with handshakes: each waits a growing, randomised time, and all of the attempts
// of one call stay within the caller's time (its busy time-out).
//
//   ConnectBackoff backoff(std::chrono::milliseconds(busyTimeoutMs));
//   while ((rc = connection.connect(...)) != kOk && isPassingRefusal(connection) && backoff.wait()) {}
//
// Uses the process's time source (TimeSource.h), so tests see the waits without sleeping.
// One object per call; not shared between threads.

#include <chrono>
#include <string_view>

namespace mmdb::db::odbc {

// Whether a failure to connect is one that passes: the server is full or starting up.
bool isPassingRefusal(std::string_view sqlState, std::string_view message);

class ConnectBackoff {
public:
    explicit ConnectBackoff(std::chrono::milliseconds budget);

    // Sleeps before the next attempt and answers true; false, without sleeping, once the next
    // wait would end past the budget.
    bool wait();

private:
    std::chrono::system_clock::time_point deadline_;
    std::chrono::milliseconds step_;
};

}  // namespace mmdb::db::odbc
