#pragma once

// Reservations: rows of MMResource, one per resource a job holds (a copy's stream, a volume and
// its media, a drive with its pools, a media group, the data-mover host), with its priority,
// pre-emption and release state. The jobs holding a reservation are the holder rows of
// MMResourceToJob (MMResourceToJobDB).
//
//   MMResourceDB reservations(log);
//   bool held = false;
//   if (reservations.isVolumeReserved(volumeId, held, nullptr) == 0 && held) { /* leave it */ }
//
// Answers 0, or -1 with the status in the error state (context name "MMResourceDB"). Reads run
// outside the caller's transaction at isolation type 4 (they still see what the calling thread's
// open transaction wrote); writes join the caller's transaction. The failure-logging flag decides
// whether the adding, releasing and counter operations write their failure lines. Lists are freed
// with DeleteList. One object serves one caller at a time.

#include <functional>

#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Util/LongSplit.h"

enum MountPathType : int;

// ReservationType of a reservation and of a holder row.
enum ReservationType : int { RESERVATION_TYPE_READ = 1, RESERVATION_TYPE_WRITE = 2 };

// A 64-bit job id as its two 32-bit columns hold it: the signed high half, and the low 32 bits as
// the signed value of the column (a low half of 2^31 or more is stored negative).
struct MMJobHalves {
    explicit MMJobHalves(long long jobId) {
        long h = 0;
        long l = 0;
        dLongToLongDB(jobId, &h, &l);
        high = static_cast<int>(h);
        low = static_cast<int>(l);
    }
    // The job id the two stored halves stand for.
    static long long join(int high, int low) {
        long long jobId = 0;
        longToDlongDB(&jobId, high, low);
        return jobId;
    }
    int high = 0;
    int low = 0;
};

class MMResourceDB : public MMBaseDB {
public:
    explicit MMResourceDB(MMDebug& logger);
    // failureLogging: whether the operations that say so write their failure lines.
    MMResourceDB(MMDebug& logger, bool failureLogging);
    ~MMResourceDB() override;

