#pragma once

// Provisioning actions of users (table SProvAction): an operation type and its status for one
// provisioned LUN, host and user, with the action's criteria, expiration date and water marks.
//
//   SProvActionDB actions(log);
//   SProvAction_t action;  action.LUNId = 31;  action.HostId = 2;  action.UserId = 9;
//   int id = 0;
//   actions.addAction(action, id, tran);
//   actions.updateStatus(id, 3, tran);                    // 0, or the table layer's code
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvAction.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvActionDB;
struct SProvActionDBTraits : SProvTraitsDefaults {
    using Binding = SProvAction;
    static constexpr const char* contextName = "SProvActionDB";
    static constexpr const char* keyWhere = "ActionId = %d";
    static constexpr auto key = &SProvAction_t::ActionId;
    static constexpr bool enabledAndFlags = false;
    static constexpr const char* unsetMessage = ":%s:%d: LUNId or UserId or HostId is not set.";
    static bool valuesSet(const SProvAction_t& row) { return row.LUNId != 0 && row.HostId != 0 && row.UserId != 0; }
};

class SProvActionDB : public SMCatalogueDB<SProvActionDB, SProvActionDBTraits> {
public:
    explicit SProvActionDB(MMDebug& logger);
    ~SProvActionDB() override;

    // Lists in ActionId order, freed with DeleteList.
    MmStatus getListByLUNId(int lunId, SProvAction_t*& list, int& count, DBtran* tran);
    MmStatus getListByUserId(int userId, SProvAction_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int hostId, SProvAction_t*& list, int& count, DBtran* tran);
    // Checks (LUNId, HostId and UserId not 0, else 103) and inserts; actionId receives the new
    // ActionId (untouched on failure).
    MmStatus addAction(SProvAction_t& row, int& actionId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteAction(int actionId, DBtran* tran);
    MmStatus deleteByLUNId(int lunId, DBtran* tran);
    MmStatus deleteByUserId(int userId, DBtran* tran);
    MmStatus deleteByHostId(int hostId, DBtran* tran);
    // Status := the value. 0 when done or when no row has the id; else the table layer's code.
    MmStatus updateStatus(int actionId, int status, DBtran* tran);
};
