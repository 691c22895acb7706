#pragma once

// Library bays: one row of table MMBay per bay of a library, found within its library by name.
// The slots of a library are those of its bays (MMSlot.BayId).
//
//   MMBayDB bays(log);
//   bays.updateBay(libraryId, "Bay 1", 1, tran);   // added, or every bay of that name updated
//   bays.removeAllBays(libraryId, nullptr);          // bays and their slots, in one transaction
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object. Without a transaction each statement runs alone at isolation type 4, except in
// removeAllBays, which then opens one of its own. Updates and deletes that match no row succeed.
// Bay names reach SQL as quoted data; a null bay name is refused with 109 and runs nothing.

#include "Db/Tbl/MMBay.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMBayDB : public MMBaseDB {
public:
    explicit MMBayDB(MMDebug& logger);
    ~MMBayDB() override;

    // ---- Look-ups --------------------------------------------------------------------------------
    MmStatus getInfo(int bayId, MMBay_t& row, DBtran* tran);                          // none: 261
    MmStatus getInfo(int libraryId, const char* bayName, MMBay_t& row, DBtran* tran);  // none: 261
    // The library's bays by BayId; none: 0, count 0, null list.
    MmStatus getList(int libraryId, MMBay_t*& list, int& count, DBtran* tran);
    // Whether the library has a bay of the name (262 when the count fails; exists then stays).
    MmStatus getBayStatus(int libraryId, const char* bayName, bool& exists, DBtran* tran);

    // ---- Accessibility ---------------------------------------------------------------------------
    MmStatus setBayAccessible(int bayId, int accessible, DBtran* tran);
    MmStatus setBayAccessible(int libraryId, const char* bayName, int accessible, DBtran* tran);
    MmStatus enableBayById(int bayId, DBtran* tran);
    MmStatus disableBayById(int bayId, DBtran* tran);
    MmStatus enableBayByName(int libraryId, const char* bayName, DBtran* tran);
    MmStatus disableBayByName(int libraryId, const char* bayName, DBtran* tran);

    // ---- Adding, updating, removing --------------------------------------------------------------
    // update true: every bay of the row's library and name gets the row's accessibility; false:
    // inserts the row, which comes back with its new BayId.
    MmStatus updateBay(MMBay_t& row, bool update, DBtran* tran);
    // Adds the bay or updates every bay of that name in the library. The name: null 109, longer
    // than 16 characters 112, empty 111 (no statement).
    MmStatus updateBay(int libraryId, const char* bayName, int accessible, DBtran* tran);
    // The bay row only; its slots stay.
    MmStatus removeBayById(int bayId, DBtran* tran);
    // Every bay of the library with its slots. Without a caller's transaction all in one of its
    // own, rolled back on any failure (290, 254, the slot delete's status and text, 287).
    MmStatus removeAllBays(int libraryId, DBtran* tran);

    // ---- Generic row operations on MMBay (WHERE and SET texts are trusted SQL) -----------------
    MmStatus getRowForQuery(char* where, MMBay_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMBay_t*& list, int& count, DBtran* tran, const char* file,
                             int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMBay_t*& list, const char* file, int line);

private:
    bool refuseNullName(const char* bayName);
};
