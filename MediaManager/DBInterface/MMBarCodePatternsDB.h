#pragma once

// Barcode patterns: named rules over media barcodes (table MMBarCodePatterns), each with any
// number of conditions (MMBarCodePatternConditionsDB) and linked to spare pools through
// MMSpareGroupToPatterns. Every field is stored unchanged; the matching runs in the database.
//
//   MMBarCodePatternsDB patterns(log);
//   int patternId = 0;
//   patterns.addBarCodePatterns(pattern, patternId, tran);
//   patterns.deleteByPatternId(patternId, tran);   // its conditions, then the pattern
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object; neither class opens a transaction, so multi-step work is atomic only inside the
// caller's. Updates and deletes that match no row succeed. Lists are by PatternId and freed with
// DeleteList. Names and descriptions reach SQL as quoted data.

#include "Db/Tbl/MMBarCodePatterns.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMBarCodePatternsDB : public MMBaseDB {
public:
    explicit MMBarCodePatternsDB(MMDebug& logger);
    ~MMBarCodePatternsDB() override;

    // Inserts the record, which comes back with its new PatternId (264 duplicate, 288).
    MmStatus addBarCodePatterns(MMBarCodePatterns_t& pattern, DBtran* tran);
    // Name 1..128 (111, 112; no statement); inserts name, description and flag (the argument's
    // PatternId is ignored) and reports the new number.
    MmStatus addBarCodePatterns(MMBarCodePatterns_t pattern, int& patternId, DBtran* tran);
    // Name 1..127 (111, 112; no statement); rewrites name, description and flag of the pattern.
    MmStatus changePattern(MMBarCodePatterns_t pattern, DBtran* tran);
    // Deletes the pattern's conditions, then the pattern; its spare-pool links stay. When the
    // conditions cannot be deleted the pattern stays and their status and text are taken over.
    MmStatus deleteByPatternId(int patternId, DBtran* tran);
    MmStatus getPatternInfo(int patternId, MMBarCodePatterns_t& pattern, DBtran* tran);  // none: 261
    MmStatus getPatterns(MMBarCodePatterns_t*& list, int& count, DBtran* tran);
    // The patterns linked to the spare pool.
    MmStatus getPatterns(int spareGroupId, MMBarCodePatterns_t*& list, int& count, DBtran* tran);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus getRowForQuery(char* where, MMBarCodePatterns_t& pattern, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMBarCodePatterns_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMBarCodePatterns_t*& list, const char* file, int line);
};
