#pragma once

// Volume reconciliation tasks: rows of MMVolReconTask, one per job, copy, library and mount path
// (the key, in that order), with the task's options, status, last status change and the counts
// of chunks and volumes found, pruned and failed. Inserts (stamping the status time), reads,
// lists in key order, rewrites, removes, and sets a task's status or options.
//
//   MMVolReconTaskDB tasks(log);
//   tasks.updateVolReconTaskStatus(jobId, copyId, libraryId, mountPathId, status, nullptr);
//
// Answers 0, or -1 with the status in the error state. The three update operations open their
// own transaction when given none. executeUpdateQuery, getRowForQuery, GetListForQuery and
// deleteRowForQuery take ready SQL texts: trusted-SQL entries (a null WHERE reaches every row).

#include "Db/Tbl/MMVolReconTask.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMVolReconTaskDB : public MMBaseDB {
public:
    explicit MMVolReconTaskDB(MMDebug& logger);
    ~MMVolReconTaskDB() override;

    // ---- Row operations ------------------------------------------------------------------------
    // 261 when none; the row untouched.
    MmStatus getRowForQuery(char* where, MMVolReconTask_t& row, DBtran* tran);
    // Null order: key order.
    MmStatus GetListForQuery(char* where, char* orderBy, MMVolReconTask_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Longer than greatest: 112; an empty text passes.
    int checkString(const char* text, int greatest);
    int checkValues(const MMVolReconTask_t& row);
    // No row deleted is success; 287 otherwise.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    // Stamps StatusUpdateTime with now (64-bit), inserts; 264 for an existing key, 288 otherwise.
    MmStatus addVolReconTaskRow(MMVolReconTask_t& row, DBtran* tran);
    // Sets one integer column of the task. Only a declared integer column of the table (any
    // letter case) is accepted: anything else answers -1 with 103 and runs nothing. A job number
    // beyond 32 bits matches no task.
    MmStatus setIntValueForField(long long jobId, int copyId, int libraryId, int mountPathId, const char* column,
                                 int value, DBtran* tran);
    void DeleteList(MMVolReconTask_t*& list, const char* file, int line);

    // ---- Tasks -----------------------------------------------------------------------------------
    MmStatus getInfo(int jobId, int copyId, int libraryId, int mountPathId, MMVolReconTask_t& row, DBtran* tran);
    MmStatus getList(MMVolReconTask_t*& list, int& count, DBtran* tran);
    MmStatus addVolReconTask(MMVolReconTask_t& row, DBtran* tran);
    // A missing task is success.
    MmStatus removeVolReconTask(int jobId, int copyId, int libraryId, int mountPathId, DBtran* tran);
    // Writes every column over the task with the row's key: a missing task or any failure 289
    // (no text, no error flag).
    MmStatus updateVolReconTask(MMVolReconTask_t& row, DBtran* tran);
    // Status and StatusUpdateTime (now, 32-bit) together or, in the own transaction, not at all.
    // A missing task is success.
    MmStatus updateVolReconTaskStatus(long long jobId, int copyId, int libraryId, int mountPathId, int status,
                                      DBtran* tran);
    MmStatus updateVolReconTaskOption(long long jobId, int copyId, int libraryId, int mountPathId, int options,
                                      DBtran* tran);
};
