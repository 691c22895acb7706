#pragma once

// Library host information: for a library controller that reaches its library through an NDMP
// host, one row of MMLibraryHostInfo with that host, its network name, the library's device
// name on it, the server version and the host's client. Rows have no key: several may share a
// controller or a network name, and the look-ups answer the first.
//
//   MMLibraryHostInfoDB info(log);
//   info.addLibraryHostInfo(row, &tran);      // inserts and deletes need a transaction
//   info.setServerVersion(controllerId, "4", nullptr);
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object. Setters and deletes that match no row succeed. Texts reach SQL as quoted data.

#include <cstddef>

#include "Db/Tbl/MMLibraryHostInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryHostInfoDB : public MMBaseDB {
public:
    explicit MMLibraryHostInfoDB(MMDebug& logger);
    ~MMLibraryHostInfoDB() override;

    MmStatus getInfo(int libraryControllerId, MMLibraryHostInfo_t& row, DBtran* tran);   // none: 261
    MmStatus getInfo(const char* netHostName, MMLibraryHostInfo_t& row, DBtran* tran);  // null: 109
    MmStatus getList(int ndmpHostId, MMLibraryHostInfo_t*& list, int& count, DBtran* tran);
    MmStatus getList(MMLibraryHostInfo_t*& list, int& count, DBtran* tran);  // controllers above 0

    // No transaction: 109 before anything else; then checkValues and the insert.
    MmStatus addLibraryHostInfo(MMLibraryHostInfo_t& row, DBtran* tran);
    // No transaction: 109.
    MmStatus deleteLibraryHostInfo(int libraryControllerId, DBtran* tran);
    MmStatus deleteNDMPLibHostInfo(int ndmpHostId, DBtran* tran);

    // One column of every row of the controller; null 109, too long 112 (version over 32, host
    // name over 1,024, device name over 64 characters); an empty text is stored.
    MmStatus setServerVersion(int libraryControllerId, const char* version, DBtran* tran);
    MmStatus setHostName(int libraryControllerId, const char* name, DBtran* tran);
    MmStatus setDeviceName(int libraryControllerId, const char* name, DBtran* tran);

    // In order: host name 1..1,024 (111, 112), server version over 32 (112), negative NDMP host
    // (103), controller 0 or less (103).
    MmStatus checkValues(const MMLibraryHostInfo_t& row);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryHostInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus getRowForQuery(char* where, MMLibraryHostInfo_t& row, DBtran* tran);
    void DeleteList(MMLibraryHostInfo_t*& list, const char* file, int line);

private:
    MmStatus setText(int libraryControllerId, const char* column, const char* text, std::size_t longest,
                     DBtran* tran);
    MmStatus deleteWhere(const char* column, int value, DBtran* tran);
};
