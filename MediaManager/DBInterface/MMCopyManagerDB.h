#pragma once

// Copy managers: the devices that copy data between drives, with how many concurrent uses each
// admits (ConcurrencyLimit) and has now (CurrentConcurrency), table MMCopyManager. A drive pool
// leads to at most one copy manager through the controller it names (MMCopyManagerCtrl).
//
//   MMCopyManagerDB managers(log);
//   if (managers.incrementConcurrencyCount(drivePoolId, tran) != 0) refuse(managers.getErrorCode());
//   …
//   managers.decrementConcurrencyCount(drivePoolId, tran);
//
// Every operation answers 0, or -1 with the reason in the error state, and runs in the caller's
// transaction (or alone at isolation type 4); only addCopyManager opens one of its own (when the
// caller passes none). One object serves one caller at a time; count changes are single
// statements that test the limit themselves, so concurrent callers never pass it.

#include "Db/Tbl/MMCopyManager.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// A concurrency count outside 0 to the copy manager's limit.
inline constexpr int MM_STATUS_CONCURRENCY_OUT_OF_RANGE = 303;

class MMCopyManagerDB : public MMBaseDB {
public:
    explicit MMCopyManagerDB(MMDebug& logger);
    ~MMCopyManagerDB() override;

    // 0, or -1 with 111 (empty) or 112 (longer than allowed).
    int checkString(const char* text, int allowed);
    // CopyMgrName 1 to 256 characters (111, 112); CopyManagerId 0 and ConcurrencyLimit >= 0 (103).
    MmStatus checkValues(const MMCopyManager_t& row);

    // ---- Generic row operations (trusted WHERE and SET texts) -----------------------------------
    MmStatus getRowForQuery(char* where, MMCopyManager_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMCopyManager_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMCopyManager_t*& list, const char* file, int line);

    // ---- Copy managers -------------------------------------------------------------------------
    // 261 when there is no such copy manager or the read fails; the row untouched.
    MmStatus getInfo(int copyManagerId, MMCopyManager_t& row, DBtran* tran);
    // The copy manager of the drive pool's controller; 261 when the pool, controller or copy
    // manager is missing.
    MmStatus getInfoByDrivePoolId(int drivePoolId, MMCopyManager_t& row, DBtran* tran);
    MmStatus getList(MMCopyManager_t*& list, int& count, DBtran* tran);
    // Inserts the row (empty name: "CopyManager") with count 0 and names it <name><id>; name (a
    // buffer of at least 257 bytes), the row and id receive the final name and number. A final
    // name over 256 characters answers 112. Without the caller's transaction the insert and the
    // naming run in one of their own, so a failed add leaves no row.
    MmStatus addCopyManager(MMCopyManager_t& row, int& id, char* name, DBtran* tran);
    // None deleted is success; 287.
    MmStatus removeCopyManager(int copyManagerId, DBtran* tran);
    // Null text: -1 with no status; 111, 112 (over 256 / 32 characters), 289.
    MmStatus setCopyManagerName(int copyManagerId, char* name, DBtran* tran);
    MmStatus setFirmwareRevision(int copyManagerId, char* revision, DBtran* tran);
    // The limit alone; the count is not changed.
    MmStatus setConcurrencyLimit(int copyManagerId, int limit, DBtran* tran);
    // Sets the count of concurrent uses: 261 unknown copy manager; 303 (error flag set, nothing
    // written) for a count below 0 or above the limit; 289 a failed update.
    MmStatus setConcurrencyCount(int copyManagerId, int count, DBtran* tran);
    // Every copy manager's count to 0.
    MmStatus resetAllConcurrencyCount(DBtran* tran);
    // Raises the count of the pool's copy manager by one: 261 (no write) when the pool has none,
    // 303 when the count would pass the limit.
    MmStatus incrementConcurrencyCount(int drivePoolId, DBtran* tran);
    // Lowers it by one, never below 0 (whatever the limit); 261 when the pool has none.
    MmStatus decrementConcurrencyCount(int drivePoolId, DBtran* tran);

private:
    MmStatus updateManager(int copyManagerId, const std::string& set, const char* extraCondition, DBtran* tran,
                           int* returnCode = nullptr);
};
