/*
 * Implements the snapshot-reservation catalogue by turning each lookup, list, delete and setter
 * into a where clause. That clause goes to the catalogue frame's readWhere, listWhere, deleteWhere
 * or updateWhere, together with the caller's transaction. Only countingReservations has logic of
 * its own: it runs up to three list queries and joins two of their results into a newly allocated
 * array, freeing the intermediate lists on each path. Every list handed out goes back through
 * DeleteList.
 */
#include "MediaManager/DBInterface/SMSnapResourceDB.h"

#include <algorithm>

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

// Explicitly instantiates the frame for this class, so the frame's member definitions from
// SMCatalogueDBOps.h are compiled in this unit.
template class SMCatalogueDB<SMSnapResourceDB, SMSnapResourceDBTraits>;

SMSnapResourceDB::SMSnapResourceDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMSnapResourceDB::~SMSnapResourceDB() = default;

// The caller's file and line are ignored; the free is always logged with this class's name and
// this line.
void SMSnapResourceDB::DeleteList(SMSnapResource_t*& list, const char*, int) {
    BaseDeleteList(list, "SMSnapResourceDB", __LINE__);
}

// ---- Reads --------------------------------------------------------------------------------------

MmStatus SMSnapResourceDB::getInfoByJobIdAndSnapShotId(int jobId, int snapShotId, SMSnapResource_t& row,
                                                       DBtran* tran) {
    return readWhere(row, tran, nullptr, "JobId = %d and SnapShotId = %d", jobId, snapShotId);
}

MmStatus SMSnapResourceDB::getInfoByJobIdAndSMVolumeId(int jobId, int smVolumeId, SMSnapResource_t& row,
                                                       DBtran* tran) {
    return readWhere(row, tran, nullptr, "JobId = %d and SMVolumeId = %d", jobId, smVolumeId);
}

MmStatus SMSnapResourceDB::getInfoByJobIdAndMountVolumeId(int jobId, int mountVolumeId, SMSnapResource_t& row,
                                                          DBtran* tran) {
    // A mounted volume's reservation keeps the mount's Id in SnapShotId.
    return readWhere(row, tran, nullptr, "JobId = %d and SnapShotId = %d", jobId, mountVolumeId);
}

MmStatus SMSnapResourceDB::getListByJobId(int jobId, SMSnapResource_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "JobId = %d", jobId);
}

MmStatus SMSnapResourceDB::getListBySnapShotId(int snapShotId, SMSnapResource_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SnapShotId = %d", snapShotId);
}

