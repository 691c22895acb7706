// MMMiscDB: numbers drawn from the named counters of ZTCounter.
#include <climits>

#include "Db/Tbl/ZTCounter.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Locks/MDLock.h"

namespace {

constexpr unsigned long kWaitWithoutLimit = 4294967295UL;
// Draws tried when other drawers restart the counter first; the draw after another drawer's
// restart is in range, so this is never reached in practice.
constexpr int kRestartRounds = 8;

bool inRange(long long value) { return value >= 1 && value <= INT_MAX; }

}  // namespace

MmStatus MMMiscDB::getNextRCIDCounter(int& value) {
    char name[] = "RCID_Counter";
    MDLock lock("RCID_COUNTER_LOCK");
    value = -1;
    if (!lock.set(kWaitWithoutLimit)) {
        setError(MM_STATUS_LOCK_FAILED, lock.lastError().c_str());
        return -1;
    }
    const MmStatus status = getNextCounterNoLock(name, value);
    lock.unset();
    return status;
}

MmStatus MMMiscDB::getNextMountPathId(int& value) {
    char name[] = "MPID_Counter";
    MDLock lock("MPID_COUNTER_LOCK");
    value = -1;
    if (!lock.set(kWaitWithoutLimit)) {
        setError(MM_STATUS_LOCK_FAILED, lock.lastError().c_str());
        return -1;
    }
    const MmStatus status = getNextCounterNoLock(name, value);
    lock.unset();
    return status;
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
