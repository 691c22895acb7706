// MMMiscDB: numbers drawn from the named counters of ZTCounter.
#include <climits>

#include "Db/Tbl/ZTCounter.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Locks/MDLock.h"
#include "Platform/Util/LongSplit.h"

namespace {

constexpr unsigned long kWaitWithoutLimit = 4294967295UL;
// Draws tried while other drawers keep a counter outside the range between our draw and our
// restart of it; each round some drawer restarts it, so this is never reached in practice.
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
        const long long drawn = counter.nextCount(&rc, name);
        if (rc != 0) {
            setFailure(MM_STATUS_UPDATE_FAILED, counter, rc);
            return -1;
        }
        if (inRange(drawn)) {
            value = static_cast<int>(drawn);
            return 0;
        }

        // The counter left the range of handed-out numbers: restart it by deleting its row, so
        // that the next draw starts again at 1. The delete names the value this draw left in the
        // row, so a drawer that raced past us is never restarted over (which would hand out a
        // number twice); then the draw is repeated.
        long high = 0;
        long low = 0;
        dLongToLongDB(drawn + 1, &high, &low);
        char where[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "name = '%s' AND next_h = %d AND next_l = %d",
                          name, static_cast<int>(high), static_cast<int>(static_cast<unsigned int>(low)));
        ZTCounter restart(nullptr);
        restart.setWhere(where);
        restart.setIsolationType(4);
        rc = restart.rowDelete();
        setDBError(rc);
        if (rc != 0 && rc != mmdb::db::kNoData) {
            setFailure(MM_STATUS_DELETE_FAILED, restart, rc);
            return -1;
        }
    }
    setError(MM_STATUS_DELETE_FAILED, "The counter could not be restarted: other drawers kept moving it.");
    return -1;
}
