#pragma once

// The SAN switches reached over the network (table MMSanSwitchProxy): number, alias, address,
// login and password.
//
//   MMSanSwitchProxyDB switches(log);
//   MMSanSwitchProxy_t row;  // alias left empty: named "SanSwitch_<number>"
//   int switchId = 0;
//   switches.addMMS2SanSwitchProxy(row, switchId, tran);
//
// Every statement runs on the caller's transaction, or without one as a statement of its own;
// only the naming add opens a transaction of its own, when the caller passes none. Addresses are
// data (quotes doubled). The password is stored as given and never reaches a log line. One object
// serves one caller at a time.

#include "Db/Tbl/MMSanSwitchProxy.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSanSwitchProxyDB : public MMBaseDB {
public:
    explicit MMSanSwitchProxyDB(MMDebug& logger);
    ~MMSanSwitchProxyDB() override;

    // One row: -1 with 261 and the record untouched when none matches. A null address: 109.
    MmStatus getInfo(int switchId, MMSanSwitchProxy_t& row, DBtran* tran);
    MmStatus getInfo(const char* switchIP, MMSanSwitchProxy_t& row, DBtran* tran);
    MmStatus getList(MMSanSwitchProxy_t*& list, int& count, DBtran* tran);  // by SwitchId

    // Inserts the row as given; its SwitchId receives the new number.
    MmStatus addMMS2SanSwitchProxy(MMSanSwitchProxy_t& row, DBtran* tran);
    // As above, then an empty alias becomes "SanSwitch_<number>" in the table and the row; all or
    // nothing in its own transaction when the caller passes none.
    MmStatus addMMS2SanSwitchProxy(MMSanSwitchProxy_t& row, int& switchId, DBtran* tran);
    // No row matched is success. By address: every row of that address, and only those (109 for a
    // null address, nothing run).
    MmStatus removeMMS2SanSwitchProxy(int switchId, DBtran* tran);
    MmStatus removeMMS2SanSwitchProxy(const char* switchIP, DBtran* tran);
    // Alias, address, login and password of the row; the number never changes.
    MmStatus updateSanSwitchProxy(int switchId, const MMSanSwitchProxy_t& row, DBtran* tran);

    // ---- Wrappers of the generic row operations ---------------------------------------------------
    MmStatus GetRowForQuery(char* where, MMSanSwitchProxy_t& row, int& rc, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMSanSwitchProxy_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
    MmStatus checkValues(const MMSanSwitchProxy_t& row);  // every row is accepted
    void DeleteList(MMSanSwitchProxy_t*& list, const char* file, int line);
};
