#pragma once

// Bookkeeping of administrative jobs (pruning, reconstruction of disk volumes): the rows of table
// MMAdminJob, one per job, storage-policy copy and mount path, with the job's status, times and
// counters. Adds, reads, updates and removes rows, lists the running jobs of a mount path, and
// ends the rows of reconstruction jobs that the job manager has finished.
//
//   MMDebug log;
//   MMAdminJobDB jobs(log);
//   MMAdminJob_t row;  row.JobId = job; row.CopyId = copy; row.MountPathId = mp; row.Status = 1;
//   jobs.addAdminJob(row, nullptr);                        // row.StartTime: now
//   jobs.updateAdminJobStatus(job, copy, mp, 2, nullptr);  // status and its time, together
//
// Status 1 means running; the clean-up moves finished jobs' rows from 1 to 3; other values
// belong to the callers.

#include "Db/Tbl/MMAdminJob.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMAdminJobDB : public MMBaseDB {
public:
    static constexpr int kStatusRunning = 1;
    static constexpr int kStatusEndedByCleanup = 3;

    explicit MMAdminJobDB(MMDebug& logger);
    ~MMAdminJobDB() override;

    // ---- Adding ----------------------------------------------------------------------------------
    // Stamps StartTime with now and inserts the row; on success the record holds the stored row.
    // -1 with 264 when the job, copy and mount path already have a row, 288 for another failure.
    MmStatus addAdminJob(MMAdminJob_t& row, DBtran* tran);
    MmStatus addAdminJobRow(MMAdminJob_t& row, DBtran* tran);

    // ---- Reading ---------------------------------------------------------------------------------
    // A row of the copy and mount path: 0, or -1 with 261 (database code 100 when none).
    MmStatus getInfo(int copyId, int mountPathId, MMAdminJob_t& row, DBtran* tran);
    MmStatus getList(MMAdminJob_t*& list, int& count, DBtran* tran);
    // Mount path 0: every row in status 1. Otherwise every row (any copy, mount path and status)
    // of each job that has a running row and a reconciliation task on that mount path.
    MmStatus getListOfRunningJobsForMP(int mountPathId, MMAdminJob_t*& list, int& count, DBtran* tran);

    // ---- Changing --------------------------------------------------------------------------------
    // Writes every column of the record over the row with its job, copy and mount path, in a
    // transaction of its own when none is given. -1 with 289 for any failure, no row included.
    MmStatus updateAdminJob(MMAdminJob_t& row, DBtran* tran);
    // Sets Status and stamps StatusUpdateTime in one transaction (its own when none is given);
    // 290 / 254 when that transaction cannot start / commit. No such row: 0, nothing changes.
    MmStatus updateAdminJobStatus(long long jobId, int copyId, int mountPathId, int status, DBtran* tran);
    // Sets one integer column of the row. The column must be an integer column of MMAdminJob
    // (any letter case); another name fails with 103 before anything runs. No such row: 0.
    MmStatus setIntValueForField(long long jobId, int copyId, int mountPathId, const char* column, int value,
                                 DBtran* tran);
    // Deletes the row; a row that does not exist answers 0.
    MmStatus removeAdminJob(long long jobId, int copyId, int mountPathId, DBtran* tran);
    // Moves every row still in status 1 whose job the job manager lists as ended (status 2 or 4)
    // with operation type 63 to status 3, stamping StatusUpdateTime. One statement, no
    // transaction; finding no such row succeeds.
    MmStatus cleanupFailedDiskVolumeReconJobs();

    // ---- Checks ----------------------------------------------------------------------------------
    // Accepts every record.
    MmStatus checkValues(const MMAdminJob_t& row);
    // -1 with 112 (error flag set) when the text is longer than the limit; an empty text passes.
    int checkString(const char* text, int limit);

    // ---- Wrappers of the generic row operations on MMAdminJob ----------------------------------
    MmStatus getRowForQuery(char* where, MMAdminJob_t& row, DBtran* tran);
    // Null WHERE reads every row; null order keeps the order by JobId, CopyId, MountPathId.
    MmStatus GetListForQuery(char* where, char* orderBy, MMAdminJob_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    // Deleting no row answers 0 (the error state then still holds 287 and the layer's text).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    void DeleteList(MMAdminJob_t*& list, const char* file, int line);

private:
    // setIntValueForField with a 64-bit value, for the 64-bit time columns.
    MmStatus setFieldValue(long long jobId, int copyId, int mountPathId, const char* column, long long value,
                           DBtran* tran);
};
