#pragma once

// Library controllers: the hosts that control a library (table MMLibraryController, one row per
// host and library), with their soft state, enabled and active flags. At most one controller of
// a library is active; a controller of type 1 or 3 counts as online only while soft-on and
// active, every other type always does.
//
//   MMLibraryControllerDB controllers(log);
//   int id = 0;
//   if (controllers.addController(clientId, "LmsLibrary1", LIB_CTRL_LIBRARY, libraryId, LibraryConnectionTypes{},
//                                 "0:1:2", id, tran) != 0) report(controllers.getErrorCode());
//   controllers.activateController(id, tran);   // posts the library's online event when it can
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null: each statement then runs alone). Only removeAllControllers opens a
// transaction of its own. Names and SCSI ids are data: the formatter doubles their quotes. One
// object serves one caller at a time.

#include "Db/Tbl/MMLibraryController.h"
#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMLibraryDB;

// The kind of a controller (column LibraryControllerType).
enum LibControllerType : int {
    LIB_CTRL_LIBRARY = 1,       // online while soft-on and active
    LIB_CTRL_RSM = 2,           // always online
    LIB_CTRL_STAND_ALONE = 3,   // online while soft-on and active
    LIB_CTRL_MAGNETIC = 4,      // always online; a disk library's controller
};

// How the controller reaches the library (column ConnectionType): stored and answered unchanged.
enum LibraryConnectionTypes : int {};

namespace mmdb::libraryctrl {
inline constexpr int kStatusNoActiveController = 309;
inline constexpr int kStatusActiveCannotBeDisabled = 311;
inline constexpr int kStatusAnotherIsActive = 425;
inline constexpr int kStatusNoControllerForHost = 0x10318;
inline constexpr int kReasonControllerOnline = 46004;
inline constexpr int kReasonOffline = 46005;
}  // namespace mmdb::libraryctrl

class MMLibraryControllerDB : public MMBaseDB {
public:
    explicit MMLibraryControllerDB(MMDebug& logger);
    ~MMLibraryControllerDB() override;

    // ---- One controller (no row or a failed read: 261, the row untouched) ----------------------
    MmStatus getInfo(int libraryControllerId, MMLibraryController_t& row, DBtran* tran);
    MmStatus getInfo(const char* name, MMLibraryController_t& row, DBtran* tran);  // null: 109
    // The library's active controller: 309 (error flag raised) when it has none, 261 for another
    // failure.
    MmStatus getInfoForActiveCtrl(int libraryId, MMLibraryController_t& row, DBtran* tran);
    // 66328 (error flag raised) when the host has no controller of the library.
    MmStatus getInfoByHostAndLibraryId(int clientId, int libraryId, MMLibraryController_t& row, DBtran* tran);
    // The host's stand-alone (type 3) controller of the library.
    MmStatus getStandAloneLibCtrlForHostAndLib(int clientId, int libraryId, MMLibraryController_t& row,
                                               DBtran* tran);

    // ---- Lists (freed with DeleteList; a failure leaves a null list and count 0) ---------------
    // The library's controllers, the active one first.
    MmStatus getListByLibraryId(int libraryId, MMLibraryController_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int clientId, MMLibraryController_t*& list, int& count, DBtran* tran);
    MmStatus getListByHstAndLibId(int clientId, int libraryId, MMLibraryController_t*& list, int& count,
                                  DBtran* tran);
    // The host's active controllers of type 1 or 3.
    MmStatus getListOfActiveByHostId(int clientId, MMLibraryController_t*& list, int& count, DBtran* tran);
    // Candidates to take over: inactive, enabled, soft-on controllers on a soft-on, enabled host;
    // the second form leaves one controller out.
    MmStatus getListOfReadyByLibraryId(int libraryId, MMLibraryController_t*& list, int& count, DBtran* tran);
    MmStatus getListOfReadyByLibraryId(int libraryId, int excludedControllerId, MMLibraryController_t*& list,
                                       int& count, DBtran* tran);
    // As the ready list, whatever the controllers' soft state.
    MmStatus getListOfAliveByLibraryId(int libraryId, MMLibraryController_t*& list, int& count, DBtran* tran);
    // The controllers a host reaches through MMLibraryHostInfo.
    MmStatus getLibraryControllerForLibraryHost(int hostClientId, MMLibraryController_t*& list, int& count,
                                                DBtran* tran);

