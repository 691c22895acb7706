#pragma once

// Copy-manager controllers: one row per host that reaches a copy manager, with the SCSI address
// and access path the host uses (table MMCopyManagerCtrl). A drive pool names the controller it
// works through (MMDrivePool.CopyManagerCtrlId). Copy manager 1 is the LAN manager.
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

    // 0, or -1 with 111 (empty) or 112 (longer than allowed).
    int checkString(const char* text, int allowed);
    // SCSIId 1 to 32 characters (111, 112); ClientId and CopyManagerId not 0 (103).
    MmStatus checkValues(const MMCopyManagerCtrl_t& row);

    // ---- Generic row operations (trusted WHERE and SET texts) -----------------------------------
    // The first row matching the WHERE text; 261 when none.
    MmStatus getRowForQuery(char* where, MMCopyManagerCtrl_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMCopyManagerCtrl_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMCopyManagerCtrl_t*& list, const char* file, int line);

    // ---- Controllers (lists: null and count 0 when none) ----------------------------------------
    // 261 when there is no such controller or the read fails; the row untouched.
    MmStatus getInfo(int copyManagerCtrlId, MMCopyManagerCtrl_t& row, DBtran* tran);
    // The controller the drive pool names; 261 when the pool or the controller is missing.
    MmStatus getInfoByDrivePoolId(int drivePoolId, MMCopyManagerCtrl_t& row, DBtran* tran);
    MmStatus getList(MMCopyManagerCtrl_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyMgrId(int copyManagerId, MMCopyManagerCtrl_t*& list, int& count, DBtran* tran);
    // Inserts the row unless the host already has a controller of that copy manager (then 0 with
    // nothing inserted and id and row untouched); the row comes back with its number, also in id.
    MmStatus addCopyManagerCtrl(MMCopyManagerCtrl_t& row, int& id, DBtran* tran);
    // Removals: none deleted is success; 287.
    MmStatus removeCopyManagerCtrl(int copyManagerCtrlId, DBtran* tran);
    MmStatus removeCopyMgrCtrlForHost(int hostClientId, int copyManagerId, DBtran* tran);
    MmStatus removeLanManagerCtrlForHost(int hostClientId, DBtran* tran);
    // Null text: -1 with no status; 111, 112 (over 32 / 64 characters), 289.
    MmStatus setSCSIId(int copyManagerCtrlId, char* scsiId, DBtran* tran);
    MmStatus setAccessPath(int copyManagerCtrlId, char* accessPath, DBtran* tran);

private:
    MmStatus setText(int copyManagerCtrlId, const char* column, const char* text, int allowed, DBtran* tran);
};
