#pragma once

// Volume actions (table SMVolAction): one row for each operation that a job runs on a snapshot
// volume through a host, with its type, request, status, start time, the process and thread
// that run it, a response code, a check count and the time of its last change. The values are
// the callers': stored and compared, never interpreted.
//
//   SMVolActionDB actions(log);
//   SMVolAction_t row;  row.JobId = 41;  row.SMVolumeId = volumeId;  row.HostId = 2;  row.SnapOpType = 1;
//   int id = 0;
//   actions.addVolAction(row, id, tran);
//   actions.updateActionStatus(41, volumeId, 3, tran);   // 0, or the table layer's code
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). No
// operation opens a transaction of its own.

#include "Db/Tbl/SMVolAction.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SMVolActionDB;
struct SMVolActionDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMVolAction;
    static constexpr const char* contextName = "SMVolActionDB";
    static constexpr const char* keyWhere = "SMVolActionId = %d";
    static constexpr auto key = &SMVolAction_t::SMVolActionId;
    static constexpr bool updateHandsBackCode = true;
    static constexpr const char* unsetMessage = ":%s:%d: JobId or SMVolumeId or HostId or SnapOpType is not set.";
    static bool valuesSet(const SMVolAction_t& row) {
        return row.JobId != 0 && row.SMVolumeId != 0 && row.HostId != 0 && row.SnapOpType != 0;
    }
};

class SMVolActionDB : public SMCatalogueDB<SMVolActionDB, SMVolActionDBTraits> {
public:
    explicit SMVolActionDB(MMDebug& logger);
    ~SMVolActionDB() override;

    // ---- Reads (getInfo and getList are the frame's); lists in SMVolActionId order ------------
    // The actions of one job on one volume (volume first).
    MmStatus getListByVolJob(int smVolumeId, int jobId, SMVolAction_t*& list, int& count, DBtran* tran);
    MmStatus getListByJobId(int jobId, SMVolAction_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int hostId, SMVolAction_t*& list, int& count, DBtran* tran);

    // ---- Writes -------------------------------------------------------------------------------
    // Checks (JobId, SMVolumeId, HostId and SnapOpType not 0, else 103) and inserts: 0 with the
    // new id in the record and in newId; -1 with newId untouched.
    MmStatus addVolAction(SMVolAction_t& row, int& newId, DBtran* tran);
    MmStatus addRow(SMVolAction_t& row, DBtran* tran);
    // Deletes; no row is success. Only SMVolAction rows go.
    MmStatus deleteBySMVolumeId(int smVolumeId, DBtran* tran);
    // The actions of one job on one volume (job first).
    MmStatus deleteVolAction(int jobId, int smVolumeId, DBtran* tran);
    MmStatus deleteByJobId(int jobId, DBtran* tran);
    // Sets the status of every action of the job on the volume (job first): 0 when done or when
    // none matched; on failure the table layer's return code itself, with 289.
    MmStatus updateActionStatus(int jobId, int smVolumeId, int status, DBtran* tran);
    // Rewrites the action of the record's SMVolActionId (no value check): -1 with 289 alone and
    // a log line for a refused update or a missing row.
    MmStatus updateVolAction(SMVolAction_t& row, DBtran* tran);
};
