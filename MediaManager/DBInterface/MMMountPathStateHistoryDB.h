#pragma once

// The state history of disk mount paths: each change of a mount path's state is recorded as two
// rows of MMMountPathStateHistory, one under the client of the host that actively controls the
// mount path's library and one under client 0.
//
//   MMMountPathStateHistoryDB history(log);
//   MMMountPathStateHistory_t row;
//   history.setValues(row, mountPathId, state, reason);
//   if (history.updateState(row) != 0) report(history.getErrorCode());
//
// A row is written only when its State differs from the newest stored row of the same media,
// client and mount path (Reason and time are not compared). No lock and no transaction: each
// read and insert is a statement of its own at isolation type 4, so two writers at the same
// moment may both write.

#include "Db/Tbl/MMMountPathStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

class MMMountPathStateHistoryDB : public MMBaseDB {
public:
    explicit MMMountPathStateHistoryDB(MMDebug& logger);
    ~MMMountPathStateHistoryDB() override;

    // Clears the row (MediaId and ClientId 0, time cleared) and sets mount path, state, reason.
    MmStatus setValues(MMMountPathStateHistory_t& row, int mountPathId, int state, MountPathOfflineReason reason);

    // Records the row's state: the mount path's media and its library's active host are read
    // (their failure is copied, 261), then a row for that host and one for client 0 are added,
    // each stamped now (UTC, whole seconds). The second row is attempted also when the first was
    // a repeat; a failure of the first skips it. The row ends with client 0 and the second time.
    MmStatus updateState(MMMountPathStateHistory_t& row);

    // checkValues, isRowPresent, updateDailyMountPathInfo: 103 for an invalid row, 283 or 259 when
    // the newest row cannot be read, 264 or 288 when the insert fails.
    MmStatus addMountPathStateHistory(MMMountPathStateHistory_t& row);
    // MediaId and MountPathId above 0; ClientId, State and Reason not negative; else 103.
    MmStatus checkValues(const MMMountPathStateHistory_t& row);
    // Whether the newest row of the media, client and mount path (latest StateChangeTime, and
    // among rows of one time stamp the last inserted) has the row's state.
    MmStatus isRowPresent(const MMMountPathStateHistory_t& row, bool& present);
    // Inserts the row unless present; the stored row is copied back.
    MmStatus updateDailyMountPathInfo(MMMountPathStateHistory_t& row, bool present);
    // A WHERE text that matches the row exactly, its time as 'Y/M/D  h:m:s.f' (no zero padding).
    void setWhereQuery(char* buffer, int size, const MMMountPathStateHistory_t& row);

    MmStatus GetListForQuery(char* where, char* orderBy, MMMountPathStateHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMMountPathStateHistory_t*& list, const char* file, int line);
};
