#pragma once

// Copy managers: the devices that copy data between drives, with how many concurrent uses each
// admits (ConcurrencyLimit) and has now (CurrentConcurrency), table MMCopyManager.
//
//   MMCopyManagerDB managers(log);
//   managers.setConcurrencyCount(copyManagerId, 0, tran);
//
// Every operation answers 0, or -1 with the reason in the error state, and runs in the caller's
// transaction (or alone at isolation type 4). One object serves one caller at a time.

#include "Db/Tbl/MMCopyManager.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// A concurrency count outside 0 to the copy manager's limit.
inline constexpr int MM_STATUS_CONCURRENCY_OUT_OF_RANGE = 303;

class MMCopyManagerDB : public MMBaseDB {
public:
    explicit MMCopyManagerDB(MMDebug& logger);
    ~MMCopyManagerDB() override;

    // 261 when there is no such copy manager or the read fails; the row untouched.
    MmStatus getInfo(int copyManagerId, MMCopyManager_t& row, DBtran* tran);
    // Sets the count of concurrent uses: 261 unknown copy manager; 303 (error flag set, nothing
    // written) for a count below 0 or above the stored limit; 289 a failed update.
    MmStatus setConcurrencyCount(int copyManagerId, int count, DBtran* tran);

    // ---- Wrappers of the generic row operations (trusted WHERE and SET texts) -------------------
    MmStatus getRowForQuery(char* where, MMCopyManager_t& row, DBtran* tran);
    // No row matched is success.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
};
