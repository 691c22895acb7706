#pragma once

// Provisioning hosts (table SProvHost): a client tied, as a provisioning host, to a user or a
// user group, with a description of any length.
//
//   SProvHostDB hosts(log);
//   SProvHost_t host;  host.ClientId = 2;  host.GroupId = 4;
//   int id = 0;
//   hosts.addHost(host, id, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvHost.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvHostDB;
struct SProvHostDBTraits : SProvTraitsDefaults {
    using Binding = SProvHost;
    static constexpr const char* contextName = "SProvHostDB";
    static constexpr const char* keyWhere = "SProvHostId = %d";
    static constexpr auto key = &SProvHost_t::SProvHostId;
    static constexpr const char* unsetMessage = ":%s:%d: ClientId or UserId/GroupId is not set.";
    static bool valuesSet(const SProvHost_t& row) {
        return row.ClientId != 0 && (row.UserId != 0 || row.GroupId != 0);
    }
};

class SProvHostDB : public SMCatalogueDB<SProvHostDB, SProvHostDBTraits> {
public:
    explicit SProvHostDB(MMDebug& logger);
    ~SProvHostDB() override;

    // Lists in SProvHostId order, freed with DeleteList.
    MmStatus getListByUserId(int userId, SProvHost_t*& list, int& count, DBtran* tran);
    MmStatus getListByClientId(int clientId, SProvHost_t*& list, int& count, DBtran* tran);
    // Checks (ClientId, and a user or a group, not 0, else 103) and inserts; hostId receives
    // the new SProvHostId (untouched on failure).
    MmStatus addHost(SProvHost_t& row, int& hostId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteHost(int hostId, DBtran* tran);
    MmStatus deleteByUserId(int userId, DBtran* tran);
    MmStatus deleteByClientId(int clientId, DBtran* tran);
    MmStatus deleteByGroupId(int groupId, DBtran* tran);
};
