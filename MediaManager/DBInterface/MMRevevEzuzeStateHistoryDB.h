#pragma once

// The state history of the data movers: one MMMAStateHistory row per change of a data mover's
// state, with the time of the change (UTC, whole seconds) and the offline reason. A row is written
// only when the state differs from the data mover's newest row.
//
//   MMRevevEzuzeStateHistoryDB history(log);
//   MMMAStateHistory_t row;
//   history.setValues(row, clientId, 0, HOST_OFFLINE_REASON_NOT_REACHABLE);
//   history.updateState(row);
//
// Recording takes no caller's transaction: the check and the insert run in a short write
// transaction of their own under the named lock "ZK_STATE_HISTORY_LOCK" (at most 30,000 ms; when
// the lock cannot be had in time that is logged and the check and insert go on, since a repeated
// state row is harmless and a lost change is not). The write transaction is begun before the lock
// is taken, so two writers never wait on each other. One object serves one caller at a time.

#include "Db/Tbl/MMMAStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

class MMRevevEzuzeStateHistoryDB : public MMBaseDB {
public:
    explicit MMRevevEzuzeStateHistoryDB(MMDebug& logger);
    ~MMRevevEzuzeStateHistoryDB() override;

    // Both record a change: StateChangeTime becomes now (also when nothing is written); a row is
    // inserted when the state changed. 103 for bad values (no lock, nothing read or written).
    MmStatus updateState(MMMAStateHistory_t& row);
    MmStatus addRevevEzuzeStateHistory(MMMAStateHistory_t& row);

    // Clears the record (time included) and sets the three values; always 0.
    MmStatus setValues(MMMAStateHistory_t& row, int clientId, int state, HostOfflineReasons reason);
    // ClientId above 0, State and Reason 0 or more; otherwise 103.
    MmStatus checkValues(const MMMAStateHistory_t& row);
    // present: the data mover's newest row has the record's state (the last inserted of its
    // newest second). That row alone is read: 283 or 259 when it cannot be.
    MmStatus isRowPresent(const MMMAStateHistory_t& row, bool& present);
    // Inserts the record unless present (outside any caller's transaction).
    MmStatus updateDailyRevevEzuzeInfo(MMMAStateHistory_t& row, bool present);

    MmStatus GetListForQuery(char* where, char* orderBy, MMMAStateHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMMAStateHistory_t*& list, const char* file, int line);
    // "ClientId = %d AND State = %d AND StateChangeTime = '%d/%d/%d  %d:%d:%d.%d'" of the record.
    void setWhereQuery(char* buffer, int length, const MMMAStateHistory_t& row);

private:
    MmStatus recordUnderLock(MMMAStateHistory_t& row);
    DBtran* tran_ = nullptr;  // the own write transaction while a change is recorded
};

namespace mmdb::statehistory {

// Test seam: the wait for the state-history lock of this class, in milliseconds (30,000 unless
// changed); answers the previous wait.
unsigned long setHostLockWaitMs(unsigned long waitMs);

}  // namespace mmdb::statehistory
