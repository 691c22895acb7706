#pragma once

// The drive vendor catalogue: one row of table MMDriveVendorInfo per vendor and model pair (the
// key, compared without regard to case or trailing blanks), naming the drive type of such drives.
//
//   MMDriveVendorInfoDB catalogue(log);
//   MMDriveVendorInfo_t entry;
//   if (catalogue.getInfo(vendor, model, entry, tran) == 0) useType(entry.DriveTypeId);
//
// With a transaction every statement runs in it; without one alone at isolation type 4; nothing
// opens a transaction. Answers: 0, or -1 with 261 (read), 283/262/259/105 (list), 264 (the pair
// is catalogued already), 288 (insert), 287 (delete), 289 (update) and the table layer's text.
// Vendor and model are data: quotes in them are doubled.

#include "Db/Tbl/MMDriveVendorInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDriveVendorInfoDB : public MMBaseDB {
public:
    explicit MMDriveVendorInfoDB(MMDebug& logger);
    ~MMDriveVendorInfoDB() override;

    MmStatus getInfo(const char* vendor, const char* model, MMDriveVendorInfo_t& row, DBtran* tran);
    // The whole catalogue by vendor, then model (null and 0 when empty).
    MmStatus getList(MMDriveVendorInfo_t*& list, int& count, DBtran* tran);
    // Inserts the entry (every row passes checkValues); the row is copied back on success.
    MmStatus addMMS2DriveVendorInfo(MMDriveVendorInfo_t& row, DBtran* tran);
    // Accepts every row: 0.
    MmStatus checkValues(const MMDriveVendorInfo_t& row);

    // ---- Wrappers of the generic row operations on MMDriveVendorInfo --------------------------------
    // returnCode receives the table layer's code (100 when no row matched).
    MmStatus GetRowForQuery(char* where, MMDriveVendorInfo_t& row, int& returnCode, DBtran* tran);
    // A null WHERE reads every row; a null order keeps vendor, model order.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDriveVendorInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Deleting no row answers 0, though the error state then holds 287 and its text.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMDriveVendorInfo_t*& list, const char* file, int line);
};
