#pragma once

// Library usage history: every report of errors, media used or freed, data written or read,
// backups, restores or capacity freed adds one row to MMLibraryHistory for the library, stamped
// with the report's time (UTC, to the second). Rows are only added; nothing here reads them.
//
//   MMLibraryHistoryDB history(log);
//   history.updateDataWritten(libraryId, megabytes, tran);
//
// Each update sets its one amount and leaves the other counters 0. Answers 0, or -1 with 103
// (library id 0 or less, a negative amount; nothing written), 264 or 288 (insert). With a
// transaction the row is written in it; without one it stands alone and survives a rollback of
// any transaction the thread holds open.

#include "Db/Tbl/MMLibraryHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryHistoryDB : public MMBaseDB {
public:
    explicit MMLibraryHistoryDB(MMDebug& logger);
    ~MMLibraryHistoryDB() override;

    MmStatus updateSoftErrors(int libraryId, int count, DBtran* tran);
    MmStatus updateHardErrors(int libraryId, int count, DBtran* tran);
    MmStatus updateMediaUsed(int libraryId, int count, DBtran* tran);
    MmStatus updateMediaFreed(int libraryId, int count, DBtran* tran);
    MmStatus updateDataWritten(int libraryId, long long amount, DBtran* tran);
    MmStatus updateDataRead(int libraryId, long long amount, DBtran* tran);
    MmStatus updateBackups(int libraryId, int count, DBtran* tran);
    MmStatus updateRestores(int libraryId, int count, DBtran* tran);
    MmStatus updateCapacityFreedMB(int libraryId, long long amount, DBtran* tran);

    // Stamps TimeStart and Modified with now (whatever the caller put there), checks and
    // inserts the caller's row; HistoryType and Version as the caller set them.
    MmStatus addLibraryHistory(MMLibraryHistory_t& row, DBtran* tran);
    // LibraryId above 0 and every counter 0 or more: 0, or -1 with 103.
    MmStatus checkValues(const MMLibraryHistory_t& row);
    // The insert alone.
    MmStatus updateDailyLibraryInfo(MMLibraryHistory_t& row, DBtran* tran);

private:
    template <class Amount>
    MmStatus report(int libraryId, Amount MMLibraryHistory_t::*column, Amount amount, DBtran* tran);
};
