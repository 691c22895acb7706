#pragma once

// Drive usage history: one row of table MMDriveHistory (history database) per counted event of a
// drive (mounts, cleanings, soft and hard errors, backups, restores, data written or read) with
// the amount of that one event, the host through which the drive was used and the UTC time.
//
//   MMDriveHistoryDB history(log);
//   history.updateMounts(driveId, 1);   // the drive counters ignore the answer
//
// The host: for a tape drive the host of its active controller; for the drive of a disk library
// (type 10001) by the mount path of its media: a local path gives the host of the master pool's
// first drive pool, a dynamic SAN path (type 2) the host that has the path's device mounted and
// reserved, another shared path (types 4 to 7) the host of the drive's first reservation. Rows of
// disk drives carry the setting "PelmarKeepMagInfoHourlyOnly" (section "MediaManager"), read at
// most once per 300 seconds per process (again at once when the clock went back).
//
// No operation takes a transaction: look-ups run alone, and each row is inserted by a statement of
// its own, so it stays whatever a caller's open transaction later does. Answers: 0, or -1 with the
// failing look-up's status (261 no drive, 277 no active controller, …), 103 (a host not found or a
// negative amount), 264/288 (insert). A disk drive on a local path whose master pool has no drive
// pool answers -1 with the error state as it was.

#include "HistoryDB/Tbl/MMDriveHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDriveHistoryDB : public MMBaseDB {
public:
    explicit MMDriveHistoryDB(MMDebug& logger);
    ~MMDriveHistoryDB() override;

    // Completes the row in place (host, time stamps, setting), checks and inserts it.
    MmStatus addDriveHistory(MMDriveHistory_t& row);
    // Inserts the row as it is; on success it is copied back.
    MmStatus updateDailyDriveInfo(MMDriveHistory_t& row);
    // DriveId and ClientId above 0 and the ten amounts not negative; else 103.
    MmStatus checkValues(const MMDriveHistory_t& row);

    // One row for one event, every other amount 0.
    MmStatus updateMounts(int driveId, int count);
    MmStatus updateCleans(int driveId, int count);
    MmStatus updateSoftErrors(int driveId, int count);
    MmStatus updateHardErrors(int driveId, int count);
    MmStatus updateBackups(int driveId, int count);
    MmStatus updateRestores(int driveId, int count);
    // An amount of 0 or less over 1 second or more counts as 1; other pairs are stored as given.
    MmStatus updateDataWritten(int driveId, long long amount, int seconds);
    MmStatus updateDataRead(int driveId, long long amount, int seconds);

private:
    // The host through which the drive is used: 0 with host set, or -1 (see the class comment).
    MmStatus findHost(int driveId, MMDriveHistory_t& row, int& host);
    MmStatus addEvent(int driveId, int MMDriveHistory_t::*column, int count);
    MmStatus addData(int driveId, long long MMDriveHistory_t::*amountColumn, long long amount,
                     int MMDriveHistory_t::*secondsColumn, int seconds);
};
