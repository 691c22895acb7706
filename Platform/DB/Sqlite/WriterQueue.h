#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Platform/DB/Backend.h"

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

    // ---- Around fork() (InheritedConnections.cpp)
    // Held while the process forks, so that the child's copy is in a state of its own.
    void holdForFork() { mutex_.lock(); }
    void releaseInParent() { mutex_.unlock(); }
    // In the child, released with the turn free and nobody waiting: the parent's writers (the
    // turn held by a connection of the parent's) are not the child's.
    void startOverInChild();

private:
    struct Waiter {
        std::condition_variable woken;
        bool given = false;
    };
    std::mutex mutex_;
    bool held_ = false;
    std::deque<Waiter*> waiting_;
};

// The writers' queue of the main database, or of the counters.
WriterQueue& writerQueue(DatabaseTarget target);

// Held by the connection of this process that checkpoints the main database, or the counters.
// SQLite lets one checkpoint run at a time and answers any other one busy at once.
std::mutex& checkpointGate(DatabaseTarget target);

}  // namespace mmdb::db
