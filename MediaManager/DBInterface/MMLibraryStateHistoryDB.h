#pragma once

// Library state history: one row of MMLibraryStateHistory per change of a library's state, per
// host through which the library was seen. A report is written only when its state differs from
// the newest row of the same library and host, checked and written under the named lock
// "ZK_STATE_HISTORY_LOCK" (see MMStateHistory.h), so a change reported by several processes at
// once is recorded once. Rows are only added.
//
//   MMLibraryStateHistoryDB history(log);
//   MMLibraryStateHistory_t row;
//   history.setValues(row, libraryId, state, reason);
//   history.updateStateForLibraryController(controller, row);
//
// No operation takes a transaction: the check and the insert run in a short transaction of
// their own, which a caller's later rollback does not undo. Answers 0 (written, or the state is
// unchanged), or -1 with 103 (library id 0 or less, a negative host, state or reason; nothing
// locked, read or written), 290 when the write cannot begin (1012 after the busy time-out,
// see MMStateHistory.h), the read's 283 or 259, the insert's 264 or 288.

#include "Db/Tbl/MMLibraryController.h"
#include "Db/Tbl/MMLibraryStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryStateHistoryDB : public MMBaseDB {
public:
    explicit MMLibraryStateHistoryDB(MMDebug& logger);
    ~MMLibraryStateHistoryDB() override;

    // Host 0, time now (UTC, to the second), then addLibraryStateHistory.
    MmStatus updateState(MMLibraryStateHistory_t& row);
    // The host of the controller (its data-mover host; the host read's status, 261, when it has
    // none, and nothing written), time now, then addLibraryStateHistory.
    MmStatus updateStateForLibraryController(MMLibraryController_t& controller, MMLibraryStateHistory_t& row);
    // The row as the caller filled it, time stamp included.
    MmStatus addLibraryStateHistory(MMLibraryStateHistory_t& row);

    // Clears the record, then sets library, state and reason (host 0, no time). Always 0.
    MmStatus setValues(MMLibraryStateHistory_t& row, int libraryId, int state, int reason);
    // The WHERE text of exactly this row (library, host, state and time stamp) into buffer.
    void setWhereQuery(char* buffer, int size, const MMLibraryStateHistory_t& row);
    MmStatus checkValues(const MMLibraryStateHistory_t& row);
    // Whether the newest row of the row's library and host has the row's state (no lock).
    MmStatus isRowPresent(const MMLibraryStateHistory_t& row, bool& present);
    // Inserts the row unless present (no lock).
    MmStatus updateDailyLibraryInfo(MMLibraryStateHistory_t& row, bool present);

    // The WHERE text is trusted SQL.
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryStateHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMLibraryStateHistory_t*& list, const char* file, int line);

private:
    void stampNow(MMLibraryStateHistory_t& row);
    void pairWhere(char (&where)[4096], const MMLibraryStateHistory_t& row);
};
