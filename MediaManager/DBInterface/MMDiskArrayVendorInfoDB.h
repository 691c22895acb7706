#pragma once

// The disk-array vendor catalogue: for a vendor, model and VDS provider, a default volume size
// (GB), RAID type, cluster size (KB), type number and a configuration text of any length (table
// MMDiskArrayVendorInfo, no key). Stored and returned without interpretation.
//
//   MMDiskArrayVendorInfoDB catalogue(log);
//   MMDiskArrayVendorInfo_t* list = nullptr;
//   int count = 0;
//   if (catalogue.getList(list, count, nullptr) == 0) use(list, count);
//   catalogue.DeleteList(list, __FILE__, __LINE__);   // frees every row's ConfigString too
//
// Every operation answers 0, or -1 with the generic operations' status (261, 283, 262, 105, 259,
// 264, 287, 288, 289); none opens a transaction. One object serves one caller at a time.

#include "Db/Tbl/MMDiskArrayVendorInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDiskArrayVendorInfoDB : public MMBaseDB {
public:
    explicit MMDiskArrayVendorInfoDB(MMDebug& logger);
    ~MMDiskArrayVendorInfoDB() override;

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) ---------------------------
    MmStatus GetRowForQuery(char* where, MMDiskArrayVendorInfo_t& row, int& dbCode, DBtran* tran);
    // A null WHERE text reads every row, in the database's order unless an order is given.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDiskArrayVendorInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus checkValues(const MMDiskArrayVendorInfo_t& row);
    // None matched is success (287 stays recorded).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran);
    void DeleteList(MMDiskArrayVendorInfo_t*& list, const char* file, int line);

    // ---- Catalogue (vendor, model and provider are matched as data) -----------------------------
    // The first row of the vendor and model (several providers may share them).
    MmStatus getInfo(const char* vendor, const char* model, MMDiskArrayVendorInfo_t& row, DBtran* tran);
    MmStatus getList(MMDiskArrayVendorInfo_t*& list, int& count, DBtran* tran);
    MmStatus addRow(MMDiskArrayVendorInfo_t& row, DBtran* tran);
    // Every row of the vendor, model and provider; none is success.
    MmStatus removeMMDiskArrayVendorInfo(const char* vendor, const char* model, const char* providerName,
                                         DBtran* tran);
};
