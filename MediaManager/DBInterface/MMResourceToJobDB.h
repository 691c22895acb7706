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

    // ---- Reserving ------------------------------------------------------------------------------
    // A new reservation (filled by the caller but for ReservationId; it takes the holder's priority
    // and pre-emptability and ReservationTime now) and its first holder row. givenRcid: insert
    // the holder under its own RCID (264 when in use) instead of a drawn one. On success the
    // holder holds the stored row; rcid -1 when the holder insert failed.
    MmStatus reserveForJob(MMResource_t& reservation, MMResourceToJob_t& holder, bool givenRcid, bool& copyManager,
                           int& reservationId, int& rcid, DBtran* tran);
    // Joins the existing reservation of that number (261 when there is none).
    MmStatus reserveForJob(const int& reservationId, MMResourceToJob_t& holder, bool givenRcid, int& rcid,
                           DBtran* tran);
    MmStatus reserveForJob(MMResource_t& reservation, MMResourceToJob_t& holder, bool givenRcid, int& rcid,
                           DBtran* tran);
    // Joins the reservation: it takes the smaller priority number and becomes not pre-emptable
    // with a holder that is not; the holder inherits the DM bit; then the holder row is inserted.
    MmStatus setPreemptAndAddResToJob(MMResource_t& reservation, MMResourceToJob_t& holder, bool givenRcid,
                                      int& rcid, DBtran* tran);
    // Adds the DM bit to the holder when a holder of its reservation keeps it.
    MmStatus updateMaskForMXJobs(MMResourceToJob_t& holder, DBtran* tran);
    // Sets the client token on the holder of the RCID (above 0), else on the job's holders of the
    // stream, else of the media group. Nothing named (no RCID, and no job or neither selector):
    // no update, -1 with 289 and database code 100.
    MmStatus setClientToken(int rcid, long long jobId, int streamId, int mediaGroupId, int clientTokenId,
                            DBtran* tran);
    // inUse 0 marks the holders out of use and stamps ReleaseTime now. copyId 0 or below: all of
    // the job's holders.
    MmStatus setStreamInUse(long long jobId, int copyId, int streamId, int inUse, DBtran* tran);
    MmStatus setStreamInUse(int rcid, int inUse, DBtran* tran);

    // ---- Releasing one holding ------------------------------------------------------------------
    // Releases bits of the holder row of the RCID for the job: bit 1 of a shared reservation
    // removes the row; a drive bit the row lacks stands in for the other; bits it keeps neither
    // of change nothing (0). Remaining bits are written with ReleaseTime now; none left (or bits 0)
    // deletes the row. A row left with the DM bit alone (bits not 4) raises event 0x200000d4.
    // An RCID of 0 or less: -1 with no status.
    MmStatus releaseResToJob(int rcid, const MMResource_t& reservation, long long jobId, RsvBitMask bits,
                             DBtran* tran);
    // Releases the job's holder of the RCID (all of its holders of the reservation when rcid <= 0),
    // then releases the reservation when no holder is left, or settles its priority,
    // pre-emptability and stream from the holders left.
    MmStatus release(const MMResource_t& reservation, long long jobId, int rcid, bool logical, bool copyManager,
                     RsvBitMask bits, DBtran* tran);
    MmStatus release(int reservationId, long long jobId, bool logical, bool copyManager, RsvBitMask bits,
                     DBtran* tran);
    MmStatus releaseByRCID(int rcid, long long jobId, bool copyManager, RsvBitMask bits, bool logical, DBtran* tran);

    // ---- Release entry points ----------------------------------------------------------------------
    // The Released reservations the job interrupted, then every holder row of the job (of the token).
    MmStatus release(long long jobId, bool logical, bool copyManager, RsvBitMask bits, DBtran* tran);
    MmStatus releaseByTokenId(long long jobId, int clientTokenId, bool logical, bool copyManager, RsvBitMask bits,
                              DBtran* tran);
    // The job's reservations of the volume and drive; a negative id means any. Job 0 or less: 103.
    // A 0 with the other not negative runs nothing: -1.
    MmStatus release(int volumeId, int driveId, long long jobId, bool copyManager, RsvBitMask bits, DBtran* tran);
    // The job's reservations of the volume (drive): only the volume (drive) is taken out of one
    // that also holds a drive (volume); interrupting reservations are passed over.
    MmStatus releaseByVolId(long long jobId, int volumeId, bool copyManager, RsvBitMask bits, DBtran* tran);
    MmStatus releaseByDriveId(long long jobId, int driveId, bool copyManager, RsvBitMask bits, DBtran* tran);
    MmStatus releaseVolByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits, DBtran* tran);
    MmStatus releaseDriveByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits, DBtran* tran);
    // Every holder of the reservation, each distinct job once, then the DM bits; where several hold
    // it and the job reads it more than once, only the job's first read holding.
    MmStatus releaseByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits, DBtran* tran);
    // The job's interrupted reservations of the volume or drive (ids above 0): Released ones are
    // released, the others handed back (interrupt mark cleared).
    MmStatus releaseInterruptedRes(long long jobId, int volumeId, int driveId, bool copyManager, DBtran* tran);
    // Adds the bits to every holder row of the reservation (each its own mask), ReleaseTime 0. A
    // resulting mask of 0: -1 with no status.
    MmStatus setReserveBitMask(int reservationId, long long jobId, RsvBitMask bits, DBtran* tran);
    // Bits 2 only: the jobs whose holder rows keep bit 1 give up the DM bit.
    MmStatus resetDMMaskOnAllJobs(int reservationId, RsvBitMask bits, bool copyManager, DBtran* tran);

    // ---- Sweeps -------------------------------------------------------------------------------------
    // Releases holdings whose ReleaseTime is older than the time-out (seconds) while they keep bit
    // 2 or 4, and holdings of jobs gone from JMJobInfo (bit 1, or bit 2 or 4 on a drive neither
    // occupied nor mounted); then the dangling reservations. One transaction (its own when none is
    // given). list: the rows found, as read; the caller frees it, also after a failure.
    MmStatus releaseAllTimedOut(long timeout, MMResourceToJob_t*& list, int& count, DBtran* tran);
    // Releases the cached write holdings of the application (above 0) or else the storage policy,
    // and the read holdings of ended jobs; then the dangling reservations. One transaction.
    MmStatus releaseAllCachedResources(int applicationId, int storagePolicyId, DBtran* tran);
    // Deletes every holder row.
    MmStatus releaseAllStreams(DBtran* tran);

private:
    void raiseDmAloneEvent(int reservationId, long long jobId);
    MmStatus settleReservation(int reservationId, DBtran* tran);
    MmStatus markInUse(char* where, int inUse, DBtran* tran);
    MmStatus releaseJobHolders(long long jobId, const int* clientTokenId, bool logical, bool copyManager,
                               RsvBitMask bits, DBtran* tran);
    MmStatus releaseOneResource(long long jobId, int id, bool volume, bool copyManager, RsvBitMask bits,
                                DBtran* tran);
    // Releases the volume (volumeHalf) or the drive of a reservation that holds the other too, or
    // the whole reservation through releaseByResId when it holds only that one.
    MmStatus releaseHalfByResId(int reservationId, bool volumeHalf, long long jobId, bool copyManager,
                                RsvBitMask bits, DBtran* tran);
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
