#pragma once

// Copy-manager controllers: one row per host that reaches a copy manager (table
// MMCopyManagerCtrl). A drive pool names the controller it works through.
//
//   MMCopyManagerCtrlDB controllers(log);
//   MMCopyManagerCtrl_t controller;
//   if (controllers.getInfo(ctrlId, controller, tran) == 0) use(controller.CopyManagerId);
//
// Every operation answers 0, or -1 with the reason in the error state, and runs in the caller's
// transaction (or alone at isolation type 4). One object serves one caller at a time.

#include "Db/Tbl/MMCopyManagerCtrl.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCopyManagerCtrlDB : public MMBaseDB {
public:
    explicit MMCopyManagerCtrlDB(MMDebug& logger);
    ~MMCopyManagerCtrlDB() override;

    // 261 when there is no such controller or the read fails; the row untouched.
    MmStatus getInfo(int copyManagerCtrlId, MMCopyManagerCtrl_t& row, DBtran* tran);

    // The first row matching the WHERE text (trusted SQL); 261 when none.
    MmStatus getRowForQuery(char* where, MMCopyManagerCtrl_t& row, DBtran* tran);
};
