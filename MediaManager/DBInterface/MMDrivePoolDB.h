#pragma once

// Drive pools: the drives of a master pool that one data mover reaches (table MMDrivePool).
//
//   MMDrivePoolDB pools(log);
//   MMDrivePool_t pool;
//   if (pools.getInfo(drivePoolId, pool, tran) == 0) show(pool.DrivePoolName);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMDrivePool.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDrivePoolDB : public MMBaseDB {
public:
    explicit MMDrivePoolDB(MMDebug& logger);
    ~MMDrivePoolDB() override;

    // The row with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched. Without a transaction the read runs at isolation type 4.
    MmStatus getInfo(int drivePoolId, MMDrivePool_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDrivePool_t& row, DBtran* tran);

    // The drive pools of the master pool, in DrivePoolId order (null and 0 when none); failures
    // 283, 262, 105, 259 leave no list and count 0. The caller frees the list with DeleteList.
    MmStatus getListByMasterPoolId(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);

    // A null order keeps DrivePoolId order; file and line name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDrivePool_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMDrivePool_t*& list, const char* file, int line);
};