    bool failureLogging() const { return failureLogging_; }

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // The lowest-numbered matching reservation; 261 when none matches or the read fails.
    // returnCode receives the table layer's code. The transaction is not used.
    MmStatus GetRowForQuery(char* where, MMResource_t& row, int& returnCode, DBtran* tran);
    // A null ORDER BY keeps ReservationId order. The transaction is not used.
    MmStatus GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Deleting no row is success (287 otherwise).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    // No row matched is success (289 otherwise).
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMResource_t*& list, const char* file, int line);

    // Checks nothing: 0.
    MmStatus checkValues(const MMResource_t& row);
    // Inserts the row; the database numbers it and the stored row is copied back. 264 for a
    // duplicate key, 288 otherwise.
    MmStatus addResourceToDB(MMResource_t& row, DBtran* tran);

    // ---- Interrupt counts (0 with the count, or -1 with 262) ---------------------------------------
    // The lowest-numbered reservation held by the job that interrupted the given one (261 when none).
    MmStatus getResInfoForInterruptingJob(int reservationId, MMResource_t& row, int& returnCode, DBtran* tran);
    // Reservations the job holds with which it interrupted others (of one type).
    MmStatus getResCountByIntrJob(long high, long low, int& count, DBtran* tran);
    MmStatus getResCountByIntrJob(long high, long low, ReservationType type, int& count, DBtran* tran);
    // Reservations of the type the job interrupted that interrupt nothing themselves.
    MmStatus getInterruptedCountByJob(long high, long low, ReservationType type, int& count, DBtran* tran);
    // Reservations the job interrupted that are not yet Released.
    MmStatus getInterruptedNotReleasedByJob(long high, long low, int& count, DBtran* tran);

    // ---- Look-ups (lists in ReservationId order; null and 0 when none) -----------------------------
    MmStatus getList(MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getList(int volumeId, int driveId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByJobId(long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    // Only reservations the job holds through a holder row still fully held (ReleaseTime 0).
    MmStatus getListByJobIdIfActive(long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    // The copy lists leave out interrupted and interrupting reservations (by job: interrupted ones).
    MmStatus getListByCopyId(int copyId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyAndStream(int copyId, int streamId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyAndDrivePool(int copyId, int drivePoolId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyAndJob(int copyId, long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolumeId(long long jobId, int volumeId, MMResource_t*& list, int& count, DBtran* tran);
    // The drive's reservations, interrupted ones included.
    MmStatus getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByDriveId(long long jobId, int driveId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolAndDrive(int volumeId, int driveId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolAndDrive(long long jobId, int volumeId, int driveId, MMResource_t*& list, int& count,
                                  DBtran* tran);
    MmStatus getListByHostId(int clientId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByMasterPool(int masterPoolId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByDrivePool(int drivePoolId, MMResource_t*& list, int& count, DBtran* tran);
    // The job's reservations of the volume that have interrupted nothing / all of them.
    MmStatus getListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getAllListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolAndDrivePool(long long jobId, int volumeId, int drivePoolId, MMResource_t*& list,
                                      int& count, DBtran* tran);
    // Held by the first job and not by the second.
    MmStatus getListResByOneNotByAnother(long long firstJobId, long long secondJobId, MMResource_t*& list,
                                         int& count, DBtran* tran);
    // Reservations of the media that interrupted nothing (all / write ones).
    MmStatus getListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getWriteListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran* tran);
    // The reservations of the media holding the side that interrupted nothing.
    MmStatus getListByMediaSideId(int mediaSideId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByPrimaryRCID(int primaryRcid, long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByArchGroup(long long jobId, int archGroupId, MMResource_t*& list, int& count, DBtran* tran);
    // Reservations on the drive pools of the copy's failover-enabled data paths (MMDataPath Flag & 4).
    MmStatus getListByFailoverEnabledCopy(int copyId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByFailoverEnabledCopyAndClient(int copyId, int clientId, MMResource_t*& list, int& count,
                                                   DBtran* tran);
    // The last integer is not used.
    MmStatus getListByFailoverEnabledCopyForSC(int copyId, int componentNameId, int dataType, int unused,
                                               MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByFailoverEnabledCopyAndClientForSC(int copyId, int clientId, int componentNameId, int dataType,
                                                        int unused, MMResource_t*& list, int& count, DBtran* tran);

    // One reservation (261 when none matches).
    MmStatus getInfo(int reservationId, MMResource_t& row, DBtran* tran);
    MmStatus getInfoByRCID(int rcid, MMResource_t& row, int& returnCode, DBtran* tran);
    // The media group's lowest-numbered stream reservation.
    MmStatus getInfoByMGId(int mediaGroupId, MMResource_t& row, DBtran* tran);
    // The one reservation of the volume on the drive that no job interrupted: 282 when none, 294
    // when several; the row is untouched then.
    MmStatus getNonInterruptedInfo(int volumeId, int driveId, MMResource_t& row, DBtran* tran);

    // ---- Counts (0 with the count, or -1 with 262) --------------------------------------------------
    // Reservations the job holds that are neither interrupted nor interrupting.
    MmStatus getNoOfClaimedResources(long long jobId, int& count, DBtran* tran);
    // All reservations of the master pool, interrupting ones included.
    MmStatus getNumRsvsByMasterPool(int masterPoolId, int& count, DBtran* tran);
    // Those that interrupted nothing (all / write ones).
    MmStatus getResCountByMasterPool(int masterPoolId, int& count, DBtran* tran);
    MmStatus getWriteResCountByMasterPool(int masterPoolId, int& count, DBtran* tran);
    MmStatus getResCountByDrivePool(int drivePoolId, int& count, DBtran* tran);
    MmStatus getWriteResCountByDrivePool(int drivePoolId, int& count, DBtran* tran);

    // ---- Presence checks (held: at least one reservation matches) ------------------------------
    // A failed count answers -1 with 262 and held false, except where said.
    // The drive counts as reserved while a holder keeps drive bit 1 or 4.
    MmStatus isDriveReserved(int driveId, bool& held, DBtran* tran);
    // The same, counting only holders of jobs in JMJobInfo; held true when the count fails.
    MmStatus isDriveReservedForRunningJob(int driveId, bool& held, DBtran* tran);
    MmStatus isLibraryReserved(int libraryId, bool& held, DBtran* tran);
    MmStatus isMediaGroupReserved(int mediaGroupId, bool& held, DBtran* tran);
    MmStatus isCopyReserved(int copyId, bool& held, DBtran* tran);
    MmStatus isMediaReserved(int mediaId, bool& held, DBtran* tran);
    MmStatus isDrivePoolReserved(int drivePoolId, bool& held, DBtran* tran);
    MmStatus isMasterPoolReserved(int masterPoolId, bool& held, DBtran* tran);
    // A volume of the deduplication store is reserved.
    MmStatus isStoreReserved(int storeId, bool& held, DBtran* tran);
    // held unchanged when the count fails.
    MmStatus isReservationPresent(int reservationId, bool& held, DBtran* tran);
    // A media with a mount path on the storage device is reserved; held unchanged when the count fails.
    MmStatus isDeviceReservedByJob(int deviceId, bool& held, DBtran* tran);
    // Through the reservation procedure; held false on failure.
    MmStatus isVolumeReserved(int volumeId, bool& held, DBtran* tran);
    MmStatus isVolumeReservedByJob(int volumeId, long long jobId, bool& held, DBtran* tran);
    // A volume of the side is reserved (the media-side look-up, on the caller's transaction).
    MmStatus isMediaSideReserved(int mediaSideId, bool& held, DBtran* tran);
    // The type of the volume's first reservation that interrupted nothing; 1 (read) when there is
    // none or the read fails.
    int getReservationType(int volumeId);

    // ---- The reservation procedure ---------------------------------------------------------------
    // The procedure's rows for the low 32 bits of the job id and seven integers, in its order; null
    // and 0 when none. A failed fetch: -1 with 259, list null, count 0.
    MmStatus getList(long long jobId, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7, int arg8,
                     MMResource_t*& list, int& count, DBtran* tran);
    // The reservations of the volume.
    MmStatus getListByVolumeId(int volumeId, MMResource_t*& list, int& count, DBtran* tran);

    // ---- Pre-emption candidates (lowest priority first, then copy, then oldest) ------------------
    // Pre-emptable, interruptible reservations whose Priority is above the requester's.
    MmStatus getInterruptibleListByCopy(int copyId, int priority, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getInterruptibleListByMedia(int mediaId, int priority, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getInterruptibleListByMasterPool(int masterPoolId, int priority, MMResource_t*& list, int& count,
                                              DBtran* tran);
    MmStatus getInterruptibleListByDrivePool(int drivePoolId, int priority, MMResource_t*& list, int& count,
                                             DBtran* tran);
    // Stream reservations of multiplexing copies below the priority.
    MmStatus getMXableResourceByCopyAndPriority(int copyId, int priority, MMResource_t*& list, int& count,
                                                DBtran* tran);
    MmStatus getMXableResourceByDPAndPriority(int drivePoolId, int priority, MMResource_t*& list, int& count,
                                              DBtran* tran);
    MmStatus getMXableResourceByMPAndPriority(int masterPoolId, int priority, MMResource_t*& list, int& count,
                                              DBtran* tran);
    // Stream-less reservations of the copy's active volumes on its drive pools' hosts.
    MmStatus getListForMXableRestores(int copyId, MMResource_t*& list, int& count, DBtran* tran);

    // ---- Interrupted and interrupting reservations ------------------------------------------------
    MmStatus getListByIntrJob(long long jobId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getListByIntrVolJob(long long jobId, int volumeId, MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getResListInterruptedByJob(long long jobId, int mediaId, MMResource_t*& list, int& count,
                                        DBtran* tran);
    MmStatus getResListInterruptedByJobForDrive(long long jobId, int driveId, MMResource_t*& list, int& count,
                                                DBtran* tran);
    MmStatus getResInfoInterruptedByJob(long long jobId, int mediaId, MMResource_t& row, int& returnCode,
                                        DBtran* tran);
    MmStatus getInfoForInterruptedDrive(int driveId, long long jobId, MMResource_t& row, int& returnCode,
                                        DBtran* tran);
    // An interrupt mark counts only when a half is above 0.
    MmStatus getInfoByInterruptedMedia(int mediaId, MMResource_t& row, int& returnCode, DBtran* tran);
    MmStatus getInfoByInterruptedDrive(int driveId, MMResource_t& row, int& returnCode, DBtran* tran);
    // Every reservation whose IntrJobId_l is not 0 (job ids of JMJobInfo are 32-bit).
    MmStatus getInterruptingJobs(MMResource_t*& list, int& count, DBtran* tran);
    MmStatus getResInfoInterruptedVol(int volumeId, MMResource_t& row, int& returnCode, DBtran* tran);
    MmStatus getResInfoInterruptedDrive(int driveId, MMResource_t& row, int& returnCode, DBtran* tran);
    MmStatus getListByVolForInterruptingJob(long long jobId, int volumeId, MMResource_t*& list, int& count,
                                            DBtran* tran);
    MmStatus getListCausingInterruption(long long jobId, ReservationType type, MMResource_t*& list, int& count,
                                        DBtran* tran);
    MmStatus isVolumeOnlyReservedByInterruptingJob(int volumeId, long long jobId, bool& held, DBtran* tran);

    // ---- Setters (no row matched is success; 289 otherwise) -------------------------------------
    MmStatus setPriorityAndPreEmptability(int reservationId, int priority, int preEmptable, DBtran* tran);
    MmStatus setPreEmptability(int reservationId, int preEmptable, DBtran* tran);
    MmStatus setIntrJobId(int reservationId, long long jobId, DBtran* tran);
    MmStatus setInterruptJobId(int reservationId, long long jobId, DBtran* tran);
    MmStatus setHasJobInterrupted(int reservationId, bool interrupted, DBtran* tran);
    MmStatus setDonotInterrupt(int reservationId, bool doNotInterrupt, DBtran* tran);

    // ---- Resets of a job's marks: counted and updated in the caller's transaction ----------------
    // count: the rows matched. A failed count answers 0 when the code is 100, else -1 (262).
    MmStatus resetInterruptJobId(long long jobId, int& count, DBtran* tran);
    MmStatus resetHasInterruptedJob(long long jobId, int& count, DBtran* tran);
    MmStatus resetHasInterruptedJobByDrive(long long jobId, int driveId, int& count, DBtran* tran);
    MmStatus resetHasInterruptedJobByReservationType(long long jobId, int type, int& count, DBtran* tran);

    // ---- Adding and releasing ----------------------------------------------------------------------
    // Writes the job's new reservation (everything but ReservationId filled): a disk volume on a
    // dynamic-SAN mount path must be reachable from the row's host (1500 otherwise); the drive
    // pool's copy-manager count is raised when copyManager is set and the counter decision asks
    // for it (303 at the limit). Without a caller's transaction a failed insert lowers the raised
    // count again. reservationId: the new number.
    MmStatus addResource(MMResource_t& row, long long jobId, bool copyManager, int& reservationId, DBtran* tran);
    // Ends a reservation no holder row names (-1, state unchanged, while one does): lowers its
    // counts, then keeps it Released for the job that interrupted it while that job still holds
    // an interrupting reservation, keeps it LogicalRelease when asked or when it carried
    // DoNotInterrupt, and deletes it otherwise. 261 when there is no such reservation.
    MmStatus releaseResource(int reservationId, bool copyManager, bool logical, DBtran* tran);
    // Deletes the logically released reservations no holder row names, without a transaction.
    MmStatus freeLogicallyReleased();

    // ---- Counter decisions -------------------------------------------------------------------------
    // Whether a new reservation of the drive raises the drive pool's, master pool's and copy
    // manager's counts: not when every reservation of the drive the job interrupted lies in the
    // same drive pool (the new one takes their count over).
    MmStatus shouldIncrDPAndMPCounters(long long jobId, int driveId, int drivePoolId, int masterPoolId,
                                       bool& drivePool, bool& masterPool, bool& copyManager, DBtran* tran);
    // Mount-path flags of a new reservation of the media: the first two false, the third (dynamic
    // SAN only) whether the job interrupted no reservation of the media of the same type.
    MmStatus shouldIncrMPCounters(int mediaId, ReservationType type, MountPathType mountPathType, long long jobId,
                                  bool& first, bool& second, bool& third, DBtran* tran);
    // Whether a released reservation of the type interrupted by the job needs its count lowered.
    MmStatus checkIfNeedDecrement(int mediaId, ReservationType type, long high, long low, bool& needed, DBtran* tran);
    // Decides for a released volume and reads its mount path; changes no counter.
    MmStatus decrementMPCounters(const MMResource_t& row, DBtran* tran);
    // Lowers the copy manager's count of the row's drive pool (copyManager set, pool with a copy
    // manager) unless the job that interrupted the row holds its volume or drive in the same pool.
    MmStatus decrementDPCounters(const MMResource_t& row, bool copyManager, DBtran* tran);
    // decrementDPCounters for a row not yet Released; nothing for a Released one.
    MmStatus decrementMountCounters(const MMResource_t& row, bool copyManager, DBtran* tran);

    // ---- Exchanges (failure lines while failure logging is on) ------------------------------------
    // The reservation still holding the old resources moves to the new ones, its media group
    // becomes the new volume's, ReservationTime now; then its holders' ReleaseTime is 0. A
    // reservation that no longer holds the old resources is success (the release times are still
    // reset). A failed media-group or drive-pool read changes nothing.
    MmStatus exchangeVolume(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId, DBtran* tran);
    // The job's one reservation of the old volume that interrupted nothing: 282 when it has none,
    // 294 when several.
    MmStatus exchangeVolume(long long jobId, int oldVolumeId, int newVolumeId, int newMediaId, DBtran* tran);
    MmStatus exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                    int oldDriveId, int newDriveId, DBtran* tran);
    // The master pool becomes the new drive pool's.
    MmStatus exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                    int oldDriveId, int newDriveId, int oldDrivePoolId, int newDrivePoolId,
                                    DBtran* tran);
    MmStatus exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                    int oldDriveId, int newDriveId, int oldDrivePoolId, int newDrivePoolId,
                                    int newMasterPoolId, DBtran* tran);

    // ---- Single resources (no row matched is success; 289 otherwise) -----------------------------
    MmStatus setVolume(int reservationId, int volumeId, int mediaId, DBtran* tran);
    MmStatus setDrive(int reservationId, int driveId, int drivePoolId, int masterPoolId, DBtran* tran);
    MmStatus setCopyAndStream(int reservationId, int copyId, int streamId, DBtran* tran);
    MmStatus setStream(int reservationId, int streamId, DBtran* tran);
    MmStatus setResourceFlag(int reservationId, int flag, DBtran* tran);
    // Gives up the volume (after the mount-path decision); the drive and media group stay.
    MmStatus releaseVolume(int reservationId, DBtran* tran);
    // Gives up the drive and its pools, lowering the copy-manager count as decrementDPCounters says.
    MmStatus releaseDrive(int reservationId, bool copyManager, DBtran* tran);

    // ---- Stream reservations a job allocated (interrupting ones left out) -------------------------
    // copyId 0 or below: any copy; inUse below 0: any InUse of the job's holder row.
    MmStatus getListForAllocatedStreams(long long jobId, int copyId, int inUse, MMResource_t*& list, int& count,
                                        DBtran* tran);
    MmStatus getAllocatedStreamsByClientToken(long long jobId, int copyId, int inUse, int clientTokenId,
                                              MMResource_t*& list, int& count, DBtran* tran);

    // ---- Whole-table clean-ups --------------------------------------------------------------------
    // Deletes every reservation.
    MmStatus releaseAllStreams(DBtran* tran);
    // Releases every reservation no holder names that was neither interrupted nor interrupting
    // nor logically released, that was interrupted by a job holding nothing any more, or that
    // interrupted another. Without a caller's transaction in one of its own, rolled back whole on
    // the first failure.
    MmStatus releaseAllDanglings(DBtran* tran);

    // Writes both reservation tables to the debug log, one line per row.
    void Dump();

private:
    // Formats a WHERE text and lists, reads one row, counts or tests presence with it.
    template <class... Args>
    MmStatus listWhere(MMResource_t*& list, int& count, int line, const char* format, Args... args);
    template <class... Args>
    MmStatus rowWhere(MMResource_t& row, int* returnCode, int line, const char* format, Args... args);
    template <class... Args>
    MmStatus countWhere(int& count, int line, const char* format, Args... args);
    // held becomes (count > 0); after a failed count it is onFailure (0 false, 1 true, -1 unchanged).
    template <class... Args>
    MmStatus heldWhere(bool& held, int onFailure, int line, const char* format, Args... args);
    // Updates the reservation's row with a formatted SET text.
    template <class... Args>
    MmStatus setColumns(int reservationId, DBtran* tran, int line, const char* setFormat, Args... args);
    MmStatus countText(char* where, int& count, DBtran* tran, int* returnCode = nullptr);
    // Lists with the text and answers whether it found a row (false on failure).
    MmStatus listHasRow(char* where, bool& held);
    MmStatus resetMarks(char* where, const char* set, int& count, DBtran* tran);
    MmStatus readExchangeGroup(int newVolumeId, int& mediaGroupId);
    // The update of an exchange, then the holders' release times.
    MmStatus applyExchange(const char* function, int reservationId, char* where, char* set, DBtran* tran,
                           const std::function<void()>& updateFailureLine);
    // newMasterPoolId below 0: the new drive pool's.
    MmStatus exchangeWithPool(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId, int oldDriveId,
                              int newDriveId, int oldDrivePoolId, int newDrivePoolId, int newMasterPoolId,
                              DBtran* tran);

    bool failureLogging_ = true;
};

template <class... Args>
MmStatus MMResourceDB::listWhere(MMResource_t*& list, int& count, int line, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, format, args...);
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, line);
}

template <class... Args>
MmStatus MMResourceDB::rowWhere(MMResource_t& row, int* returnCode, int line, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, format, args...);
    int code = 0;
    const MmStatus answer = GetRowForQuery(where, row, code, nullptr);
    if (returnCode != nullptr) *returnCode = code;
    return answer;
}

template <class... Args>
MmStatus MMResourceDB::countWhere(int& count, int line, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, format, args...);
    return countText(where, count, nullptr);
}

template <class... Args>
MmStatus MMResourceDB::heldWhere(bool& held, int onFailure, int line, const char* format, Args... args) {
    int count = 0;
    if (countWhere(count, line, format, args...) != 0) {
        if (onFailure >= 0) held = onFailure == 1;
        return -1;
    }
    held = count > 0;
    return 0;
}

template <class... Args>
MmStatus MMResourceDB::setColumns(int reservationId, DBtran* tran, int line, const char* setFormat, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, line, where, sizeof where - 1, "%s = %d", "ReservationId", reservationId);
    char set[4096];
    MMCallMMDBsprintf(__FILE__, line, set, sizeof set - 1, setFormat, args...);
    return executeUpdateQuery(where, set, tran);
}
