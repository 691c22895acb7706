#pragma once

// Data-mover hosts: one row of table MMHost per host that the media-management service works
// with.
//
//   MMHostDB hosts(log);
//   MMHost_t host;
//   if (hosts.getInfoByLmsId(libraryControllerId, host, tran) == 0) use(host.ClientId);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMHost.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMHostDB : public MMBaseDB {
public:
    explicit MMHostDB(MMDebug& logger);
    ~MMHostDB() override;

    // The host of a library controller: 0 with the row; -1 with 261 (none, or a failed read)
    // and the row untouched.
    MmStatus getInfoByLmsId(int libraryControllerId, MMHost_t& row, DBtran* tran);

    // The first row matching the WHERE text (trusted SQL); 261 when none matches or the read
    // fails. Without a transaction the read runs at isolation type 4.
    MmStatus getRowForQuery(char* where, MMHost_t& row, DBtran* tran);
};
