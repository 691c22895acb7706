#pragma once

// Holders of reservations: one row of MMResourceToJob per holding of a reservation (MMResource)
// by a job, numbered by its RCID, with the job's priority and pre-emptability for the holding,
// the bits it still keeps (RsvBitMask) and the time it last gave some up.
//
//   MMResourceToJobDB holders(log);
//   MMResourceToJob_t* list = nullptr; int count = 0;
//   if (holders.getListByJobAndResId(jobId, reservationId, list, count, nullptr) == 0 && count > 0) held();
//   holders.DeleteList(list, __FILE__, __LINE__);
//
// Answers 0, or -1 with the status in the error state (context name "MMResourceDB"). Reads run
// outside the caller's transaction at isolation type 4 (they still see what the calling thread's
// open transaction wrote); writes join it. The MMResourceDB objects this class builds share its
// logger and failure-logging flag. One object serves one caller at a time.

#include <set>

#include "Db/Tbl/MMResourceToJob.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"

// The bits a holder row keeps of its reservation.
enum RsvBitMask : int {
    RSV_BIT_NONE = 0,  // as a release argument: remove the holder row whatever it keeps
    RSV_BIT_DRIVE = 1,  // a drive bit: the drive counts as reserved while a holder keeps 1 or 4
    RSV_BIT_DM = 2,     // the data-mover bit, inherited by every holder that joins
    RSV_BIT_DRIVE2 = 4  // the second drive bit
};

class MMResourceToJobDB : public MMBaseDB {
public:
    explicit MMResourceToJobDB(MMDebug& logger);
    // failureLogging: whether the operations that say so write their failure lines.
    MMResourceToJobDB(MMDebug& logger, bool failureLogging);
    ~MMResourceToJobDB() override;

    bool failureLogging() const { return failureLogging_; }

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // Reads ignore the transaction. The lowest RCID matching; 261 when none matches.
    MmStatus GetRowForQuery(char* where, MMResourceToJob_t& row, int& returnCode, DBtran* tran);
    // A null WHERE lists every row; a null ORDER BY keeps RCID order.
    MmStatus GetListForQuery(char* where, char* orderBy, MMResourceToJob_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success (287 / 289 otherwise).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMResourceToJob_t*& list, const char* file, int line);

    // ---- Holder rows and their numbers -------------------------------------------------------------
    // Inserts the holder row, under a newly drawn RCID when newRcid is true (any RCID in the row
    // is overwritten), else under the row's own. rcid: the row's RCID, or -1 on failure (a failed
    // draw inserts nothing; an RCID in use answers 264).
    MmStatus addResourceToJob(MMResourceToJob_t& row, bool newRcid, int& rcid, DBtran* tran);
    // Draws the next holder number under the named mutex "ZK_RM_DRV_MED_LOCK": 0 with it, or -1
    // with rcid -1 (the reason stays in the counter's own object).
    MmStatus getNextRCID(int& rcid);
    // Every holder of the reservation counts as using it again (ReleaseTime 0); no holder is
    // success.
    MmStatus resetReleaseTime(int reservationId, DBtran* tran);

