#pragma once

// History of media and drive errors: the rows of table MMErrorTracker, one per error seen, with
// the media, side, drive, library and host involved, the time and the error code. Adds rows
// (stamping the time, or keeping the caller's), lists them by drive, media, host or code, and
// prunes old history.
//
//   MMDebug log;
//   MMErrorTrackerDB errors(log);
//   MMErrorTracker_t row;  row.DriveId = drive; row.MediaId = media; row.ErrorCode = code;
//   errors.add(row, nullptr);                 // ErrorTime: now, UTC; row.ErrorTrackerId: the new id
//   errors.prune(pruneDays, nullptr);         // days from MMConfigsDB::getErrorTrackerPrunDays
//
// Lists come back in ascending ErrorTrackerId, as arrays freed with DeleteList (null and 0 when
// none match). No operation opens a transaction of its own.

#include "Db/Tbl/MMErrorTracker.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMErrorTrackerDB : public MMBaseDB {
public:
    explicit MMErrorTrackerDB(MMDebug& logger);
    ~MMErrorTrackerDB() override;

    // ---- Adding: 0 with the stored row (its new ErrorTrackerId) in the record; -1 with 264 or 288
    // Sets ErrorTime to the current UTC time (milliseconds 0), then inserts.
    MmStatus add(MMErrorTracker_t& row, DBtran* tran);
    // Inserts the record as it is, ErrorTime included.
    MmStatus addMMS2ErrorTracker(MMErrorTracker_t& row, DBtran* tran);
    // Accepts every record.
    MmStatus checkValues(const MMErrorTracker_t& row);

    // ---- Lists ---------------------------------------------------------------------------------
    MmStatus getList(MMErrorTracker_t*& list, int& count, DBtran* tran);
    MmStatus getListForDrvAndMedia(int driveId, int mediaId, MMErrorTracker_t*& list, int& count, DBtran* tran);
    // The host is compared with ClientId (a 32-bit column).
    MmStatus getListForDrvAndHost(int driveId, unsigned long hostId, MMErrorTracker_t*& list, int& count,
                                  DBtran* tran);
    MmStatus getListForDrvAndError(int driveId, int errorCode, MMErrorTracker_t*& list, int& count, DBtran* tran);
    MmStatus getListForMediaAndHost(int mediaId, unsigned long hostId, MMErrorTracker_t*& list, int& count,
                                    DBtran* tran);
    MmStatus getListForMediaAndError(int mediaId, int errorCode, MMErrorTracker_t*& list, int& count, DBtran* tran);

    // Removes the rows whose ErrorTime is more than `days` days before now (UTC). 0 also when
    // nothing was old enough; -1 with 103 for a negative number of days, 287 when the delete fails.
    MmStatus prune(int days, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMErrorTracker; rc is the database code -----
    MmStatus GetRowForQuery(char* where, MMErrorTracker_t& row, int& rc, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMErrorTracker_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
    // Deleting no row answers 0.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    void DeleteList(MMErrorTracker_t*& list, const char* file, int line);
};
