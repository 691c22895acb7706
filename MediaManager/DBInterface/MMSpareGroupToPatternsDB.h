#pragma once

// Links of spare pools to barcode patterns (table MMSpareGroupToPatterns): media whose barcode
// matches a linked pattern belong in that pool. One row per pool and pattern.
//
//   MMSpareGroupToPatternsDB links(log);
//   if (links.addSpareGroupToPatterns(poolId, patternId, tran) != 0) report(links.getErrorCode());
//
// Every operation answers 0, or -1 with the status in the error state, and opens no transaction
// of its own. Lists come in SpareGroupId, PatternId order. One object serves one caller at a time.

#include "Db/Tbl/MMSpareGroupToPatterns.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSpareGroupToPatternsDB : public MMBaseDB {
public:
    explicit MMSpareGroupToPatternsDB(MMDebug& logger);
    ~MMSpareGroupToPatternsDB() override;

    // 264 for a link that exists, 288 for another failure.
    MmStatus addSpareGroupToPatterns(MMSpareGroupToPatterns_t& link, DBtran* tran);
    MmStatus addSpareGroupToPatterns(int spareGroupId, int patternId, DBtran* tran);

    // Deleting no row is success; 287 on failure. The first two need a transaction (109 without
    // one, before any statement).
    MmStatus deleteBySpareGroupId(int spareGroupId, DBtran* tran);
    MmStatus deleteByPatternId(int patternId, DBtran* tran);
    // The link of this pattern (first) to this pool (second).
    MmStatus deleteSpareGroupToPattern(int patternId, int spareGroupId, DBtran* tran);

    // The links of a pool / of a pattern (null and 0 when none).
    MmStatus getPatterns(int spareGroupId, MMSpareGroupToPatterns_t*& list, int& count, DBtran* tran);
    MmStatus getSpareGroups(int patternId, MMSpareGroupToPatterns_t*& list, int& count, DBtran* tran);

    // Trusted-SQL entry: the WHERE and ORDER BY texts are ready SQL.
    MmStatus GetListForQuery(char* where, char* orderBy, MMSpareGroupToPatterns_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMSpareGroupToPatterns_t*& list, const char* file, int line);

private:
    // 109 without a transaction; else deletes the rows whose column holds id.
    MmStatus deleteOneColumn(const char* column, int id, DBtran* tran);
};
