#pragma once

// The snapshot engines: one row of SMSnapShotEngine per engine that takes array snapshots for a
// vendor, numbered by its caller (the table has no serial column).
//
//   SMSnapShotEngineDB engines(log);
//   SMSnapShotEngine_t engine;  engine.SnapShotEngineId = 7;  …
//   int id = 0;
//   if (engines.addSnapShotEngine(engine, id, tran) != 0) report(engines.getErrorCode());
//   SMSnapShotEngine_t* list = nullptr; int count = 0;
//   engines.getList(list, count, tran, 1);          // engines with capability bit 1 first
//   engines.DeleteList(list, __FILE__, __LINE__);
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). Only
// updateSnapShotEngineRow opens a transaction of its own. Removing an engine does not look at the
// control hosts or snapshot records that name it.

#include "Db/Tbl/SMSnapShotEngine.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMSnapShotEngineDB : public SMRecordDB<SMSnapShotEngine> {
public:
    explicit SMSnapShotEngineDB(MMDebug& logger);
    ~SMSnapShotEngineDB() override;

    // SnapVendorName, SnapEngineName and SnapEngineDLL at most 512 characters each (112).
    MmStatus checkValues(const SMSnapShotEngine_t& row);
    // checkValues, then the insert (264 duplicate number, 288); the record gets the stored row.
    MmStatus addSnapShotEngineRow(SMSnapShotEngine_t& row, DBtran* tran);
    // One integer column (i, b or x; any letter case; else 103) of the engine; 0 also when the
    // engine has no row.
    MmStatus setIntValueForField(int engineId, const char* column, int value, DBtran* tran);

    // 261 when the number has no row (0 included: it is read like any other).
    MmStatus getInfo(int engineId, SMSnapShotEngine_t& row, DBtran* tran);
    // Every engine but number 0. order: 0 by number; 1 or 2 the engines whose Capabilities has
    // that bit first, each group by number; any other value answers -1 and reads nothing, with
    // the list, count and error state untouched.
    MmStatus getList(SMSnapShotEngine_t*& list, int& count, DBtran* tran, int order);
    // The engines of one vendor (null: vendor ""), in the same orders.
    MmStatus getList(SMSnapShotEngine_t*& list, const char* vendorName, int& count, DBtran* tran, int order);
    // On success engineId receives the stored number; on failure it is untouched.
    MmStatus addSnapShotEngine(SMSnapShotEngine_t& row, int& engineId, DBtran* tran);
    // Writes every column of the record over the engine of its number, in the caller's
    // transaction or an own one; a number without a row answers -1 with 289 alone.
    MmStatus updateSnapShotEngineRow(SMSnapShotEngine_t& row, DBtran* tran);
    // 0 also when the number has no row.
    MmStatus removeSnapShotEngine(int engineId, DBtran* tran);
    void DeleteList(SMSnapShotEngine_t*& list, const char* source, int line);

private:
    MmStatus listInOrder(SMSnapShotEngine_t*& list, int& count, DBtran* tran, int order, const std::string& where);
};
