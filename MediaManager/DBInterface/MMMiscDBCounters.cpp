// MMMiscDB: numbers drawn from the named counters of ZTCounter.
#include <climits>
#include <optional>
#include <string>

#include "Db/Tbl/ZTCounter.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Locks/NamedLock.h"

namespace {

using mmdb::locks::NamedLock;

// Draws tried when other drawers restart the counter first; the draw after another drawer's
// restart is in range, so this is never reached in practice.
constexpr int kRestartRounds = 8;

bool inRange(long long value) { return value >= 1 && value <= INT_MAX; }

}  // namespace

MmStatus MMMiscDB::getNextRCIDCounter(int& value) {
    char name[] = "RCID_Counter";
    return getNextCounterUnderLock(name, "RCID_COUNTER_LOCK", value);
}

MmStatus MMMiscDB::getNextMountPathId(int& value) {
    char name[] = "MPID_Counter";
    return getNextCounterUnderLock(name, "MPID_COUNTER_LOCK", value);
}

MmStatus MMMiscDB::getNextCounterNoLock(char* name, int& value) {
    value = -1;
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    ZTCounter counter(nullptr);  // draws never join a caller's transaction
    return handOutCounterNumber(counter, name, false, value);
}

// The locked draws take the counter's lock shared, without limit. The draw is atomic by itself on
// either back end (one statement on the server, one write of the counters file on the embedded
// database; a restart hands out 1 once), so draws need not queue on each other: held
// exclusively, the lock made every draw of the installation wait for the commit of the one
// before it. Shared, it still keeps every draw out while a caller holds it exclusively (an
// MDLock), as callers that hold it around getNextCounterNoLock rely on.
//
// Where the database checks named locks itself (the server), the draw checks the lock in its
// own statement instead of taking it and giving it back around it: one round trip in place of
// three, and no session holds the lock between them. Only when a holder has it exclusively, or
// the counter must restart, does the drawer take the lock as a named lock and wait for it. A
// thread that holds the lock itself is refused as the lock refuses it, on either back end.
MmStatus MMMiscDB::getNextCounterUnderLock(char* name, const char* lockName, int& value) {
    value = -1;
    ZTCounter counter(nullptr);  // draws never join a caller's transaction
    bool restartFirst = false;
    if (!NamedLock::heldByThisThread(lockName)) {
        int rc = 0;
        const long long drawn = counter.nextCountUnlessLocked(&rc, name, lockName);
        if (rc == 0 && inRange(drawn)) {
            value = static_cast<int>(drawn);
            return 0;
        }
        if (rc != 0 && rc != mmdb::db::kNoData) {
            setFailure(MM_STATUS_UPDATE_FAILED, counter, rc);
            return -1;
        }
        restartFirst = rc == 0;  // drawn out of range: the restart comes next, under the lock
    }
    NamedLock lock(lockName);  // given back when it goes
    if (!lock.acquire(std::nullopt, NamedLock::Mode::Shared)) {
        // The database's code too, when the server failed or could not be asked: callers retry on it.
        setError(MM_STATUS_LOCK_FAILED, lock.lastError().c_str());
        setDBError(lock.lastDatabaseCode());
        return -1;
    }
    return handOutCounterNumber(counter, name, restartFirst, value);
}

// Draws a number, and restarts the counter when the number drawn left the range of handed-out
// numbers (`restartFirst`: a number just drawn left it already).
MmStatus MMMiscDB::handOutCounterNumber(ZTCounter& counter, char* name, bool restartFirst, int& value) {
    for (int round = 0; round < kRestartRounds; ++round) {
        int rc = 0;
        long long drawn = -1;
        if (!restartFirst) {
            drawn = counter.nextCount(&rc, name);
            if (rc != 0) {
                setFailure(MM_STATUS_UPDATE_FAILED, counter, rc);
                return -1;
            }
        }
        if (restartFirst || !inRange(drawn)) {
            // Restart the counter and draw again, as one step, so that this drawer hands out 1
            // and no other drawer draws in between. When another drawer has restarted it first,
            // draw again.
            restartFirst = false;
            drawn = counter.restartCount(&rc, name, INT_MAX);
            if (rc == mmdb::db::kNoData) continue;
            if (rc != 0) {
                setFailure(MM_STATUS_DELETE_FAILED, counter, rc);
                return -1;
            }
        }
        value = static_cast<int>(drawn);
        return 0;
    }
    setError(MM_STATUS_DELETE_FAILED, "The counter could not be restarted: other drawers kept moving it.");
    return -1;
}
