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

// The locked draws take the counter's lock shared, without limit. The draw is atomic by itself on
// either back end (one statement on the server, one write of the counters file on the embedded
// database; a restart hands out 1 once), so draws need not queue on each other: held
// exclusively, the lock made every draw of the installation wait for the commit of the one
// before it. Shared, it still keeps every draw out while a caller holds it exclusively (an
// MDLock), as callers that hold it around getNextCounterNoLock rely on.
template <class Fail, class Draw>
MmStatus drawUnderLock(const char* lockName, Fail fail, Draw draw) {
    NamedLock lock(lockName);  // given back when it goes
    if (!lock.acquire(std::nullopt, NamedLock::Mode::Shared)) {
        fail(lock.lastError());
        return -1;
    }
    return draw();
}

}  // namespace

MmStatus MMMiscDB::getNextRCIDCounter(int& value) {
    char name[] = "RCID_Counter";
    value = -1;
    return drawUnderLock(
        "RCID_COUNTER_LOCK", [&](const std::string& why) { setError(MM_STATUS_LOCK_FAILED, why.c_str()); },
        [&] { return getNextCounterNoLock(name, value); });
}

MmStatus MMMiscDB::getNextMountPathId(int& value) {
    char name[] = "MPID_Counter";
    value = -1;
    return drawUnderLock(
        "MPID_COUNTER_LOCK", [&](const std::string& why) { setError(MM_STATUS_LOCK_FAILED, why.c_str()); },
        [&] { return getNextCounterNoLock(name, value); });
}

MmStatus MMMiscDB::getNextCounterNoLock(char* name, int& value) {
    value = -1;
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    ZTCounter counter(nullptr);  // draws never join a caller's transaction

    for (int round = 0; round < kRestartRounds; ++round) {
        int rc = 0;
        long long drawn = counter.nextCount(&rc, name);
        if (rc != 0) {
            setFailure(MM_STATUS_UPDATE_FAILED, counter, rc);
            return -1;
        }
        if (!inRange(drawn)) {
            // The counter left the range of handed-out numbers: restart it and draw again, as one
            // step, so that this drawer hands out 1 and no other drawer draws in between. When
            // another drawer has restarted it first, draw again.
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
