// Pre-emption and multiplexing candidates, interrupted and interrupting reservations, the
// setters of a reservation's priority and interrupt marks, and the resets of a job's marks.

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMResourceDB.h"

namespace {
// Lists and marks reservations for pre-emption, multiplexing and interruption, reading and writing
// the Priority, PreEmptable, DoNotInterrupt, HasJobInterrupted and IntrJobId columns. Pre-emption
// lists format the shared clause below with the caller's priority, embed it in a larger filter and
// query with a fixed sort order; the other lists go through listWhere and rowWhere. Setters change
// one reservation's columns through setColumns inside the caller's transaction. Resets count the
// matching rows first and issue an update only when at least one row matches.
constexpr const char* kResourcePreemptFree =
    "HasJobInterrupted = 0 AND LogicalRelease = 0 AND DoNotInterrupt = 0 AND IntrJobId_h = 0 AND IntrJobId_l = 0 "
    "AND Preemptable = 1 AND Priority > %d";
}  // namespace

MmStatus MMResourceDB::getInterruptibleListByCopy(int copyId, int priority, MMResource_t*& list, int& count,
                                                  DBtran*) {
    // sizeof where - 1 is passed below as the limit, leaving room for the terminator.
    char where[4096];
    // Highest Priority value first, then by copy, then by reservation time, so rows of equal
    // priority come out oldest first.
    char order[] = "Priority DESC, CopyId ASC, ReservationTime";
    // The shared clause is formatted on its own first, then inserted whole through %s.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "CopyId = %d AND %s", copyId,
                      MMDBsprintfSized(kResourcePreemptFree, priority).c_str());
    return GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getInterruptibleListByMedia(int mediaId, int priority, MMResource_t*& list, int& count,
                                                   DBtran*) {
    char where[4096];
    char order[] = "Priority DESC, ReservationTime";
    // Also requires a link row with ReleaseTime = 0, so reservations whose link already has a
    // release time set are not offered.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = %d AND %s AND ReservationId IN (Select ReservationId from MMResourceToJob where "
                      "ReleaseTime = 0)",
                      mediaId, MMDBsprintfSized(kResourcePreemptFree, priority).c_str());
    return GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getInterruptibleListByMasterPool(int masterPoolId, int priority, MMResource_t*& list,
                                                        int& count, DBtran*) {
    char where[4096];
    char order[] = "Priority DESC, CopyId, ReservationTime";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MasterPoolId = %d AND %s AND ReservationId IN (Select ReservationId from MMResourceToJob where "
                      "ReleaseTime = 0)",
                      masterPoolId, MMDBsprintfSized(kResourcePreemptFree, priority).c_str());
    return GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getInterruptibleListByDrivePool(int drivePoolId, int priority, MMResource_t*& list,
                                                       int& count, DBtran*) {
    char where[4096];
    char order[] = "Priority DESC, CopyId, ReservationTime";
    // Excludes link rows whose ReserveBitMask is exactly 1, 4 or 2; a combined mask such as 5 is
    // not excluded.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "DrivePoolId = %d AND %s AND ReservationId IN (Select ReservationId from MMResourceToJob where "
                      "ReserveBitMask NOT IN (%d, %d, %d))",
                      drivePoolId, MMDBsprintfSized(kResourcePreemptFree, priority).c_str(), 1, 4, 2);
    return GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getMXableResourceByCopyAndPriority(int copyId, int priority, MMResource_t*& list, int& count,
                                                          DBtran*) {
    // Candidates must carry a stream and belong to a copy allowing more than one multiplexed
    // stream; the priority test has no pre-emptable or DoNotInterrupt checks.
    return listWhere(list, count, __LINE__,
                     "StreamId <> 0 AND HasJobInterrupted = 0 AND Priority > %d AND CopyId = %d AND CopyId IN (SELECT "
                     "id from archGroupCopy where maxMultiplex > 1)",
                     priority, copyId);
}

MmStatus MMResourceDB::getMXableResourceByDPAndPriority(int drivePoolId, int priority, MMResource_t*& list, int& count,
                                                        DBtran*) {
    return listWhere(list, count, __LINE__,
                     "StreamId <> 0 AND HasJobInterrupted = 0 AND Priority > %d AND DrivePoolId = %d AND CopyId IN "
                     "(SELECT id from archGroupCopy where maxMultiplex > 1)",
                     priority, drivePoolId);
}

MmStatus MMResourceDB::getMXableResourceByMPAndPriority(int masterPoolId, int priority, MMResource_t*& list,
                                                        int& count, DBtran*) {
    return listWhere(list, count, __LINE__,
                     "StreamId <> 0 AND HasJobInterrupted = 0 AND Priority > %d AND MasterPoolId = %d AND CopyId IN "
                     "(SELECT id from archGroupCopy where maxMultiplex > 1)",
                     priority, masterPoolId);
}

MmStatus MMResourceDB::getListForMXableRestores(int copyId, MMResource_t*& list, int& count, DBtran*) {
    // Argument order follows the placeholders: VolumeFlags, the copy id twice for the two
    // subqueries, then the three accepted ReserveBitMask values. Rows must have StreamId = 0, not
    // be logically released, and have a link row with ReleaseTime <= 0.
    return listWhere(list, count, __LINE__,
                     "LogicalRelease = 0 AND VolumeId IN (SELECT V.VolumeId FROM MMVolume as V, archStream as ASTR "
                     "WHERE V.VolumeFlags = %d AND V.MediaGroupId = ASTR.mediaGroupId and ASTR.ArchGroupCopyId = %d) AND "
                     "ClientId IN (Select DP.ClientId from MMDrivePool as DP, MMMediaGroup as MG, archStream as ASTR "
                     "WHERE ASTR.ArchGroupCopyId = %d AND MG.MediaGroupId = ASTR.MediaGroupId AND MG.DrivePoolId = "
                     "DP.DrivePoolId)AND ReservationId IN (Select ReservationId from MMResourceToJob WHERE ReleaseTime "
                     "<= 0 AND ReserveBitMask IN (%d, %d, %d)) AND StreamId = 0",
                     1, copyId, copyId, 1, 2, 4);
}

MmStatus MMResourceDB::getListByIntrJob(long long jobId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    // Returns the reservations whose IntrJobId equals this job, in both halves.
    return listWhere(list, count, __LINE__, "%s = %d AND %s = %d", "IntrJobId_h", job.high, "IntrJobId_l", job.low);
}

MmStatus MMResourceDB::getListByIntrVolJob(long long jobId, int volumeId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__, "VolumeId = %d AND IntrJobId_h = %d AND IntrJobId_l = %d", volumeId,
                     job.high, job.low);
}

