#pragma once

// Snapshot reservations (table SMSnapResource): which job holds which snapshot, snapshot volume
// or mounted volume (a mounted volume's Id stands in SnapShotId), with flags and an expiry
// interval that no operation here interprets.
//
//   SMSnapResourceDB reservations(log);
//   SMSnapResource_t row;  row.JobId = 41;  row.SnapShotId = snapId;  row.SMVolumeId = volumeId;
//   int id = 0;
//   reservations.addSnapResource(row, id, tran);
//   reservations.getListBySnapShotIdJobId(snapId, kSMAllCountingJobs, list, count, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h); every row
// passes the value check.

#include "Db/Tbl/SMSnapResource.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

// The job id that asks getListBySnapShotIdJobId for the reservations of every job that still
// counts: jobs in state 2 and jobs gone from the job table.
inline constexpr int kSMAllCountingJobs = -123456;
// Reservations with these flags survive deleteSnapResourceByJobVol.
inline constexpr int kSMResourceFlagsKept = 32;

class SMSnapResourceDB;
struct SMSnapResourceDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMSnapResource;
    static constexpr const char* contextName = "SMSnapResourceDB";
    static constexpr const char* keyWhere = "SMResourceId = %d";
    static constexpr auto key = &SMSnapResource_t::SMResourceId;
};

class SMSnapResourceDB : public SMCatalogueDB<SMSnapResourceDB, SMSnapResourceDBTraits> {
public:
    explicit SMSnapResourceDB(MMDebug& logger);
    ~SMSnapResourceDB() override;

    // ---- Reads (getInfo and getList are the frame's) ------------------------------------------
    // The first reservation that matches: 0, or -1 with 261.
    MmStatus getInfoByJobIdAndSnapShotId(int jobId, int snapShotId, SMSnapResource_t& row, DBtran* tran);
    MmStatus getInfoByJobIdAndSMVolumeId(int jobId, int smVolumeId, SMSnapResource_t& row, DBtran* tran);
    MmStatus getInfoByJobIdAndMountVolumeId(int jobId, int mountVolumeId, SMSnapResource_t& row, DBtran* tran);

    // Lists in SMResourceId order, freed with DeleteList.
    MmStatus getListByJobId(int jobId, SMSnapResource_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapShotId(int snapShotId, SMSnapResource_t*& list, int& count, DBtran* tran);
    MmStatus getListBySMVolumeId(int smVolumeId, SMSnapResource_t*& list, int& count, DBtran* tran);
    MmStatus getListBySMVolumeIdJobId(int smVolumeId, int jobId, SMSnapResource_t*& list, int& count, DBtran* tran);
    // The reservations of a snapshot for a job (id above 0), or with kSMAllCountingJobs for the
    // jobs that still count: a lone reservation whatever its job's state; of several, those of
    // jobs in state 2 followed by those of jobs gone from the job table, each part in
    // SMResourceId order. Any other job id answers -1 at once with no list and no status. A
    // failed read answers -1 with no list and count 0.
    MmStatus getListBySnapShotIdJobId(int snapShotId, int jobId, SMSnapResource_t*& list, int& count, DBtran* tran);
    // Frees a list of this class (the free is logged with this unit's place).
    void DeleteList(SMSnapResource_t*& list, const char* file, int line);

    // ---- Writes -------------------------------------------------------------------------------
    // Inserts: 0 with the stored row in the record and its id in newId; -1 with newId untouched.
    MmStatus addSnapResource(SMSnapResource_t& row, int& newId, DBtran* tran);
    MmStatus addSnapResourceRow(SMSnapResource_t& row, DBtran* tran);
    // Deletes; no row is success.
    MmStatus removeSnapResource(int resourceId, DBtran* tran);
    // The job's reservations of the volume, except those with flags 32.
    MmStatus deleteSnapResourceByJobVol(int jobId, int smVolumeId, DBtran* tran);
    MmStatus deleteSnapResourceByVol(int smVolumeId, DBtran* tran);
    MmStatus deleteSnapResourceByJobMountVol(int jobId, int mountVolumeId, DBtran* tran);
    // Set Flags, or ReserveField1; a missing reservation answers 0.
    MmStatus setFlags(int resourceId, int flags, DBtran* tran);
    MmStatus setReserveField(int resourceId, int value, DBtran* tran);
    // Sets one integer column (as setIntValueForField) to a 64-bit value.
    MmStatus setLongLongValueForField(int resourceId, const char* field, long long value, DBtran* tran);
    // Rewrites the reservation of the record's SMResourceId, in a transaction of its own when
    // none is given: -1 with 289 alone for a refused update or a missing row.
    MmStatus updateSnapResourceRow(SMSnapResource_t& row, DBtran* tran);

private:
    MmStatus countingReservations(int snapShotId, SMSnapResource_t*& list, int& count, DBtran* tran);
};
