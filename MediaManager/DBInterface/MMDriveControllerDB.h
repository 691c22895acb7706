#pragma once

// Drive controllers: one row of table MMDriveController per path by which a data-mover host
// reaches a drive (host, drive, the host's drive pool, SCSI address and device path, states).
// A drive that several hosts reach has one controller per host; at most one is active.
//
//   MMDriveControllerDB controllers(log);
//   MMDriveController_t active;
//   if (controllers.getInfoForActiveCtrl(driveId, active, tran) == 0) use(active.ClientId);
//   else if (controllers.getErrorCode() == 277) noActivePath();
//
// Every operation answers 0, or -1 with the status, the table layer's text and the database code
// in the object. Every statement runs in the caller's transaction or, without one, alone at
// isolation type 4; nothing here opens a transaction or takes a lock. Lists come in controller
// number order and are freed with DeleteList; a failed list leaves no array and a count of 0.
// Names, SCSI ids and access paths are data: the formatter doubles their quotes.

#include <string>

#include "Db/Tbl/MMDriveController.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

// The kind of a controller: stored and compared as the callers give it.
enum DrvControllerType : int {};

// Why a controller is not accessible: stored as the callers give it.
enum DriveControllerOfflineReasons : int {};

// No active controller for the drive.
inline constexpr int MM_STATUS_NO_ACTIVE_CONTROLLER = 277;
// Another controller of the drive is already its active one.
inline constexpr int MM_STATUS_OTHER_CONTROLLER_ACTIVE = 406;

class MMDriveControllerDB : public MMBaseDB {
public:
    explicit MMDriveControllerDB(MMDebug& logger);
    ~MMDriveControllerDB() override;

    // ---- One controller (no row or a failed read: 261, the row untouched) -------------------------
    MmStatus getInfo(int controllerId, MMDriveController_t& row, DBtran* tran);
    // A null name: 109 without a read.
    MmStatus getInfo(const char* name, MMDriveController_t& row, DBtran* tran);
    // The same row as getInfoByDrvAndPoolId, with the two numbers in the other order.
    MmStatus getInfoByDrivePool(int drivePoolId, int driveId, MMDriveController_t& row, DBtran* tran);
    MmStatus getInfoByDrvAndPoolId(int driveId, int drivePoolId, MMDriveController_t& row, DBtran* tran);
    // The drive's active controller: 277 when the drive has none, 261 when the read fails.
    MmStatus getInfoForActiveCtrl(int driveId, MMDriveController_t& row, DBtran* tran);

    // ---- Online test: soft state, active, enabled and accessible all exactly 1 -------------------
    void isControllerOnline(const MMDriveController_t& row, bool& online);
    // Reads the controller first; -1 (261) leaves the flag as it was.
    MmStatus isControllerOnline(int controllerId, bool& online, DBtran* tran);

