#pragma once

// Library types: one row of MMLibraryType per kind of library, with the default time-outs of
// media movements and the error thresholds of libraries of that kind, and the two fixed rules
// that say which default spare pools a new library of a type needs.
//
//   MMLibraryTypeDB types(log);
//   MMLibraryType_t type;
//   if (types.getInfo(library.LibraryTypeId, type, tran) == 0) use(type.MountTimeoutSec);
//
// The two reads never join the caller's transaction: they read at isolation type 4. The updates
// join it when one is given and touch the row only when both number and name match (names
// compare without regard to case and trailing blanks); no match is success.

#include "Db/Tbl/MMLibraryType.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryTypeDB : public MMBaseDB {
public:
    explicit MMLibraryTypeDB(MMDebug& logger);
    ~MMLibraryTypeDB() override;

    // tran is not used. None: 261.
    MmStatus getInfo(int libraryTypeId, MMLibraryType_t& row, DBtran* tran);
    // Types above 0 by number; tran is not used.
    MmStatus getList(MMLibraryType_t*& list, int& count, DBtran* tran);
    // The five time-outs, or the four thresholds, of the row's number and name.
    MmStatus setTimeouts(MMLibraryType_t& row, DBtran* tran);
    MmStatus setThresholds(MMLibraryType_t& row, DBtran* tran);
    // The default spare pools: types 1, 2, 4, 5 and 8. A cleaning pool: types 1, 4 and 8.
    void areDefaultGroupsNeeded(int libraryTypeId, bool& needed);
    void isCleaningGrpNeeded(int libraryTypeId, bool& needed);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryType_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMLibraryType_t*& list, const char* file, int line);
};
