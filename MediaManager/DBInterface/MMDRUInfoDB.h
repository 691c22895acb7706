#pragma once

// DRUs: units that storage devices lie behind, addressed by host name and port, with a user name
// and password (table MMDRUInfo). A device belongs to a DRU through MMDevice.DRUId (MMDeviceDB).
//
//   MMDRUInfoDB units(log);
//   MMDRUInfo_t unit;   // DRUId 0, host, port, credentials filled in
//   int druId = 0;
//   if (units.addDRU(unit, druId, tran) != 0) report(units.getErrorCode());
//
// Every operation answers 0, or -1 with the reason in the error state; statements run in the
// caller's transaction, or alone at isolation type 4; removeDRU and uninstallDRU open one of their
// own when the caller passes none. Lists are arrays the caller frees with DeleteList. The password
// is stored as the caller gives it and never logged. One object serves one caller at a time.

#include "Db/Tbl/MMDRUInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDRUInfoDB : public MMBaseDB {
public:
    explicit MMDRUInfoDB(MMDebug& logger);
    ~MMDRUInfoDB() override;

    // DRUId must be 0: else 103 with the error flag.
    MmStatus checkValues(const MMDRUInfo_t& row);
    // 0, or -1 with 111 (empty) or 112 (longer than allowed).
    int checkString(const char* text, int allowed);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) ---------------------------
    MmStatus getRowForQuery(char* where, MMDRUInfo_t& row, DBtran* tran);
    // A null order keeps DRUId; no row: 0, null, count 0.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDRUInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMDRUInfo_t*& list, const char* file, int line);

    // ---- DRUs ----------------------------------------------------------------------------------
    MmStatus getInfo(int druId, MMDRUInfo_t& row, DBtran* tran);
    // The DRU of the device linked to the mount path; 261 when there is none.
    MmStatus getInfoByMountPath(int mountPathId, MMDRUInfo_t& row, DBtran* tran);
    MmStatus getList(MMDRUInfo_t*& list, int& count, DBtran* tran);
    // Inserts the row as given (103, 264, 288); the row comes back with its new number, also in druId.
    MmStatus addDRU(MMDRUInfo_t& row, int& druId, DBtran* tran);
    MmStatus installDRU(MMDRUInfo_t& row, int& druId, DBtran* tran);
    // Deletes the DRU row only (none is no failure); devices naming it stay.
    MmStatus removeDRU(int druId, DBtran* tran);
    MmStatus uninstallDRU(int druId, DBtran* tran);
    // Each argument is a ready SQL value for its column: one literal ('…', N'…', a number or
    // NULL), written as that one value. Anything else (a column name, SQL, two literals, null)
    // answers 103 and runs nothing.
    MmStatus setUserNameAndPassword(int druId, const char* userName, const char* password, DBtran* tran);
};
