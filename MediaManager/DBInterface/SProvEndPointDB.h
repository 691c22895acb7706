#pragma once

// Provisioning end points (table SProvEndPoint): an end point of a client tied to a user, keyed
// by (EndPointId, UserId), so one end point has one row per user. Operations by EndPointId act
// on the rows of every user of the end point.
//
//   SProvEndPointDB endPoints(log);
//   SProvEndPoint_t row;  row.EndPointId = 5;  row.ClientId = 2;  row.UserId = 9;
//   int id = 0;
//   endPoints.addEndPoint(row, id, tran);                // id == 5
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h); getInfo
// reads the first row in "EndPointId, UserId" order.

#include "Db/Tbl/SProvEndPoint.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvEndPointDB;
struct SProvEndPointDBTraits : SProvTraitsDefaults {
    using Binding = SProvEndPoint;
    static constexpr const char* contextName = "SProvEndPointDB";
    static constexpr const char* keyWhere = "endPointId = %d";
    static constexpr auto key = &SProvEndPoint_t::EndPointId;
    static constexpr const char* unsetMessage = ":%s:%d: ClientId or endPointId is not set.";
    static bool valuesSet(const SProvEndPoint_t& row) { return row.ClientId != 0 && row.EndPointId != 0; }
};

class SProvEndPointDB : public SMCatalogueDB<SProvEndPointDB, SProvEndPointDBTraits> {
public:
    explicit SProvEndPointDB(MMDebug& logger);
    ~SProvEndPointDB() override;

    MmStatus getListByClientId(int clientId, SProvEndPoint_t*& list, int& count, DBtran* tran);
    // Checks (ClientId and EndPointId not 0, else 103) and inserts; endPointId receives the
    // caller's EndPointId (untouched on failure; 264 for a user the end point has already).
    MmStatus addEndPoint(SProvEndPoint_t& row, int& endPointId, DBtran* tran);
    // Deletes (every user's row of the end point); no row is success.
    MmStatus deleteEndPoint(int endPointId, DBtran* tran);
    MmStatus deleteByClientId(int clientId, DBtran* tran);
};
