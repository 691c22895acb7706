#pragma once

// The SAN data paths recorded for each client (table MMSanDataPathHistory): the path text of any
// length, whether it is the valid one, when it was recorded and last used.
//
//   MMSanDataPathHistoryDB paths(log);
//   MMSanDataPathHistory_t* list = nullptr;
//   int count = 0;
//   if (paths.getValidList(clientId, list, count, tran) == 0) { …; paths.DeleteList(list, __FILE__, __LINE__); }
//
// Every statement runs on the caller's transaction, or without one as a statement of its own.
// Lists come in the database's order. One object serves one caller at a time.

#include "Db/Tbl/MMSanDataPathHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSanDataPathHistoryDB : public MMBaseDB {
public:
    explicit MMSanDataPathHistoryDB(MMDebug& logger);
    ~MMSanDataPathHistoryDB() override;

    // Lists (null and 0 when none; on failure 283, 262, 105 or 259 with count 0).
    MmStatus getList(MMSanDataPathHistory_t*& list, int& count, DBtran* tran);
    MmStatus getList(int clientId, MMSanDataPathHistory_t*& list, int& count, DBtran* tran);
    MmStatus getValidList(MMSanDataPathHistory_t*& list, int& count, DBtran* tran);
    MmStatus getValidList(int clientId, MMSanDataPathHistory_t*& list, int& count, DBtran* tran);

    // Inserts the row as given (264 duplicate, 288 other failure); the stored row is copied back.
    MmStatus addMMS2SanDataPathHistory(MMSanDataPathHistory_t& row, DBtran* tran);
    // Every row of the client, valid or not.
    MmStatus removeMMS2SanDataPathHistory(int clientId, DBtran* tran);
    // Only the client's valid rows; no row matched is success.
    MmStatus updateLastAccessTime(int clientId, int accessTime, DBtran* tran);
    MmStatus setDataPathInvalid(int clientId, DBtran* tran);

    // ---- Wrappers of the generic row operations ---------------------------------------------------
    MmStatus GetRowForQuery(char* where, MMSanDataPathHistory_t& row, int& rc, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMSanDataPathHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
    MmStatus checkValues(const MMSanDataPathHistory_t& row);  // every row is accepted
    void DeleteList(MMSanDataPathHistory_t*& list, const char* file, int line);

private:
    MmStatus listWhere(const char* format, int clientId, MMSanDataPathHistory_t*& list, int& count, DBtran* tran);
    MmStatus updateValid(int clientId, const char* set, DBtran* tran);
};
