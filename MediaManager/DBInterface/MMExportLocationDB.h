#pragma once

// Export locations: the named places exported media are sent to (table MMExportLocation).
//
//   MMExportLocationDB locations(log);
//   MMExportLocation_t location;
//   if (locations.getInfo(id, location, nullptr) == 0) show(location.ExportLocation);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMExportLocation.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMExportLocationDB : public MMBaseDB {
public:
    explicit MMExportLocationDB(MMDebug& logger);
    ~MMExportLocationDB() override;

    // The row with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched. Without a transaction the read runs at isolation type 4.
    MmStatus getInfo(int exportLocationId, MMExportLocation_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMExportLocation_t& row, DBtran* tran);
};
