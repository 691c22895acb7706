#pragma once

// Libraries: one row of table MMLibrary per tape, disk or cloud library. Id 0 is not refused:
// it reads the row whose LibraryId is 0, if the table holds one.
//
//   MMLibraryDB libraries(log);
//   MMLibrary_t library;
//   if (libraries.getInfo(libraryId, library, tran) == 0) show(library.AliasName);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryDB : public MMBaseDB {
public:
    explicit MMLibraryDB(MMDebug& logger);
    ~MMLibraryDB() override;

    // The row with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched. Without a transaction the read runs at isolation type 4.
    MmStatus getInfo(int libraryId, MMLibrary_t& row, DBtran* tran);
    // The library of a mount path; -1 with 261 when there is none.
    MmStatus getInfoByMountPathId(int mountPathId, MMLibrary_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMLibrary_t& row, DBtran* tran);
};
