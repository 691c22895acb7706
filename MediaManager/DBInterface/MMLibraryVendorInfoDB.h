#pragma once

// The library model catalogue: one row of MMLibraryVendorInfo per vendor and model, with a
// configuration text for libraries of that model (owned by the record; a list owns one per row).
//
//   MMLibraryVendorInfoDB catalogue(log);
//   MMLibraryVendorInfo_t model;
//   if (catalogue.getInfo("VENDOR", "MODEL", model, tran) == 0) use(model.ConfigString);
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object; each works in the caller's transaction or, without one, alone at isolation type 4.

#include "Db/Tbl/MMLibraryVendorInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryVendorInfoDB : public MMBaseDB {
public:
    explicit MMLibraryVendorInfoDB(MMDebug& logger);
    ~MMLibraryVendorInfoDB() override;

    // Null vendor or model: 109 with no statement; none: 261.
    MmStatus getInfo(const char* vendor, const char* model, MMLibraryVendorInfo_t& row, DBtran* tran);
    // The whole catalogue by vendor, then model.
    MmStatus getList(MMLibraryVendorInfo_t*& list, int& count, DBtran* tran);
    // Inserts the row as given (no value rule): 264 duplicate, 288.
    MmStatus addMMS2LibraryVendorInfo(MMLibraryVendorInfo_t& row, DBtran* tran);
    // The catalogue has no value rules: always 0.
    MmStatus checkValues(const MMLibraryVendorInfo_t& row);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus GetRowForQuery(char* where, MMLibraryVendorInfo_t& row, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryVendorInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);  // no row matched is success
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMLibraryVendorInfo_t*& list, const char* file, int line);
};
