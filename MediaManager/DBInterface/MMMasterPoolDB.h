#pragma once

// Master pools: the pools of drives (or disk mount paths) of one library (table MMMasterPool).
//
//   MMMasterPoolDB pools(log);
//   MMMasterPool_t* list = nullptr; int count = 0;
//   if (pools.getListByMediaSideId(sideId, list, count, tran) == 0) { use(list, count); }
//   pools.DeleteList(list, __FILE__, __LINE__);
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null). Lists come in ascending MasterPoolId. One object serves one caller
// at a time.

#include "Db/Tbl/MMMasterPool.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMasterPoolDB : public MMBaseDB {
public:
    explicit MMMasterPoolDB(MMDebug& logger);
    ~MMMasterPoolDB() override;

    // The master pools of the library that holds the media side's media (empty: 0, null, 0).
    MmStatus getListByMediaSideId(int mediaSideId, MMMasterPool_t*& list, int& count, DBtran* tran);

    // ---- Wrappers of the generic row operations (trusted WHERE and SET texts) -------------------
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMasterPool_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus getRowForQuery(char* where, MMMasterPool_t& row, DBtran* tran);
    void DeleteList(MMMasterPool_t*& list, const char* file, int line);
};
