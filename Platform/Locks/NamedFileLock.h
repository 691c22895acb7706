#pragma once

// A lock known by its name to every thread and process of the machine: the named locks'
// (NamedLock.h) form on the embedded database. Each object opens its own lock file (one per name, in the lock directory)
// and takes an exclusive flock() on it, so two objects exclude each other whether they
// live in two processes or in two threads of one; the system releases the lock when the
// holder dies.
//
//     mmdb::locks::NamedFileLock lock("RCID_COUNTER_LOCK");
//     if (lock.acquire(std::chrono::milliseconds(30000))) { ...; lock.release(); }
//
// The lock directory is the setting Locks / Directory, else <temp dir>/mmdb-locks-<user id>
// (one per user: each user's processes exclude each other, and processes of several users that
// share a database name a common directory); it is created on demand, and a directory that
// cannot be used fails the lock with a text that names it and the setting. Names are encoded so that any name stays inside it. Not recursive: a
// second object on the same name waits even in the thread that holds the first. One object
// is used by one thread at a time; a forked child must not use its parent's objects.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mmdb::locks {

// The directory the lock files live in (not created by this call).
std::filesystem::path lockDirectory();

// The lock file's name for a lock name: characters outside [A-Za-z0-9_-] become %XX, and
// a long name is shortened with a hash of the whole name.
std::string lockFileName(std::string_view name);

class NamedFileLock {
public:
    explicit NamedFileLock(std::string name);
    ~NamedFileLock();  // releases a held lock
    NamedFileLock(const NamedFileLock&) = delete;
    NamedFileLock& operator=(const NamedFileLock&) = delete;

    // Takes the lock, waiting at most `timeout` (none: without limit); `shared`: alongside other
    // shared holders, excluding only an exclusive one. Answers whether the lock is held; true at
    // once when this object holds it already. On false, lastError() says why (time-out, or the
    // lock file could not be opened).
    bool acquire(std::optional<std::chrono::milliseconds> timeout, bool shared = false);

    // Gives the lock back; nothing happens when this object does not hold it.
    void release();

    bool held() const { return held_; }
    const std::string& name() const { return name_; }
    const std::string& lastError() const { return error_; }

private:
    bool openFile();

    std::string name_;
    int fd_ = -1;
    bool held_ = false;
    std::string error_;
};

}  // namespace mmdb::locks
