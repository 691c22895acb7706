#pragma once

// When an operation on an entity becomes enabled: the rows of table MMEntityAction, one per
// entity (id and type) and operation type, with the enable time, its time zone and a second
// time value (UNCEnableTime). Reads, inserts and updates rows directly, and sets or updates an
// enable time through the procedure MMSetEntityAction, which answers the old and new values.
//
//   MMDebug log;
//   MMEntityActionDB actions(log);
//   int zone = 0, uncTime = 0;
//   actions.getEntityActionValues(entityId, entityType, operation, zone, uncTime);  // 0, 0 if none
//
// The three table operations take no transaction: each runs on a transaction object of its own
// that is never started, so each statement takes effect at once and never joins a caller's
// transaction. The insert and the update do not fall back on each other.

#include <string>

#include "Db/Proc/MMSetEntityAction.h"
#include "Db/Tbl/MMEntityAction.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMEntityActionDB : public MMBaseDB {
public:
    explicit MMEntityActionDB(MMDebug& logger);
    ~MMEntityActionDB() override;

    // The row's EnableTimeZone and UNCEnableTime: 0 with both 0 when there is no row; -1 with
    // 261 (both 0) when the read fails.
    MmStatus getEntityActionValues(int entityId, int entityType, int operationType, int& enableTimeZone,
                                   int& uncEnableTime);
    // Updates the row's three values: 0 also when there is no row (none is created); -1 with 289.
    MmStatus updateEntityActionValues(int entityId, int entityType, int operationType, int enableTimeZone,
                                      int enableTime, int uncEnableTime);
    // Inserts a row: -1 with 264 when it exists (the row stays as it was), 288 otherwise.
    MmStatus setEntityActionValues(int entityId, int entityType, int operationType, int enableTimeZone,
                                   int enableTime, int uncEnableTime);

    // Sets or updates the enable time through MMSetEntityAction and answers the old and new time
    // and time zone as texts. -1 when the call fails (error state untouched) or the procedure
    // reports an error code (an error line is written); the outputs are then left unchanged.
    MmStatus setOrUpdateEnableTime(int entityId, int entityType, int operationType, int enableTimeZone,
                                   int enableTime, std::string& oldTime, std::string& oldTimeZone,
                                   std::string& newTime, std::string& newTimeZone, DBtran* tran);
    MmStatus setOrUpdateEnableTime(int entityId, int entityType, int operationType, int enableTimeZone,
                                   int enableTime, std::string& oldTime, std::string& oldTimeZone,
                                   std::string& newTime, std::string& newTimeZone);

    // ---- Wrappers of the generic row operations on MMEntityAction; rc is the database code -----
    MmStatus getRowForQuery(char* where, MMEntityAction_t& row, int& rc, DBtran* tran);
    MmStatus executeInsertQuery(MMEntityAction_t& row, int& rc, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
};
