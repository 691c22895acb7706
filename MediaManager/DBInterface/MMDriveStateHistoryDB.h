#pragma once

// Drive state history: one row of table MMDriveStateHistory per change of a drive's state, as
// seen from one host (ClientId) or for every host (ClientId 0), with the reason and the UTC time.
// A row is written only when its state differs from the newest stored row of the same drive and
// host (the latest StateChangeTime; among rows of one second, the last inserted), so reporting a
// state again changes nothing. Check and insert run under the named lock
// "ZK_STATE_HISTORY_LOCK", taken after the database's write lock (lock order: database first,
// then the named lock); when the lock is not had within 30,000 ms the time-out is logged and the
// write goes on, since a repeated state row is harmless and a lost state change is not.
//
//   MMDriveStateHistoryDB history(log);
//   history.updateStateForAllDriveControllers(driveId, 1, DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED);
//
// No operation but GetListForQuery takes a caller's transaction; the rows are written whatever
// the caller later rolls back. Answers: 0, or -1 with 103 (a negative drive, host, state or
// reason), the host look-up's status, 290 (the write could not begin: 1012 when another
// reporter's transaction held it past the busy time-out; see MMStateHistory.h), 283/259 (the
// newest-row read) or 264/288 (insert).

#include "Db/Tbl/MMDriveStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

struct MMDriveController_t;

class MMDriveStateHistoryDB : public MMBaseDB {
public:
    explicit MMDriveStateHistoryDB(MMDebug& logger);
    ~MMDriveStateHistoryDB() override;

    // The caller fills DriveId, State and Reason (setValues); these set ClientId to the host's
    // client row id (the controller's host, or the given one), stamp the time and add the row.
    // A host without a client row answers -1 with the look-up's status and writes nothing.
    MmStatus updateStateForDriveController(MMDriveController_t& controller, MMDriveStateHistory_t& row);
    MmStatus updateStateForHost(int hostId, MMDriveStateHistory_t& row);
    // For every host of the drive (ClientId 0).
    MmStatus updateStateForAllDriveControllers(int driveId, int state, int reason);
    MmStatus updateState(MMDriveStateHistory_t& row);
    // Clears the row and sets drive, state and reason; always 0.
    MmStatus setValues(MMDriveStateHistory_t& row, int driveId, int state, DriveOfflineReasons reason);

    // Checks the row and, under the named lock, inserts it unless its state repeats the newest row.
    MmStatus addDriveStateHistory(MMDriveStateHistory_t& row);
    // present: the newest stored row of the row's drive and host has the row's state. That row
    // alone is read, however long the history.
    MmStatus isRowPresent(const MMDriveStateHistory_t& row, bool& present);
    // present: 0 and nothing written; otherwise inserts the row (copied back on success).
    MmStatus updateDailyDriveInfo(MMDriveStateHistory_t& row, bool present);
    // 0 when drive, host, state and reason are all 0 or more; else 103.
    MmStatus checkValues(const MMDriveStateHistory_t& row);
    // The WHERE text of exactly this row (drive, host, state and time) into the buffer.
    void setWhereQuery(char* buffer, int size, const MMDriveStateHistory_t& row);

    MmStatus GetListForQuery(char* where, char* orderBy, MMDriveStateHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMDriveStateHistory_t*& list, const char* file, int line);

private:
    MmStatus newestStateMatches(const MMDriveStateHistory_t& row, bool& present, DBtran* tran);
    MmStatus insertUnlessPresent(MMDriveStateHistory_t& row, bool present, DBtran* tran);
};
