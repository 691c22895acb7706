#pragma once

// A lock known by its name to every thread and process that shares the database, behind MDLock
// and CNamedMutex. On the embedded database it is a lock file of this machine (NamedFileLock.h);
// when the table layer runs on a server, it is the server's own lock keyed by the name
// (ServerLocks.h), so it also excludes the processes of other machines. Either way the lock is
// released when its holder dies.
//
//     mmdb::locks::NamedLock lock("RCID_COUNTER_LOCK");
//     if (lock.acquire(std::chrono::milliseconds(30000))) { ...; lock.release(); }
//
// Not recursive: a second object on a name that the calling thread holds already fails at once
// (its wait could never end). One object is used by one thread at a time, and a lock is given
// back by the thread that took it; a forked child must not use its parent's objects.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Locks/NamedFileLock.h"

namespace mmdb::locks {

class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();  // releases a held lock
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Exclusive: one holder at a time. Shared: any number of shared holders at once, while no
    // one holds it exclusively (for work that is safe side by side but must not overlap an
    // exclusive holder's).
    enum class Mode { Exclusive, Shared };

    // Takes the lock, waiting at most `timeout` (none: without limit). Answers whether the lock
    // is held; true at once when this object holds it already. On false, lastError() says why.
    bool acquire(std::optional<std::chrono::milliseconds> timeout, Mode mode = Mode::Exclusive);

    // Gives the lock back; nothing happens when this object does not hold it.
    void release();

    bool held() const { return holding_ != Holding::None; }
    const std::string& name() const { return file_.name(); }
    const std::string& lastError() const { return error_; }
    // On false: the table layer's return code when the database failed or could not be asked
    // (1209: no connection to the server); 0 when the lock itself refused (time-out, held by
    // this thread) or its file could not be used.
    int lastDatabaseCode() const { return databaseCode_; }

    // Whether the calling thread holds the lock `name` through an object of this class.
    static bool heldByThisThread(const std::string& name);

private:
    enum class Holding { None, File, Server };
    std::uint64_t key_;
    bool shared_ = false;  // the mode it is held in
    NamedFileLock file_;
    Holding holding_ = Holding::None;
    std::string error_;
    int databaseCode_ = 0;
};

}  // namespace mmdb::locks
