#pragma once

// The state history of media and volumes: one row of table MMMediaStateHistory per change of a
// media's flags (VolumeId 0) or of one of its volumes' flags, with the new states, the reason,
// the barcode, the library last written and the time of the change (UTC, whole seconds).
//
//   MMMediaStateHistoryDB history(log);
//   MMMediaStateHistory_t row;
//   history.setValues(row, mediaId, 0, MEDIA_FLAG_BAD, 0, reason, barCode, uniqueId, library);
//   history.updateState(row);              // written only when the state differs from the newest
//
// A row is written only when its (MediaState, VolumeState) differs from the newest row of the
// same (MediaId, VolumeId); of rows stamped in the same second the one written last is the
// newest. The check and the insert run under the named lock "ZK_STATE_HISTORY_LOCK" (at most
// 30,000 ms; a wait that runs out is logged and the write goes on), inside a transaction of
// their own opened before the lock, so the row survives a rollback of the caller's transaction.
// Answers 0, or -1 with the status in the error state. One object serves one thread at a time.

#include "Db/Tbl/MMMediaStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMediaStateHistoryDB : public MMBaseDB {
public:
    explicit MMMediaStateHistoryDB(MMDebug& logger);
    ~MMMediaStateHistoryDB() override;

    // Stamps the row with the current UTC time (replacing the caller's), validates it (112, 103)
    // and writes it unless the newest row of its key has the same states.
    MmStatus addMediaStateHistory(MMMediaStateHistory_t& row);
    // The writers' entry: addMediaStateHistory.
    MmStatus updateState(MMMediaStateHistory_t& row);
    // Clears the row and fills it; 112 when the barcode is over 256 or the unique id over 300
    // characters (a null text stays empty). No database access.
    MmStatus setValues(MMMediaStateHistory_t& row, int mediaId, int volumeId, int mediaState, int volumeState,
                       int reason, const char* barCode, const char* uniqueId, int lastWriteLibrary);
    // In order: 112 unique id over 300, barcode over 256; 103 negative media, volume or library,
    // a media row (MediaId not 0) with MediaState 0 or below, a volume row with a negative
    // VolumeState, a negative reason.
    MmStatus checkValues(const MMMediaStateHistory_t& row);
    // Whether the newest row of the row's key has its MediaState and VolumeState. That row alone
    // is read, however long the history: 283 or 259 when it cannot be.
    MmStatus isRowPresent(const MMMediaStateHistory_t& row, bool& present);
    // Inserts the row unless present (no transaction of its own).
    MmStatus updateDailyMediaInfo(MMMediaStateHistory_t& row, bool present);
    // The WHERE text that selects exactly this row (at most size - 1 characters).
    void setWhereQuery(char* buffer, int size, const MMMediaStateHistory_t& row);

    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaStateHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMMediaStateHistory_t*& list, const char* file, int line);

private:
    MmStatus updateDailyMediaInfo(MMMediaStateHistory_t& row, bool present, DBtran* tran);
};