    // ---- Holder lists (RCID order unless said; null and 0 when none) ------------------------------
    MmStatus getList(MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByResId(int reservationId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getList(int reservationId, long long jobId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    // inUse below 0: whatever InUse holds.
    MmStatus getList(int reservationId, long long jobId, int inUse, MMResourceToJob_t*& list, int& count,
                     DBtran* tran);
    // The job's holder rows of the reservation.
    MmStatus getListByJobAndResId(long long jobId, int reservationId, MMResourceToJob_t*& list, int& count,
                                  DBtran* tran);
    MmStatus getListByJobId(long long jobId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByJobandTokenId(long long jobId, int clientTokenId, MMResourceToJob_t*& list, int& count,
                                    DBtran* tran);
    MmStatus getListByJobAndPrimaryRCID(long long jobId, int primaryRcid, MMResourceToJob_t*& list, int& count,
                                        DBtran* tran);
    MmStatus getListByJobTokenAndPrimaryRCID(long long jobId, int clientTokenId, int primaryRcid,
                                             MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByPrimaryRCID(int primaryRcid, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByJobAndResType(long long jobId, int type, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByJobAndCopy(long long jobId, int copyId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    // Only fully held rows (ReleaseTime 0) of reservations not logically released.
    MmStatus getAllocatedListByJobAndCopy(long long jobId, int copyId, MMResourceToJob_t*& list, int& count,
                                          DBtran* tran);
    MmStatus getListByJobAndMediaGroup(long long jobId, int mediaGroupId, MMResourceToJob_t*& list, int& count,
                                       DBtran* tran);
    // Holders of the job on reservations of the volume and drive pool that interrupted nothing.
    MmStatus getListByJobVolDrvPoolId(long long jobId, int volumeId, int drivePoolId, MMResourceToJob_t*& list,
                                      int& count, DBtran* tran);
    MmStatus getListByHostId(int clientId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolId(int volumeId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByLibraryId(int libraryId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    // By Priority, smallest first.
    MmStatus getNonPreemtableJobList(int reservationId, MMResourceToJob_t*& list, int& count, DBtran* tran);
    MmStatus getListByPriority(int reservationId, MMResourceToJob_t*& list, int& count, DBtran* tran);

    // One holder by RCID (261 when none).
    MmStatus getInfo(int rcid, MMResourceToJob_t& row, DBtran* tran);
    // The job's holder row of that RCID and its reservation, through the procedure
    // MMGetReservationJobInfoByRCId (job ids come back as their low halves, high halves 0). No row
    // or a failed read: 282, with a failure line whatever the flag.
    MmStatus getInfo(long long jobId, int rcid, MMResource_t& reservation, MMResourceToJob_t& holder, DBtran* tran);

    // ---- Holder counts (holder rows, not distinct jobs; 0 with the count, or -1 with 262) ---------
    MmStatus getJobCountByResId(int reservationId, int& count, DBtran* tran);
    MmStatus getJobCountByResTypeAndResId(int reservationId, int type, int& count, DBtran* tran);
    MmStatus getCountByPreemptability(int reservationId, int preEmptable, int& count, DBtran* tran);
    // Holders keeping the DM bit.
    MmStatus getDMMaskSetCountByResId(int reservationId, int& count, DBtran* tran);
    MmStatus getJobCountByDrivePool(int drivePoolId, int& count, DBtran* tran);
    MmStatus getWriteJobCountByMediaId(int mediaId, int& count, DBtran* tran);

    // ---- Per-job settings --------------------------------------------------------------------------
    // Sets the job's holders' PreEmptable and carries it to each reservation they hold once no
    // other holder of it disagrees.
    MmStatus setPremptabilityForJob(long long jobId, int preEmptable, DBtran* tran);
    // Sets the job's holders' Priority and lowers (never raises) the Priority of the pre-emptable
    // reservations they hold.
    MmStatus setPriorityForJob(long long jobId, int priority, DBtran* tran);
    // interruptable: none of the job's reservations is interrupted or interrupting.
    MmStatus isJobInterruptable(long long jobId, bool& interruptable, DBtran* tran);
    // isRead: one of the first count rows is a read holding. Always 0.
    MmStatus isResTypeRead(const MMResourceToJob_t* rows, int count, bool& isRead, DBtran* tran);
    // Adds the job of every holder of a reservation on the data-mover host to jobs.
    MmStatus getListOfJobsUsingMA(int clientId, std::set<long long>& jobs, DBtran* tran);

    // ---- Single-column setters (no row matched is success; 289 otherwise) -------------------------
    MmStatus setDestMedGrpId(int rcid, int mediaGroupId, DBtran* tran);
    // Moves the holder row to another reservation.
    MmStatus setReservationIdByRCID(int rcid, int reservationId, DBtran* tran);

private:
    template <class... Args>
    MmStatus listWhere(MMResourceToJob_t*& list, int& count, const char* order, int line, const char* format,
                       Args... args);
    template <class... Args>
    MmStatus countWhere(int& count, int line, const char* format, Args... args);
    MmStatus countText(char* where, int& count);

    bool failureLogging_ = true;
};

template <class... Args>
MmStatus MMResourceToJobDB::listWhere(MMResourceToJob_t*& list, int& count, const char* order, int line,
                                      const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, format, args...);
    char orderText[64] = {};
    if (order != nullptr) MMCallMMDBsprintf(__FILE__, line, orderText, sizeof orderText - 1, "%s", order);
    return GetListForQuery(where, order != nullptr ? orderText : nullptr, list, count, nullptr, __FILE__, line);
}

template <class... Args>
MmStatus MMResourceToJobDB::countWhere(int& count, int line, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, format, args...);
    return countText(where, count);
}
