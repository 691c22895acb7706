#pragma once

// Export locations: the named places exported media are sent to (table MMExportLocation).
//
//   MMExportLocationDB locations(log);
//   MMExportLocation_t location;
//   if (locations.getInfo(id, location, nullptr) == 0) show(location.ExportLocation);
//
// Names are normalised: null or empty is "Not Available", others are cut to 63 characters
// (never inside a character). Names and descriptions are data: quotes and '%' are characters.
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

    // Every location but id 0, by name (null and 0 when none).
    MmStatus getList(MMExportLocation_t*& list, int& count, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMExportLocation_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMExportLocation_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success (289 on failure).
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    // No row matched is success (287 on failure).
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    void DeleteList(MMExportLocation_t*& list, const char* file, int line);
    // Copies at most size - 1 characters of text (never cutting a character in two) into buffer;
    // always 0.
    static int ReformatString(const char* text, char* buffer, int size);

    // ---- By name --------------------------------------------------------------------------------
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

    // ---- Changes ---------------------------------------------------------------------------------
    // Renames the location and sets its type, and its description when one is given (null keeps
    // it); ModifiedTime now. 261 for an unknown id; 115 when another location holds the new name.
    // Own transaction for the update when none is given.
    MmStatus updateExportLocation(int exportLocationId, const char* name, int type, const char* description,
                                  DBtran* tran);
    // Renames the location, keeping its type and description.
    MmStatus updateExportLocation(int exportLocationId, const char* name, DBtran* tran);
    // Deletes through the database's procedure DeleteExportLocation (no transaction). Its failure:
    // 116 with its text (else the table layer's) and an error line.
    MmStatus removeExportLocationById(int exportLocationId, DBtran* tran);
    // The location of the name (261 when none: nothing runs), deleted by id.
    MmStatus removeExportLocation(const char* name, DBtran* tran);
    // Every location with a positive id that no media names.
    MmStatus removeDanglingExportLocation(DBtran* tran);
};