MmStatus MMResourceDB::getResListInterruptedByJob(long long jobId, int mediaId, MMResource_t*& list, int& count,
                                                  DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__, "MediaId = %d AND (IntrJobId_h = %d AND IntrJobId_l = %d)", mediaId,
                     job.high, job.low);
}

MmStatus MMResourceDB::getResListInterruptedByJobForDrive(long long jobId, int driveId, MMResource_t*& list,
                                                          int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__, "DriveId = %d AND (IntrJobId_h = %d AND IntrJobId_l = %d)", driveId,
                     job.high, job.low);
}

MmStatus MMResourceDB::getResInfoInterruptedByJob(long long jobId, int mediaId, MMResource_t& row, int& returnCode,
                                                  DBtran*) {
    const MMJobHalves job(jobId);
    return rowWhere(row, &returnCode, __LINE__, "MediaId = %d AND (IntrJobId_h = %d AND IntrJobId_l = %d)", mediaId,
                    job.high, job.low);
}

MmStatus MMResourceDB::getInfoForInterruptedDrive(int driveId, long long jobId, MMResource_t& row, int& returnCode,
                                                  DBtran*) {
    const MMJobHalves job(jobId);
    return rowWhere(row, &returnCode, __LINE__, "DriveId = %d AND IntrJobId_h = %d AND IntrJobId_l = %d", driveId,
                    job.high, job.low);
}

MmStatus MMResourceDB::getInfoByInterruptedMedia(int mediaId, MMResource_t& row, int& returnCode, DBtran*) {
    // A row matches if either half of IntrJobId is positive, whatever job set it.
    return rowWhere(row, &returnCode, __LINE__, "%s = %d AND (IntrJobId_h > 0 OR IntrJobId_l > 0)", "MediaId", mediaId);
}

MmStatus MMResourceDB::getInfoByInterruptedDrive(int driveId, MMResource_t& row, int& returnCode, DBtran*) {
    return rowWhere(row, &returnCode, __LINE__, "%s = %d AND (IntrJobId_h > 0 OR IntrJobId_l > 0)", "DriveId", driveId);
}

MmStatus MMResourceDB::getInterruptingJobs(MMResource_t*& list, int& count, DBtran*) {
    // Tests only the low half, so a row whose IntrJobId_l is zero is not listed even if
    // IntrJobId_h is set.
    char where[] = "IntrJobId_l != 0";
    return GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getResInfoInterruptedVol(int volumeId, MMResource_t& row, int& returnCode, DBtran*) {
    // Looks for a row on the volume marked HasJobInterrupted = 1 that has no IntrJobId of its own.
    return rowWhere(row, &returnCode, __LINE__,
                    "VolumeId = %d AND IntrJobId_h = 0 AND IntrJobId_l = 0 AND HasJobInterrupted = 1", volumeId);
}

MmStatus MMResourceDB::getResInfoInterruptedDrive(int driveId, MMResource_t& row, int& returnCode, DBtran*) {
    return rowWhere(row, &returnCode, __LINE__,
                    "DriveId = %d AND IntrJobId_h = 0 AND IntrJobId_l = 0 AND HasJobInterrupted = 1", driveId);
}

MmStatus MMResourceDB::getListByVolForInterruptingJob(long long jobId, int volumeId, MMResource_t*& list, int& count,
                                                      DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (SELECT ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = %d) "
                     "AND VolumeId = %d AND HasJobInterrupted = 1",
                     job.high, job.low, volumeId);
}

