#pragma once

// Holders of reservations: one row of MMResourceToJob per job holding a reservation (MMResource),
// with the bits it keeps and the time it last gave some up.
//
//   MMResourceToJobDB holders(log);
//   MMResourceToJob_t* list = nullptr; int count = 0;
//   if (holders.getListByJobAndResId(jobId, reservationId, list, count, nullptr) == 0 && count > 0) held();
//
// Answers 0, or -1 with the status in the error state (context name "MMResourceDB"). Reads run
// outside the caller's transaction at isolation type 4; writes join it. One object serves one
// caller at a time.

#include "Db/Tbl/MMResourceToJob.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMResourceToJobDB : public MMBaseDB {
public:
    explicit MMResourceToJobDB(MMDebug& logger);
    // failureLogging: whether the operations that say so write their failure lines.
    MMResourceToJobDB(MMDebug& logger, bool failureLogging);
    ~MMResourceToJobDB() override;

    // The job's holder rows of the reservation, by RCID (null and 0 when none).
    MmStatus getListByJobAndResId(long long jobId, int reservationId, MMResourceToJob_t*& list, int& count,
                                  DBtran* tran);
    // Every holder of the reservation counts as using it again (ReleaseTime 0); no holder is
    // success.
    MmStatus resetReleaseTime(int reservationId, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // Reads ignore the transaction.
    MmStatus GetRowForQuery(char* where, MMResourceToJob_t& row, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMResourceToJob_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success (287 / 289 otherwise).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMResourceToJob_t*& list, const char* file, int line);

    bool failureLogging() const { return failureLogging_; }

private:
    bool failureLogging_ = true;
};