MmStatus SMSnapResourceDB::getListBySMVolumeId(int smVolumeId, SMSnapResource_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMSnapResourceDB::getListBySMVolumeIdJobId(int smVolumeId, int jobId, SMSnapResource_t*& list, int& count,
                                                    DBtran* tran) {
    return listWhere(list, count, tran, "SMVolumeId = %d AND JobId = %d", smVolumeId, jobId);
}

MmStatus SMSnapResourceDB::getListBySnapShotIdJobId(int snapShotId, int jobId, SMSnapResource_t*& list, int& count,
                                                    DBtran* tran) {
    // Zero and negative ids other than kSMAllCountingJobs fall through, clear the outputs and
    // answer -1 without setting any error status.
    if (jobId > 0) return listWhere(list, count, tran, "SnapShotId = %d AND JobId = %d", snapShotId, jobId);
    list = nullptr;
    count = 0;
    if (jobId != kSMAllCountingJobs) return -1;
    return countingReservations(snapShotId, list, count, tran);
}

MmStatus SMSnapResourceDB::countingReservations(int snapShotId, SMSnapResource_t*& list, int& count, DBtran* tran) {
    SMSnapResource_t* all = nullptr;
    int allCount = 0;
    // This first query only decides the path: with two or more reservations its list is freed and
    // the snapshot is queried again in two parts.
    if (listWhere(all, allCount, tran, "SnapShotId = %d", snapShotId) != 0) return -1;
    if (allCount <= 1) {
        // None, or a lone reservation whatever the state of its job.
        list = all;
        count = allCount;
        return 0;
    }
    DeleteList(all, nullptr, 0);

    SMSnapResource_t* running = nullptr;
    int runningCount = 0;
    SMSnapResource_t* gone = nullptr;
    int goneCount = 0;
    // Called on each exit below, so neither partial list outlives the call, whichever query or
    // allocation failed.
    auto release = [&] {
        DeleteList(running, nullptr, 0);
        DeleteList(gone, nullptr, 0);
    };
    // Reservations of jobs in any other state are dropped. Example: jobs 7 (state 2), 8 (state 3)
    // and 9 (no JMJobInfo row) give running {7} and gone {9}, so the joined count is 2.
    if (listWhere(running, runningCount, tran,
                  "SnapShotId = %d AND JobId IN (SELECT SMSR.JobId FROM SMSnapResource SMSR, JMJobInfo JMJI WHERE "
                  "SMSR.SnapShotId = %d AND JMJI.jobId = SMSR.JobId AND JMJI.state = %d)",
                  snapShotId, snapShotId, 2) != 0 ||
        listWhere(gone, goneCount, tran, "SnapShotId = %d AND JobId NOT IN (SELECT DISTINCT jobId FROM JMJobInfo)",
                  snapShotId) != 0) {
        release();
        return -1;
    }
    // running rows come first, then gone rows, each part in its own query's order.
    const int joinedCount = runningCount + goneCount;
    SMSnapResource_t* joined = nullptr;
    if (allocateDBList(joined, joinedCount, "SMSnapResourceDB", __LINE__) != 0) {
        release();
        return -1;
    }
    // The rows are copied by value into the new array before release frees the two sources.
    std::copy(running, running + runningCount, joined);
    std::copy(gone, gone + goneCount, joined + runningCount);
    release();
    list = joined;
    count = joinedCount;
    return 0;
}

// ---- Writes -------------------------------------------------------------------------------------

MmStatus SMSnapResourceDB::addSnapResourceRow(SMSnapResource_t& row, DBtran* tran) {
    return insertChecked(row, tran);
}

MmStatus SMSnapResourceDB::addSnapResource(SMSnapResource_t& row, int& newId, DBtran* tran) {
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMSnapResourceDB::removeSnapResource(int resourceId, DBtran* tran) {
    return deleteWhere(tran, "SMResourceId = %d", resourceId);
}

MmStatus SMSnapResourceDB::deleteSnapResourceByJobVol(int jobId, int smVolumeId, DBtran* tran) {
    // Only a Flags value exactly equal to 32 survives; the test is inequality, not a bit test, so
    // for example 33 is deleted.
    return deleteWhere(tran, "JobId = %d AND SMVolumeId = %d AND Flags <> %d", jobId, smVolumeId,
                       kSMResourceFlagsKept);
}

MmStatus SMSnapResourceDB::deleteSnapResourceByVol(int smVolumeId, DBtran* tran) {
    return deleteWhere(tran, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMSnapResourceDB::deleteSnapResourceByJobMountVol(int jobId, int mountVolumeId, DBtran* tran) {
    return deleteWhere(tran, "JobId = %d AND SnapShotId = %d", jobId, mountVolumeId);
}

MmStatus SMSnapResourceDB::setFlags(int resourceId, int flags, DBtran* tran) {
    return setIntValueForField(resourceId, "Flags", flags, tran);
}

MmStatus SMSnapResourceDB::setReserveField(int resourceId, int value, DBtran* tran) {
    return setIntValueForField(resourceId, "ReserveField1", value, tran);
}

MmStatus SMSnapResourceDB::setLongLongValueForField(int resourceId, const char* field, long long value,
                                                    DBtran* tran) {
    // An unknown or non-integer name sets an invalid-argument status before any statement;
    // otherwise the table's own declared column name, not the caller's string, goes into the
    // statement.
    const char* column = declaredIntegerColumn(table(), field);
    if (column == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT, "the field is not an integer column of the table");
        return -1;
    }
    // %lld writes the full 64-bit value, so 5000000000 is stored whole rather than cut to an int.
    return updateWhere(sql("%s = %lld", column, value), tran, "SMResourceId = %d", resourceId);
}

MmStatus SMSnapResourceDB::updateSnapResourceRow(SMSnapResource_t& row, DBtran* tran) {
    // The lambda captures row by reference, so the whole-row update writes the caller's record in
    // whichever transaction runInTransaction passes in.
    return runInTransaction(tran, [&](DBtran* in) { return wholeRowUpdate<SMSnapResource>(row, in); });
}