    // ---- Lists (select 283, count 262, allocation 105, fetch 259) ---------------------------------
    MmStatus getList(MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus getListByDriveId(int driveId, MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int hostId, MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus getListByHstAndDrvId(int hostId, int driveId, MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus getListByDrvPoolId(int drivePoolId, MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus getListOfActiveByHostId(int hostId, MMDriveController_t*& list, int& count, DBtran* tran);
    // The drive's standby paths: controllers that are not active but soft-enabled, enabled and
    // accessible, on a host (MMHost) that is soft-enabled and enabled.
    MmStatus getListOfAliveByDriveId(int driveId, MMDriveController_t*& list, int& count, DBtran* tran);
    // As getListOfAliveByDriveId, whatever the controllers' own soft state.
    MmStatus getListOfAliveByDriveIdIgnoreSoftState(int driveId, MMDriveController_t*& list, int& count,
                                                    DBtran* tran);

    // ---- Changes ---------------------------------------------------------------------------------
    // Inserts the row with RMStatus -1 and RMStatusUpdateTime 0; row and controllerId receive the
    // stored row and its new number. Duplicate: 264; other failure: 288.
    MmStatus addController(MMDriveController_t& row, int& controllerId, DBtran* tran);
    // Builds a new path (soft-enabled, enabled, accessible, not active, not reserved) and inserts
    // it. Checks before any statement, the first that applies deciding: a null text 109; name over
    // 144, SCSI id over 32 or access path over 64 characters 112; an empty one 111.
    MmStatus addController(int hostId, const char* name, DrvControllerType type, int driveId, int drivePoolId,
                           const char* accessPath, const char* scsiId, int& controllerId, DBtran* tran);
    // 0 also when no row matched; other failure: 287.
    MmStatus removeController(int controllerId, DBtran* tran);
    // Moves every controller of the drive pool to the host.
    MmStatus updateHostIdForDrivePool(int drivePoolId, int hostId, DBtran* tran);
    // Null: 109; empty: 111; over 32 characters: 112.
    MmStatus setSCSIId(int controllerId, const char* scsiId, DBtran* tran);
    // Null: 109; empty: 111; over 64 characters: 112.
    MmStatus setAccessPath(int controllerId, const char* accessPath, DBtran* tran);
    // A negative drive: 103 without a statement.
    MmStatus setDriveId(int controllerId, int driveId, DBtran* tran);

    // ---- States (the drive side goes through MMDriveDB: events, offline reason) --------------------
    // No operation opens a transaction. Already in the state asked for: 0, nothing written.
    // Soft-enables; the drive's online event (with alert) when controller and drive are online
    // afterwards; the drive's reason recomputed.
    MmStatus enableSoftState(int controllerId, DBtran* tran);
    // Soft-disables; when the controller was online: the drive's offline event (with alert) if the
    // drive is online, and the drive's reason 4.
    MmStatus disableSoftState(int controllerId, DBtran* tran);
    // Every controller of the drive; state history for all of them; the drive's reason recomputed.
    MmStatus enableSoftStateForAll(int driveId, DBtran* tran);
    // Makes the controller its drive's one active path: 406 while another controller of the drive
    // is active (also when two callers race: the write itself refuses). For a stand-alone library
    // (type 4 or 5) without an active library controller, the host's stand-alone library
    // controller is activated too; failures there answer -1 after the write, in the caller's
    // transaction. The drive's reason recomputed.
    MmStatus activateController(int controllerId, DBtran* tran);
    // Inactive and soft-enabled.
    MmStatus deactivateController(int controllerId, DBtran* tran);
    // The host's controllers of the type: inactive and soft-enabled; the host's drives get reason 4.
    MmStatus deactivateControllers(int hostId, DrvControllerType type, DBtran* tran);
    MmStatus setSoftState(int hostId, bool softState, DBtran* tran);
    // Every controller with a host above 0.
    MmStatus setAllActive(bool active, DBtran* tran);
    MmStatus setControllerEnabledStatus(int controllerId, int enabled, DBtran* tran);
    // Accessible 0 or below also stamps the offline time.
    MmStatus setDriveAccessibleStatus(int controllerId, int accessible, DriveControllerOfflineReasons reason,
                                      DBtran* tran);
    MmStatus setOffLineTimeStamp(int controllerId, DBtran* tran);
    // Procedure MMS2SetSoftStateForAllDCPInLib(first, second, flag, 0), outside the caller's
    // transaction; a failed run: 289 without flag or text.
    MmStatus setStateForAllInLibrary(int first, int second, bool flag, DBtran* tran);
    // State-history hook: records nothing.
    void updateStateHistory(MMDriveController_t& row, int driveId, int state, DriveOfflineReasons reason);

    // ---- SCSI reservation ------------------------------------------------------------------------
    MmStatus setScsiReserveByHost(int hostId, int driveId, bool reserved, DBtran* tran);
    MmStatus setScsiReserveByDrvController(int controllerId, int driveId, bool reserved, DBtran* tran);
    // Every controller of the drive.
    MmStatus resetScsiReserveByDrive(int driveId, DBtran* tran);
    // No controller of the host for the drive: 261, reserved untouched.
    MmStatus hasHostScsiReserved(int hostId, int driveId, bool& reserved, DBtran* tran);
    // False for a controller of another drive.
    MmStatus hasDrvCtrlScsiReserved(int controllerId, int driveId, bool& reserved, DBtran* tran);
    MmStatus getInfoByScsiReservedDrive(int driveId, MMDriveController_t& row, DBtran* tran);
    MmStatus getScsiReservedListForHost(int hostId, MMDriveController_t*& list, int& count, DBtran* tran);
    // Without the drives a job reservation holds.
    MmStatus getScsiReservedListForHostNotRMReserved(int hostId, MMDriveController_t*& list, int& count,
                                                     DBtran* tran);

    // ---- Drive-pool clean-up: never leaves a drive without a path --------------------------------
    // Deletes the pool's controllers of drives that also have a controller in another pool.
    // A negative pool: 103. 0 also when nothing matched; failure: 287.
    MmStatus deleteByDrvPoolId(int drivePoolId, DBtran* tran);
    // Whether the pool holds the only controllers of some drive: required true and driveId that
    // drive (of the lowest such controller number); false with driveId untouched when none. A
    // failed list answers -1 with both untouched.
    MmStatus checkDrivePoolForRequiredControllers(int drivePoolId, bool& required, int& driveId, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMDriveController --------------------------------
    // dbCode receives the database return code; 0 when it is 0 or 100, else 289.
    MmStatus executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran);
    // A null order keeps controller number order.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDriveController_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // dbCode receives the database return code (100 when no row matched).
    MmStatus getRowForQuery(char* where, MMDriveController_t& row, int& dbCode, DBtran* tran);
    void DeleteList(MMDriveController_t*& list, const char* file, int line);

private:
    MmStatus readWhere(std::string where, MMDriveController_t& row, DBtran* tran);
    MmStatus listWhere(std::string where, MMDriveController_t*& list, int& count, DBtran* tran);
    MmStatus updateText(int controllerId, const char* column, const char* text, int allowed, DBtran* tran);
    MmStatus updateWhere(const std::string& where, const std::string& set, DBtran* tran);
};
