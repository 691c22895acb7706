#pragma once

// The test clone records: one row of SMTestCloneDetails per test clone operation, with its job,
// source and target entities, status, reason, message and times, all filled by the caller.
//
//   SMTestCloneDetailsDB clones(log);
//   SMTestCloneDetails_t row;  row.OpJobId = job;  …
//   int id = 0;
//   clones.addTestCloneDetail(row, id, tran);
//   row.OpStatus = 2;
//   clones.updateTestCloneDetailRow(row, tran);
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). Only
// updateTestCloneDetailRow opens a transaction of its own; lists come by Id.

#include "Db/Tbl/SMTestCloneDetails.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMTestCloneDetailsDB : public SMRecordDB<SMTestCloneDetails> {
public:
    explicit SMTestCloneDetailsDB(MMDebug& logger);
    ~SMTestCloneDetailsDB() override;

    // SourceEntityName and TargetEntityName at most 4,096 characters, StatusMsg 1,024,
    // ReserveFieldStr 1,020 (112 at the first too long).
    MmStatus checkValues(const SMTestCloneDetails_t& row);
    // checkValues, then the insert (264, 288); the record gets the stored row with its new Id.
    MmStatus addTestCloneDetailRow(SMTestCloneDetails_t& row, DBtran* tran);

    MmStatus getInfo(int id, SMTestCloneDetails_t& row, DBtran* tran);  // 261 when none
    MmStatus getList(SMTestCloneDetails_t*& list, int& count, DBtran* tran);  // Id above 0
    // The whole 64-bit job id is compared: one beyond the column's range matches nothing.
    MmStatus getListByJobId(const long& jobId, SMTestCloneDetails_t*& list, int& count, DBtran* tran);
    // On success id receives the new Id; on failure it is untouched.
    MmStatus addTestCloneDetail(SMTestCloneDetails_t& row, int& id, DBtran* tran);
    MmStatus removeTestCloneDetail(int id, DBtran* tran);  // 0 also when none
    // Writes every column over the record of its Id, in the caller's transaction or an own one;
    // an Id without a record answers -1 with 289 alone.
    MmStatus updateTestCloneDetailRow(SMTestCloneDetails_t& row, DBtran* tran);
    void DeleteList(SMTestCloneDetails_t*& list, const char* source, int line);
};
