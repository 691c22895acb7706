#pragma once

// Drive types: one row of table MMDriveType per kind of drive, with its error and usage
// thresholds (0 or less: no limit), cleaning duration, rated throughput and default media type.
// Drive type 10001 is the drive of a disk library. No operation inserts or deletes a type.
//
//   MMDriveTypeDB types(log);
//   MMDriveType_t type;
//   if (types.getInfo(drive.DriveTypeId, type, nullptr) == 0) compare(type.HardErrsLifeTimeThreshold);
//
// Reads of types never run in the caller's transaction: getInfo (both), getList and
// getRowForQuery take one and do not use it; they run alone at isolation type 4 and still see
// what the calling thread's open transaction wrote. setInfo, executeUpdateQuery and a direct
// GetListForQuery work in the given transaction. Answers: 0, or -1 with 261 (read), 283/262/259/105
// (list), 289 (update) and the table layer's text. Type names are data (quotes doubled).

#include "Db/Tbl/MMDriveType.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDriveTypeDB : public MMBaseDB {
public:
    explicit MMDriveTypeDB(MMDebug& logger);
    ~MMDriveTypeDB() override;

    MmStatus getInfo(int driveTypeId, MMDriveType_t& row, DBtran* tran);
    MmStatus getInfo(const char* name, MMDriveType_t& row, DBtran* tran);
    // Every type numbered above 0, in DriveTypeId order (null and 0 when none).
    MmStatus getList(MMDriveType_t*& list, int& count, DBtran* tran);
    // Writes the six thresholds and the cleaning duration of the row into the stored type of the
    // same number and name, and nothing else; a row whose number and name do not both match
    // changes nothing and answers 0.
    MmStatus setInfo(MMDriveType_t& row, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMDriveType ------------------------------------
    // Runs without a transaction whatever is given.
    MmStatus getRowForQuery(char* where, MMDriveType_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMDriveType_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMDriveType_t*& list, const char* file, int line);
};
