#pragma once

// NDMP servers registered as clients: the rows of table MMNDMPHostInfo, one per way of reaching
// a client's NDMP service (login, password, port) with what the device reported of itself.
//
//   MMNDMPHostInfoDB ndmp(log);
//   MMNDMPHostInfo_t host;
//   bool isNdmpHost = ndmp.getInfoByClientId(clientId, host, nullptr) == 0;
//
// One object serves one caller at a time. The row's Password never reaches a log line.

#include "Db/Tbl/MMNDMPHostInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMNDMPHostInfoDB : public MMBaseDB {
public:
    explicit MMNDMPHostInfoDB(MMDebug& logger);
    ~MMNDMPHostInfoDB() override;

    // The first NDMP row of the client (by NDMPHostId): 0 with the row; -1 with 261 (database
    // code 100 when the client has none) and the record untouched.
    MmStatus getInfoByClientId(int clientId, MMNDMPHostInfo_t& row, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMNDMPHostInfo -------------------------------
    MmStatus getRowForQuery(char* where, MMNDMPHostInfo_t& row, DBtran* tran);
};
