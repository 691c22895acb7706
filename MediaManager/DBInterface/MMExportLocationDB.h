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
    MmStatus GetListForQuery(char* where, char* orderBy, MMExportLocation_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMExportLocation_t*& list, const char* file, int line);
    // Copies at most size - 1 characters of text (never cutting a character in two) into buffer;
    // always 0.
    static int ReformatString(const char* text, char* buffer, int size);

    // ---- By name --------------------------------------------------------------------------------
    // Names are normalised: null or empty is "Not Available"; others are cut to 63 characters.
    // The location of the name, in the caller's transaction: 261 when there is none.
    MmStatus getInfoByLocation(const char* name, MMExportLocation_t& row, DBtran* tran);
    // Whether no location has this name (compared as given, cut to 64 characters); 103 for null.
    MmStatus isLocationUnique(const char* name, bool& unique, DBtran* tran);
    // The id of the location with exactly this name, type and description (null description:
    // empty), inserting it (Type, description cut to 1023, origTRId 2, ModifiedTime now) when the
    // name is new; 115 when the name exists with another type or description. Own transaction
    // for the insert when none is given.
    MmStatus addExportLocation(const char* name, int& exportLocationId, int type, const char* description,
                               DBtran* tran);
    // The id of the named location, whatever its type and description; a new name is added with
    // Type 1 and an empty description.
    MmStatus addExportLocation(const char* name, int& exportLocationId, DBtran* tran);
};
