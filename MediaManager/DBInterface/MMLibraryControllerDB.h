#pragma once

// Library controllers: the hosts that control a library (table MMLibraryController, one row per
// host and library).
//
//   MMLibraryControllerDB controllers(log);
//   if (controllers.removeAllControllers(libraryId, tran) != 0) report(controllers.getErrorCode());
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null). One object serves one caller at a time.

#include "Db/Tbl/MMLibraryController.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryControllerDB : public MMBaseDB {
public:
    explicit MMLibraryControllerDB(MMDebug& logger);
    ~MMLibraryControllerDB() override;

    // The library's active controller: 309 (error flag raised) when it has none, 261 for another
    // failure.
    MmStatus getInfoForActiveCtrl(int libraryId, MMLibraryController_t& row, DBtran* tran);
    // The library's controllers, the active one first.
    MmStatus getListByLibraryId(int libraryId, MMLibraryController_t*& list, int& count, DBtran* tran);
    // Deletes one controller; id 0 and a controller that does not exist are success.
    MmStatus removeControllerInternal(int libraryControllerId, DBtran* tran);
    // Deletes every controller of the library, all or none: in the caller's transaction or in
    // one of its own. No controller is activated, no event posted.
    MmStatus removeAllControllers(int libraryId, DBtran* tran);

    // ---- Wrappers of the generic row operations (trusted WHERE texts) ---------------------------
    MmStatus getRowForQuery(char* where, MMLibraryController_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryController_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMLibraryController_t*& list, const char* file, int line);
};