    // ---- Adding, changing and removing ----------------------------------------------------------
    // Inserts the record as filled: 264 duplicate, 288 other; the record then holds the stored
    // row and libraryControllerId its id.
    MmStatus addController(MMLibraryController_t& row, int& libraryControllerId, DBtran* tran);
    // A soft-on, enabled, inactive controller: 109 null, 112 name over 144 or SCSI id over 32
    // characters, 111 empty, 103 a type outside 1..4 (nothing inserted). A type-4 controller then
    // makes a controller of its library active when none is (the row stays if that fails).
    MmStatus addController(int clientId, const char* name, LibControllerType type, int libraryId,
                           LibraryConnectionTypes connectionType, const char* scsiId, int& libraryControllerId,
                           DBtran* tran);
    // Updates that match no row succeed without effect. Name: 109, 111, 112 (144 characters).
    MmStatus renameController(int libraryControllerId, const char* name, DBtran* tran);
    MmStatus setHostId(int libraryControllerId, int clientId, DBtran* tran);
    // SCSI id: 109, 111, 112 (32 characters).
    MmStatus setSCSIId(int libraryControllerId, const char* scsiId, DBtran* tran);
    // Deletes one controller; id 0 and a controller that does not exist are success.
    MmStatus removeControllerInternal(int libraryControllerId, DBtran* tran);
    // Deletes the controller; with a library id, then makes another controller of the library
    // active when none is left.
    MmStatus removeController(int libraryControllerId, int libraryId, DBtran* tran);
    // Deletes every controller of the library, all or none: in the caller's transaction or in
    // one of its own. No controller is activated, no event posted.
    MmStatus removeAllControllers(int libraryId, DBtran* tran);
    // Makes sure the host has a controller (type 4, SCSI id "MAGNETIC", named
    // LmsLibrary<library>_<controller>) for the disk library, and tries to make it active; an
    // already active controller of another host is no failure. Checks, then adds, without a lock.
    MmStatus createLibraryControllerForLibrary(int libraryId, int hostClientId, DBtran* tran);

    // ---- Online tests ---------------------------------------------------------------------------
    void isCntrlrOnline(const MMLibraryController_t& row, bool& online);
    // Reads the controller first; a failed read leaves online as it was.
    MmStatus isControllerOnline(int libraryControllerId, bool& online, DBtran* tran);

    // ---- States (no transaction of their own; library-side steps run on a library object of
    // their own and their failures do not change the answer unless said) ----------------------
    // Soft state on; an online controller of an online library posts 0x2000002D; the library's
    // status reason is recomputed.
    MmStatus enableSoftState(int libraryControllerId, DBtran* tran);
    // Every controller of the library soft-on, one update, no library step.
    MmStatus enableAllSoftState(int libraryId, DBtran* tran);
    // Soft state off; a controller that was online takes an online library offline: offline
    // time (its failure answers -1 after the update), 0x2000002E with its alert, reason 46005.
    MmStatus disableSoftState(int libraryControllerId, DBtran* tran);
    // Makes the controller its library's active one: 0 when it already is, 425 (error flag left
    // as it was) when another is. Enabled flag and soft state are not tested. Two callers
    // activating different controllers at one moment can both succeed.
    MmStatus activateController(int libraryControllerId, DBtran* tran);
    // Makes some controller of the library active when none is.
    MmStatus activateControllerForLibraryId(int libraryId, DBtran* tran);
    // The given controller (id 1 or more) or, with id 0 or less, one the database picks among the
    // library's when none is active; then the online event and the status reason.
    MmStatus setActiveControllerInternal(int libraryId, int libraryControllerId, DBtran* tran);
    // Active flag off; a controller that was online takes an online library offline with the
    // caller's reason. No other controller is made active.
    MmStatus deactivateController(int libraryControllerId, int reasonCode, DBtran* tran);
    // The host's controllers of the type: inactive and soft-on; for types other than 4 every
    // library the host reaches through a controller not of type 4 gets reason 46005.
    MmStatus deactivateControllers(int clientId, LibControllerType type, DBtran* tran);
    MmStatus setEnabled(int libraryControllerId, DBtran* tran);
    // 311 (nothing changed) for the active controller.
    MmStatus setDisabled(int libraryControllerId, DBtran* tran);
    // The active flag of every controller of the type, in every library.
    MmStatus setAllActive(bool active, LibControllerType type, DBtran* tran);
    // Does nothing: no state-history row is written through it.
    void updateStateHistory(MMLibraryController_t& row, int libraryId, int state, int reasonCode);

    // ---- Wrappers of the generic row operations (trusted WHERE and SET texts) -------------------
    MmStatus getRowForQuery(char* where, MMLibraryController_t& row, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMLibraryController_t& row, int& returnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibraryController_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success with returnCode 100; 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMLibraryController_t*& list, const char* file, int line);

private:
    // The online event when the controller and the library count as online, then the library's
    // status reason recomputed.
    void announceOnline(MMLibraryDB& libraries, const MMLibrary_t& library, int libraryControllerId, int libraryId,
                        DBtran* tran);
    MmStatus updateFlag(int libraryControllerId, const char* column, int value, DBtran* tran);
    MmStatus setText(int libraryControllerId, const char* column, const char* text, int greatest, DBtran* tran);
    template <class... Args>
    MmStatus listOf(DBtran* tran, MMLibraryController_t*& list, int& count, const char* format, Args... args);
};
