#pragma once

// Master pools: a library's pools of drives (or disk mount paths), table MMMasterPool. A master
// pool is on line when its soft state and enabled flag are both on; switching it off or on posts
// 0x20000047 / 0x20000048 with the library and the pool's name.
//
//   MMMasterPoolDB pools(log);
//   MMMasterPool_t row;
//   row.LibraryId = libraryId;
//   zkstrcpy(row.MasterPoolName, "Pool", sizeof row.MasterPoolName);
//   int id = 0;
//   if (pools.createMasterPool(row, id, tran) == 0) use(id, row.MasterPoolName);   // "Pool<id>"
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null: each statement then runs by itself at isolation type 4). Only
// createMasterPool and deleteMasterPool open a transaction of their own when given none. Lists
// come in ascending MasterPoolId (null and 0 when empty) and are freed with DeleteList. One
// object serves one caller at a time.

#include "Db/Tbl/MMMasterPool.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

namespace mmdb::masterpool {
inline constexpr int kOfflineEvent = 0x20000047;
inline constexpr int kOnlineEvent = 0x20000048;
}  // namespace mmdb::masterpool

class MMMasterPoolDB : public MMBaseDB {
public:
    explicit MMMasterPoolDB(MMDebug& logger);
    ~MMMasterPoolDB() override;

    // ---- Look-ups (261 when none matches or the read fails; the row untouched) -----------------
    MmStatus getInfo(int masterPoolId, MMMasterPool_t& row, DBtran* tran);
    // 109 for a null name, nothing read.
    MmStatus getInfo(const char* name, MMMasterPool_t& row, DBtran* tran);
    MmStatus getInfoByDrivePoolId(int drivePoolId, MMMasterPool_t& row, DBtran* tran);

    // ---- Lists ---------------------------------------------------------------------------------
    MmStatus getList(MMMasterPool_t*& list, int& count, DBtran* tran);  // every pool above 0
    MmStatus getList(int libraryId, MMMasterPool_t*& list, int& count, DBtran* tran);
    // The master pools of the library that holds the media side's media (empty: 0, null, 0).
    MmStatus getListByMediaSideId(int mediaSideId, MMMasterPool_t*& list, int& count, DBtran* tran);

    // ---- Life cycle ----------------------------------------------------------------------------
    // Inserts the row under a placeholder name and renames it to the given name followed by its
    // new number ("Pool" → "Pool12"), in one transaction (its own when given none). 103 for a row
    // with a number or without a library, 111/112 for an empty or too long name (given or
    // final, at most 256 bytes), all before any statement. The stored description is empty;
    // Descript is null on return.
    MmStatus createMasterPool(MMMasterPool_t& row, int& masterPoolId, DBtran* tran);
    // Deletes the row (none is success); drives and drive pools on it are the callers' concern.
    MmStatus deleteMasterPool(int masterPoolId, DBtran* tran);

    // ---- Switches (a flag already at its target is not written) --------------------------------
    MmStatus setSoftStateDisabled(int masterPoolId, DBtran* tran);
    MmStatus setSoftStateEnabled(int masterPoolId, DBtran* tran);
    MmStatus setDisabled(int masterPoolId, DBtran* tran);
    MmStatus setEnabled(int masterPoolId, DBtran* tran);
    // Soft state 1 on every pool; no event.
    MmStatus enableSoftStatesForAll(DBtran* tran);
    // Posts the event with the library and the name: flags 256 for the switching events, else 0.
    // The transaction is not used.
    MmStatus postInfoEvent(const MMMasterPool_t& row, int eventId, DBtran* tran);

    // ---- Counters and single columns -----------------------------------------------------------
    MmStatus incrementTotalDrives(int masterPoolId, int count, DBtran* tran);
    // Never below 0: 103 when the row holds fewer drives (also when a concurrent decrement took
    // them first), nothing written.
    MmStatus decrementTotalDrives(int masterPoolId, int count, DBtran* tran);
    // 103 when the value exceeds TotalDrives.
    MmStatus setMaxSwitchForHost(int masterPoolId, int value, DBtran* tran);
    // 109 null, 111 empty, 112 longer than 256 bytes; nothing written then.
    MmStatus renameMasterPool(int masterPoolId, const char* name, DBtran* tran);
    // The same update without the length checks; 109 for null.
    MmStatus setMasterpoolName(int masterPoolId, const char* name, DBtran* tran);
    // Through the shared description procedure; -1 (error state untouched) unless it answers
    // RetCode 0. Null stores the empty text.
    MmStatus setDescription(int masterPoolId, const char* text, DBtran* tran);
    // Nothing to free: answers 0.
    MmStatus freeAllMasterPools(DBtran* tran);

    // ---- Questions and checks (checkString is the base's) --------------------------------------
    // Both flags equal to 1.
    void isMasterPoolOnline(const MMMasterPool_t& row, bool& online);
    // Both flags non-zero; online untouched when the read fails.
    MmStatus isMasterPoolOnline(int masterPoolId, bool& online, DBtran* tran);
    // A name of 1 to 256 bytes, MasterPoolId 0 and a LibraryId (103 otherwise).
    MmStatus checkValues(const MMMasterPool_t& row);

    // ---- Wrappers of the generic row operations (trusted WHERE and SET texts) -------------------
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMasterPool_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus getRowForQuery(char* where, MMMasterPool_t& row, DBtran* tran);
    void DeleteList(MMMasterPool_t*& list, const char* file, int line);
};
