#pragma once

// The snapshot-to-snapshot links: one row of SMSnapToSnap per pairing, for one storage-policy
// copy, of a path on a source control host with a path on a target control host. Hosts and copy
// are named by value; nothing checks them.
//
//   SMSnapToSnapDB links(log);
//   SMSnapToSnap_t link;  link.SrcCtrlHostId = 1;  link.TgtCtrlHostId = 2;  link.CopyId = 9;  …
//   links.addSnapToSnapRow(link, tran);              // link.SnapToSnapId holds the new id
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). No operation opens a
// transaction of its own; lists come by SnapToSnapId.

#include "Db/Tbl/SMSnapToSnap.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMSnapToSnapDB : public SMRecordDB<SMSnapToSnap> {
public:
    explicit SMSnapToSnapDB(MMDebug& logger);
    ~SMSnapToSnapDB() override;

    // Accepts every link: 0, nothing read, the error state untouched.
    MmStatus checkValues(const SMSnapToSnap_t& row, DBtran* tran);
    // The insert (264, 288); the record gets the stored row with its new id.
    MmStatus addSnapToSnapRow(SMSnapToSnap_t& row, DBtran* tran);
    // One integer column (i, b or x; any letter case; else 103) of the link; 0 also when none.
    MmStatus setIntValueForField(int snapToSnapId, const char* column, int value, DBtran* tran);

    MmStatus getInfo(int snapToSnapId, SMSnapToSnap_t& row, DBtran* tran);  // 261 when none
    MmStatus getList(SMSnapToSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyId(int copyId, SMSnapToSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListBySrcCtrlHostId(int controlHostId, SMSnapToSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListByTgtCtrlHostId(int controlHostId, SMSnapToSnap_t*& list, int& count, DBtran* tran);
    // The list log names the caller's source and line.
    void DeleteList(SMSnapToSnap_t*& list, const char* source, int line);
};