MmStatus MMResourceDB::getListCausingInterruption(long long jobId, ReservationType type, MMResource_t*& list,
                                                  int& count, DBtran*) {
    // The row must be marked HasJobInterrupted and have the given reservation type; the enum is
    // cast to match %d.
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "HasJobInterrupted = 1 AND ReservationType = %d AND ReservationId IN (SELECT ReservationId from "
                     "MMResourceToJob Where JobId_h = %d and JobId_l = %d)",
                     static_cast<int>(type), job.high, job.low);
}

MmStatus MMResourceDB::isVolumeOnlyReservedByInterruptingJob(int volumeId, long long jobId, bool& held, DBtran*) {
    // Cleared first so a failed query leaves held false while returning -1.
    held = false;
    const MMJobHalves job(jobId);
    MMResource_t* list = nullptr;
    int count = 0;
    if (listWhere(list, count, __LINE__,
                  "VolumeId = %d and HasJobInterrupted = 1 and ReservationId IN (Select ReservationId from "
                  "MMResourceToJob Where JobId_h = %d and JobId_l = %d) ",
                  volumeId, job.high, job.low) != 0)
        return -1;
    // True when at least one row on the volume is marked HasJobInterrupted and linked to this job.
    held = count > 0;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMResourceDB::setPriorityAndPreEmptability(int reservationId, int priority, int preEmptable, DBtran* tran) {
    // Both columns are written in one update within the caller's transaction.
    return setColumns(reservationId, tran, __LINE__, "%s = %d, %s = %d", "Priority", priority, "PreEmptable",
                      preEmptable);
}

MmStatus MMResourceDB::setPreEmptability(int reservationId, int preEmptable, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "PreEmptable = %d", preEmptable);
}

MmStatus MMResourceDB::setIntrJobId(int reservationId, long long jobId, DBtran* tran) {
    const MMJobHalves job(jobId);
    // Writes both halves of the job id; passing 0 clears the mark.
    return setColumns(reservationId, tran, __LINE__, "%s = %d, %s = %d", "IntrJobId_h", job.high, "IntrJobId_l",
                      job.low);
}

MmStatus MMResourceDB::setInterruptJobId(int reservationId, long long jobId, DBtran* tran) {
    const MMJobHalves job(jobId);
    return setColumns(reservationId, tran, __LINE__, "IntrJobId_h = %d, IntrJobId_l = %d", job.high, job.low);
}

MmStatus MMResourceDB::setHasJobInterrupted(int reservationId, bool interrupted, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "hasJobInterrupted = %d", interrupted ? 1 : 0);
}

MmStatus MMResourceDB::setDonotInterrupt(int reservationId, bool doNotInterrupt, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "DoNotInterrupt = %d", doNotInterrupt ? 1 : 0);
}

// Shared by the reset methods: count holds how many rows matched before the update. A kNoData
// count result counts as success with nothing to do; any other count failure returns -1.
MmStatus MMResourceDB::resetMarks(char* where, const char* set, int& count, DBtran* tran) {
    int returnCode = 0;
    if (countText(where, count, tran, &returnCode) != 0) return returnCode == mmdb::db::kNoData ? 0 : -1;
    // With no matching row no update is issued and 0 is returned.
    if (count <= 0) return 0;
    char setText[4096];
    // The set text goes through "%s" so it is copied as data, not read as a format string.
    MMCallMMDBsprintf(__FILE__, __LINE__, setText, sizeof setText - 1, "%s", set);
    // The update runs with the same where clause that was counted, in the caller's transaction.
    return executeUpdateQuery(where, setText, tran);
}

MmStatus MMResourceDB::resetInterruptJobId(long long jobId, int& count, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "IntrJobId_h = %d AND IntrJobId_l = %d", job.high,
                      job.low);
    // Clears the interrupt marks on every reservation whose IntrJobId equals this job, also
    // dropping its HasJobInterrupted flag.
    return resetMarks(where, "IntrJobId_h = 0, IntrJobId_l = 0, HasJobInterrupted = 0", count, tran);
}

MmStatus MMResourceDB::resetHasInterruptedJob(long long jobId, int& count, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ReservationId IN (Select ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = "
                      "%d) AND HasJobInterrupted = 1",
                      job.high, job.low);
    // Only this job's reservations marked HasJobInterrupted = 1 are counted and cleared.
    return resetMarks(where, "HasJobInterrupted = 0", count, tran);
}

MmStatus MMResourceDB::resetHasInterruptedJobByDrive(long long jobId, int driveId, int& count, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "DriveId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob Where JobId_h = %d "
                      "and JobId_l = %d) AND HasJobInterrupted = 1",
                      driveId, job.high, job.low);
    // Same as resetHasInterruptedJob but limited to one drive.
    return resetMarks(where, "HasJobInterrupted = 0", count, tran);
}

MmStatus MMResourceDB::resetHasInterruptedJobByReservationType(long long jobId, int type, int& count, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ReservationId IN (Select ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = "
                      "%d) AND HasJobInterrupted = 1 AND ReservationType = %d",
                      job.high, job.low, type);
    // Same as resetHasInterruptedJob but limited to one reservation type, passed as a plain int.
    return resetMarks(where, "HasJobInterrupted = 0", count, tran);
}
