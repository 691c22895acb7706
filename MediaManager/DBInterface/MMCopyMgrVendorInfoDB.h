#pragma once

// The copy-manager vendor catalogue: for a vendor and model, the copy manager's type text (table
// MMCopyMgrVendorInfo, keyed by Vendor and Model). Stored and returned without interpretation.
//
//   MMCopyMgrVendorInfoDB catalogue(log);
//   MMCopyMgrVendorInfo_t entry;
//   if (catalogue.getInfo("Vendor", "Model", entry, nullptr) == 0) use(entry.Type);
//
// Every operation answers 0, or -1 with the generic operations' status (261, 283, 262, 105, 259,
// 264, 287, 288, 289); none opens a transaction. One object serves one caller at a time.

#include "Db/Tbl/MMCopyMgrVendorInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCopyMgrVendorInfoDB : public MMBaseDB {
public:
    explicit MMCopyMgrVendorInfoDB(MMDebug& logger);
    ~MMCopyMgrVendorInfoDB() override;

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) ---------------------------
    // dbCode receives the table layer's code (100 when no row matched).
    MmStatus GetRowForQuery(char* where, MMCopyMgrVendorInfo_t& row, int& dbCode, DBtran* tran);
    // A null WHERE text reads every row; a null order keeps "Vendor, Model".
    MmStatus GetListForQuery(char* where, char* orderBy, MMCopyMgrVendorInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Every row is accepted.
    MmStatus checkValues(const MMCopyMgrVendorInfo_t& row);
    // None matched is success (287 stays recorded).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran);
    void DeleteList(MMCopyMgrVendorInfo_t*& list, const char* file, int line);

    // ---- Catalogue -----------------------------------------------------------------------------
    // Vendor and model are matched as data (quotes and % in them are characters).
    MmStatus getInfo(const char* vendor, const char* model, MMCopyMgrVendorInfo_t& row, DBtran* tran);
    // Ordered by Vendor, then Model; null and 0 when empty.
    MmStatus getList(MMCopyMgrVendorInfo_t*& list, int& count, DBtran* tran);
    // 264 when the vendor and model exist; the row comes back as stored.
    MmStatus addMMS2CopyMgrVendorInfo(MMCopyMgrVendorInfo_t& row, DBtran* tran);
};
