#include "Platform/DB/Sqlite/InheritedConnections.h"

#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "Platform/DB/Sqlite/WriterQueue.h"

namespace mmdb::db {
namespace {

struct OpenConnection {
    sqlite3* db;
    bool attachesHistory;
    pid_t owner;  // the process that opened it
};

struct OpenConnections {
    std::mutex mutex;
    std::vector<OpenConnection> list;
};

OpenConnections& openConnections() {
    // Never destroyed: a thread's connection may close while the process exits.
    static OpenConnections* const open = new OpenConnections;
    return *open;
}

constexpr DatabaseTarget kTargets[] = {DatabaseTarget::Main, DatabaseTarget::Counters};

// SQLite counts the memory it allocates under one lock of the whole process, taken by every
// allocation and free: a child forked while a thread of its parent held it could never allocate.
// The library reads no such count, so it is turned off when the library loads (unless the
// program has started SQLite already: then the call is refused and the count stays).
[[maybe_unused]] const bool memoryNotCounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The process's state of the embedded database is held while it forks, so that the child's copy
// of it is whole; in the child, no writer of the parent's holds the turn or waits for it.
void beforeFork() {
    for (const DatabaseTarget target : kTargets) checkpointGate(target).lock();
    for (const DatabaseTarget target : kTargets) writerQueue(target).holdForFork();
    openConnections().mutex.lock();
}

void afterForkInParent() {
    openConnections().mutex.unlock();
    for (const DatabaseTarget target : kTargets) writerQueue(target).releaseInParent();
    for (const DatabaseTarget target : kTargets) checkpointGate(target).unlock();
}

void afterForkInChild() {
    openConnections().mutex.unlock();
    for (const DatabaseTarget target : kTargets) writerQueue(target).startOverInChild();
    for (const DatabaseTarget target : kTargets) checkpointGate(target).unlock();
}

// Takes one database file of an inherited connection out of SQLite's record of the process's
// locks, through the file's own methods: its shared-memory index is unmapped in this process
// (never deleted), and its locks are forgotten. The child never held them at the system's level,
// so nothing of the parent's is released.
void setAside(sqlite3* db, const char* schema) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr)
        return;
    if (file->pMethods->iVersion >= 2 && file->pMethods->xShmUnmap != nullptr) file->pMethods->xShmUnmap(file, 0);
    file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
}

}  // namespace

void noteOpened(sqlite3* db, bool attachesHistory) {
    // Registered with the first connection: a process that never opens one never pays for it.
    static const bool followsForks = ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild) == 0;
    static_cast<void>(followsForks);
    OpenConnections& open = openConnections();
    const std::lock_guard lock(open.mutex);
    open.list.push_back({db, attachesHistory, ::getpid()});
}

bool noteClosing(sqlite3* db) {
    OpenConnections& open = openConnections();
    const std::lock_guard lock(open.mutex);
    const auto found =
        std::find_if(open.list.begin(), open.list.end(), [&](const OpenConnection& c) { return c.db == db; });
    // Not found: an inherited connection set aside already.
    if (found == open.list.end() || found->owner != ::getpid()) return false;
    open.list.erase(found);
    return true;
}

void setInheritedConnectionsAside() {
    OpenConnections& open = openConnections();
    const std::lock_guard lock(open.mutex);
    if (open.list.empty()) return;
    const pid_t self = ::getpid();
    std::erase_if(open.list, [&](const OpenConnection& c) {
        if (c.owner == self) return false;
        setAside(c.db, "main");
        if (c.attachesHistory) setAside(c.db, "history");
        return true;
    });
}

}  // namespace mmdb::db
