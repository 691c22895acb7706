#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace mmdb::db {

// The writers of this process in the order they asked, one queue per database. The writer at
// the head holds the turn until its transaction (or its single write) ends, then hands it
// straight to the next in line, waking that writer alone; the others sleep until the turn is
// handed to them, or their time runs out and they leave the queue.
class WriterQueue {
public:
    // Takes the turn, waiting in line until `deadline`; false: the time ran out first.
    bool enter(std::chrono::steady_clock::time_point deadline);
    // Gives the turn back, or straight to the next writer in line.
    void leave();

private:
    struct Waiter {
        std::condition_variable woken;
        bool given = false;
    };
    std::mutex mutex_;
    bool held_ = false;
    std::deque<Waiter*> waiting_;
};

}  // namespace mmdb::db
