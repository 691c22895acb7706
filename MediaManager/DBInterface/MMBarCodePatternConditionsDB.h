#pragma once

// The conditions of barcode patterns (table MMBarCodePatternConditions): a pattern text, an
// auxiliary parameter text and a type, known only by their pattern. Added one at a time and
// removed all together for a pattern.
//
//   MMBarCodePatternConditionsDB conditions(log);
//   conditions.addBarCodePatternConditions(condition, tran);
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object. Lists come in no set order and are freed with DeleteList.

#include "Db/Tbl/MMBarCodePatternConditions.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMBarCodePatternConditionsDB : public MMBaseDB {
public:
    explicit MMBarCodePatternConditionsDB(MMDebug& logger);
    ~MMBarCodePatternConditionsDB() override;

    // Inserts the record unchecked (264 duplicate, 288).
    MmStatus addBarCodePatternConditions(MMBarCodePatternConditions_t& condition, DBtran* tran);
    // Every condition of the pattern; none is success.
    MmStatus deleteByPatternId(int patternId, DBtran* tran);
    MmStatus getPatterns(MMBarCodePatternConditions_t*& list, int& count, DBtran* tran);
    // The conditions of every pattern linked to the spare pool.
    MmStatus getPatterns(int spareGroupId, MMBarCodePatternConditions_t*& list, int& count, DBtran* tran);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus GetListForQuery(char* where, char* orderBy, MMBarCodePatternConditions_t*& list, int& count,
                             DBtran* tran, const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMBarCodePatternConditions_t*& list, const char* file, int line);
};
