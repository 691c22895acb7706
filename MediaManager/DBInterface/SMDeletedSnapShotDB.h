#pragma once

// The history of deleted snapshot records: rows of SMDeletedSnapShot in the history database,
// with the columns of the live snapshot table and no key of their own. A row keeps the
// SnapShotId it had in the live table; several rows may carry one id. The callers fill them.
//
//   SMDeletedSnapShotDB history(log);
//   SMDeletedSnapShot_t gone;  gone.SnapShotId = snap.SnapShotId;  …
//   int id = 0;
//   history.addDeletedSnapShot(gone, id, tran);
//   history.updateDeletedSnapShotRow(gone, tran);    // the rows of gone.SnapShotId
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). Only
// updateDeletedSnapShotRow opens a transaction of its own. Lists come in the database's order.

#include "HistoryDB/Tbl/SMDeletedSnapShot.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMDeletedSnapShotDB : public SMRecordDB<SMDeletedSnapShot> {
public:
    explicit SMDeletedSnapShotDB(MMDebug& logger);
    ~SMDeletedSnapShotDB() override;

    // The length checks of the live records (checkSnapShotTexts, SMSnapShotDB.h).
    MmStatus checkValues(const SMDeletedSnapShot_t& row);
    // checkValues, then the insert (264, 288) with the caller's SnapShotId.
    MmStatus addDeletedSnapShotRow(SMDeletedSnapShot_t& row, DBtran* tran);
    // One integer column (i, b or x; any letter case; else 103) of the rows of the id; 0 also
    // when none.
    MmStatus setIntValueForField(int snapShotId, const char* column, int value, DBtran* tran);
    MmStatus setLongLongValueForField(int snapShotId, const char* column, long long value, DBtran* tran);
    // Writes every column of the record over the rows of its SnapShotId (never over other
    // rows), in the caller's transaction or an own one; no such row answers -1 with 289 alone.
    MmStatus updateDeletedSnapShotRow(SMDeletedSnapShot_t& row, DBtran* tran);

    MmStatus getInfo(int snapShotId, SMDeletedSnapShot_t& row, DBtran* tran);  // 261 when none
    MmStatus getInfoByAFIdTRIdCopyId(int archFileId, int tarrovinId, int copyId, SMDeletedSnapShot_t& row,
                                     DBtran* tran);
    MmStatus getList(SMDeletedSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopy(int copyId, SMDeletedSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByArchFileId(int archFileId, SMDeletedSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListByEngineId(int engineId, SMDeletedSnapShot_t*& list, int& count, DBtran* tran);
    MmStatus getListBySourceClientId(int clientId, SMDeletedSnapShot_t*& list, int& count, DBtran* tran);
    // On success snapShotId receives the record's SnapShotId; on failure it is untouched.
    MmStatus addDeletedSnapShot(SMDeletedSnapShot_t& row, int& snapShotId, DBtran* tran);
    // Every row of the id; 0 also when none.
    MmStatus removeDeletedSnapShot(int snapShotId, DBtran* tran);
    void DeleteList(SMDeletedSnapShot_t*& list, const char* source, int line);
};
