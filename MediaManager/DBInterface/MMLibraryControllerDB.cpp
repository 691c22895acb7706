/*
 * Manages MMLibraryController rows, which tie a host to a library under a type, with a soft state,
 * an enabled flag and an active flag. Queries are built with StatementText and run through the
 * generic row operations, which bind the table type to the base templates. The state changers read
 * the row, return early when nothing changes, write the flag, and then use MMLibraryDB to stamp
 * the library's offline time, post online or offline events and set its status string.
 * activateController refuses when another controller of the library is active.
 * setActiveControllerInternal either activates a given controller or lets the database pick one
 * when none is active.
 */
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"

#include <cstdio>
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/DB/ReturnCodes.h"

using namespace mmdb::libraryctrl;

namespace {

// The longest name addController and renameController accept; kLibCtrlScsiGreatest below plays the
// same part for SCSI ids.
constexpr int kLibCtrlNameGreatest = 144;
constexpr int kLibCtrlScsiGreatest = 32;
// Event ids passed to MMLibraryDB::postInfoEvent when a controller's library comes online or goes
// offline.
constexpr int kLibCtrlOnlineEvent = 0x2000002D;
constexpr int kLibCtrlOfflineEvent = 0x2000002E;
// The SCSI id given to the magnetic controller that createLibraryControllerForLibrary makes.
constexpr const char* kLibCtrlMagneticScsiId = "MAGNETIC";
// ORDER BY text that puts the active controller first. It is a non-const array because
// GetListForQuery takes a char pointer.
char kLibCtrlActiveFirst[] = "LibraryControllerActive DESC";

// One controller of the library, picked by the database, and none when one is already active.
constexpr const char* kLibCtrlPickOneWhenNoneActive =
    "LibraryControllerId = (\tSELECT TOP 1 LibraryControllerId \t\t\t\t\t\t\tFROM\tMMLibraryController LC "
    "\t\t\t\t\t\t\tWHERE\tLC.LibraryId = %d \t\t\t\t\t\t\t\t\tAND NOT EXISTS (\tSELECT\tLC2.LibraryControllerId "
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\tFROM\tMMLibraryController LC2 \t\t\t\t\t\t\t\t\t\t\t\t\t\tWHERE\tLC2.LibraryId = "
    "LC.LibraryId \t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tAND LibraryControllerActive = 1))";

// A null text records MM_STATUS_NULL_ARGUMENT and answers true; callers then return -1.
bool libCtrlRefuseNull(MMLibraryControllerDB& self, const char* text) {
    if (text != nullptr) return false;
    self.setError(MM_STATUS_NULL_ARGUMENT);
    return true;
}

}  // namespace

MMLibraryControllerDB::MMLibraryControllerDB(MMDebug& logger) { initBase(logger, "MMLibraryControllerDB"); }

MMLibraryControllerDB::~MMLibraryControllerDB() = default;

// ---- Look-ups -------------------------------------------------------------------------------------

MmStatus MMLibraryControllerDB::getInfo(int libraryControllerId, MMLibraryController_t& row, DBtran* tran) {
    // The id lookup returns the base's plain answer with no extra status mapping.
    return getRowForQuery(StatementText(*this, "%s = %d", "LibraryControllerId", libraryControllerId), row, tran);
}

MmStatus MMLibraryControllerDB::getInfo(const char* name, MMLibraryController_t& row, DBtran* tran) {
    // A null name is refused before any query text is built.
    if (libCtrlRefuseNull(*this, name)) return -1;
    return getRowForQuery(StatementText(*this, "%s = '%s'", "LibraryControllerName", name), row, tran);
}

MmStatus MMLibraryControllerDB::getInfoForActiveCtrl(int libraryId, MMLibraryController_t& row, DBtran* tran) {
    int rc = 0;
    // The returnCode overload exposes the database code, so a missing row can be told apart from a
    // real failure.
    if (getRowForQuery(StatementText(*this, "LibraryId = %d AND LibraryControllerActive = %d", libraryId, 1), row, rc,
                       tran) == 0)
        return 0;
    // Only the no-data case is relabelled. activateController relies on kStatusNoActiveController
    // to mean there is no active controller yet, which lets it go on.
    if (rc == mmdb::db::kNoData) setError(kStatusNoActiveController);
    return -1;
}

MmStatus MMLibraryControllerDB::getInfoByHostAndLibraryId(int clientId, int libraryId, MMLibraryController_t& row,
                                                         DBtran* tran) {
    int rc = 0;
    if (getRowForQuery(StatementText(*this, "ClientId = %d AND LibraryId = %d", clientId, libraryId), row, rc, tran) ==
        0)
        return 0;
    // As above: no row for this host and library becomes kStatusNoControllerForHost; other
    // failures keep the base's status.
    if (rc == mmdb::db::kNoData) setError(kStatusNoControllerForHost);
    return -1;
}

MmStatus MMLibraryControllerDB::getStandAloneLibCtrlForHostAndLib(int clientId, int libraryId,
                                                                 MMLibraryController_t& row, DBtran* tran) {
    // Matches only stand-alone controllers of the host on that library.
    return getRowForQuery(StatementText(*this, "%s = %d AND %s = %d AND %s = %d", "ClientId", clientId,
                                        "LibraryControllerType", static_cast<int>(LIB_CTRL_STAND_ALONE), "LibraryId",
                                        libraryId),
                          row, tran);
}

// ---- Lists ----------------------------------------------------------------------------------------

template <class... Args>
MmStatus MMLibraryControllerDB::listOf(DBtran* tran, MMLibraryController_t*& list, int& count, const char* format,
                                       Args... args) {
    // Formats the WHERE from the arguments and lists without ORDER BY, so the rows come in the
    // database's order.
    return GetListForQuery(StatementText(*this, format, args...), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMLibraryControllerDB::getListByLibraryId(int libraryId, MMLibraryController_t*& list, int& count,
                                                   DBtran* tran) {
    // Active first, so when the library has an active controller it is list[0].
    return GetListForQuery(StatementText(*this, "LibraryId = %d", libraryId), kLibCtrlActiveFirst, list, count, tran,
                           __FILE__, __LINE__);
}

MmStatus MMLibraryControllerDB::getListByHostId(int clientId, MMLibraryController_t*& list, int& count,
                                                DBtran* tran) {
    return listOf(tran, list, count, "%s = %d", "ClientId", clientId);
}

MmStatus MMLibraryControllerDB::getListByHstAndLibId(int clientId, int libraryId, MMLibraryController_t*& list,
                                                     int& count, DBtran* tran) {
    return listOf(tran, list, count, "ClientId = %d AND LibraryId = %d", clientId, libraryId);
}

MmStatus MMLibraryControllerDB::getListOfActiveByHostId(int clientId, MMLibraryController_t*& list, int& count,
                                                        DBtran* tran) {
    // Active controllers of the host, limited to the library and stand-alone types.
    return listOf(tran, list, count, "%s = %d and %s = %d and (%s = %d OR %s = %d)", "ClientId", clientId,
                  "LibraryControllerActive", 1, "LibraryControllerType", static_cast<int>(LIB_CTRL_LIBRARY),
                  "LibraryControllerType", static_cast<int>(LIB_CTRL_STAND_ALONE));
}

MmStatus MMLibraryControllerDB::getListOfReadyByLibraryId(int libraryId, MMLibraryController_t*& list, int& count,
                                                          DBtran* tran) {
    // The arguments map in order to LibraryId, Active 0, Enabled 1, controller SoftState 1, host
    // SoftState 1 and host Enabled 1. The result is the inactive controllers that could take over,
    // on hosts that are up.
    return listOf(tran, list, count,
                  "LibraryControllerId in (select LC.LibraryControllerId from  MMLibraryController AS LC, MMHost AS H "
                  "where   LC.LibraryId = %d and LC.LibraryControllerActive = %d and LC.LibraryControllerEnabled = %d  "
                  "and LC.LibraryControllerSoftState = %d  and LC.ClientId = H.ClientId  and H.MmHostSoftState = %d "
                  "and H.MmHostEnabled = %d)",
                  libraryId, 0, 1, 1, 1, 1);
}

MmStatus MMLibraryControllerDB::getListOfReadyByLibraryId(int libraryId, int excludedControllerId,
                                                          MMLibraryController_t*& list, int& count, DBtran* tran) {
    // Same as the overload above, but one controller id is left out.
    return listOf(tran, list, count,
                  "LibraryControllerId in (select LC.LibraryControllerId from  MMLibraryController AS LC, MMHost AS H "
                  "where   LC.LibraryId = %d and LC.LibraryControllerActive = %d and LC.LibraryControllerEnabled = %d "
                  "and LC.LibraryControllerId <> %d and LC.LibraryControllerSoftState = %d and LC.ClientId = "
                  "H.ClientId  and H.MmHostSoftState = %d and H.MmHostEnabled = %d)",
                  libraryId, 0, 1, excludedControllerId, 1, 1, 1);
}

MmStatus MMLibraryControllerDB::getListOfAliveByLibraryId(int libraryId, MMLibraryController_t*& list, int& count,
                                                          DBtran* tran) {
    // Like the ready list, but the controller's own soft state is not checked.
    return listOf(tran, list, count,
                  "LibraryControllerId in (select LC.LibraryControllerId from  MMLibraryController AS LC, MMHost AS H "
                  "where   LC.LibraryId = %d and LC.LibraryControllerEnabled = 1 and LC.LibraryControllerActive = 0 "
                  "and LC.ClientId = H.ClientId  and H.MmHostSoftState = 1 and H.MmHostEnabled = 1)",
                  libraryId);
}

MmStatus MMLibraryControllerDB::getLibraryControllerForLibraryHost(int hostClientId, MMLibraryController_t*& list,
                                                                   int& count, DBtran* tran) {
    // Selects through MMLibraryHostInfo the controllers whose HostClientId matches.
    return listOf(tran, list, count,
                  "LibraryControllerId in (select LibraryControllerId from  MMLibraryHostInfo  where HostClientId = "
                  "%d)",
                  hostClientId);
}

// ---- Adding, changing, removing -------------------------------------------------------------------

MmStatus MMLibraryControllerDB::addController(MMLibraryController_t& row, int& libraryControllerId, DBtran* tran) {
    if (insertRow<MMLibraryController>(row, tran) != 0) return -1;
    // The id assigned on insert is read back from the row that insertRow wrote.
    libraryControllerId = row.LibraryControllerId;
    return 0;
}

MmStatus MMLibraryControllerDB::addController(int clientId, const char* name, LibControllerType type, int libraryId,
                                              LibraryConnectionTypes connectionType, const char* scsiId,
                                              int& libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    // Checks run in order: null, then length, then empty. For example, a 145-character name fails
    // with MM_STATUS_STRING_TOO_LONG, and an empty SCSI id fails with MM_STATUS_EMPTY_STRING.
    if (libCtrlRefuseNull(*this, name) || libCtrlRefuseNull(*this, scsiId)) return -1;
    if (std::strlen(name) > kLibCtrlNameGreatest || std::strlen(scsiId) > kLibCtrlScsiGreatest) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    if (*name == '\0' || *scsiId == '\0') {
        setError(MM_STATUS_EMPTY_STRING);
        return -1;
    }
    std::snprintf(row.LibraryControllerName, sizeof row.LibraryControllerName, "%s", name);
    std::snprintf(row.SCSIId, sizeof row.SCSIId, "%s", scsiId);
    row.ClientId = clientId;
    // A new controller starts up and enabled but not active; activation is a separate step.
    row.LibraryControllerSoftState = 1;
    row.LibraryControllerEnabled = 1;
    row.LibraryId = libraryId;
    row.ConnectionType = connectionType;
    row.LibraryControllerType = type;
    row.LibraryControllerActive = 0;
    // The type is checked only after the row is filled, but before anything is written.
    if (type < LIB_CTRL_LIBRARY || type > LIB_CTRL_MAGNETIC) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    if (addController(row, libraryControllerId, tran) != 0) return -1;
    // A new magnetic controller makes the library pick an active controller if it has none; this
    // may be the new one or an older inactive one.
    if (type == LIB_CTRL_MAGNETIC) return activateControllerForLibraryId(libraryId, tran);
    return 0;
}

MmStatus MMLibraryControllerDB::setText(int libraryControllerId, const char* column, const char* text, int greatest,
                                        DBtran* tran) {
    if (libCtrlRefuseNull(*this, text)) return -1;
    // checkString enforces the length limit and sets the error state itself.
    if (checkString(text, greatest) != 0) return -1;
    int rc = 0;
    // The text is put between single quotes in the SET clause, and only the one controller's
    // column changes.
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryControllerId", libraryControllerId),
                              StatementText(*this, "%s = '%s'", column, text), rc, tran);
}

MmStatus MMLibraryControllerDB::renameController(int libraryControllerId, const char* name, DBtran* tran) {
    return setText(libraryControllerId, "LibraryControllerName", name, kLibCtrlNameGreatest, tran);
}

MmStatus MMLibraryControllerDB::setSCSIId(int libraryControllerId, const char* scsiId, DBtran* tran) {
    return setText(libraryControllerId, "SCSIId", scsiId, kLibCtrlScsiGreatest, tran);
}

MmStatus MMLibraryControllerDB::setHostId(int libraryControllerId, int clientId, DBtran* tran) {
    // ClientId is an integer column, so it reuses the flag updater.
    return updateFlag(libraryControllerId, "ClientId", clientId, tran);
}

MmStatus MMLibraryControllerDB::removeControllerInternal(int libraryControllerId, DBtran* tran) {
    // Id 0 means there is nothing to remove, and the call succeeds.
    if (libraryControllerId == 0) return 0;
    return deleteForQuery<MMLibraryController>(StatementText(*this, "LibraryControllerId = %d", libraryControllerId),
                                               tran);
}

MmStatus MMLibraryControllerDB::removeController(int libraryControllerId, int libraryId, DBtran* tran) {
    if (removeControllerInternal(libraryControllerId, tran) != 0) return -1;
    // After a removal, a non-zero libraryId lets the library pick a new active controller if the
    // removed one was active.
    if (libraryId != 0) return activateControllerForLibraryId(libraryId, tran);
    return 0;
}

MmStatus MMLibraryControllerDB::removeAllControllers(int libraryId, DBtran* tran) {
    // Every removal shares one transaction. On any failure, fail() is reached with the list
    // already freed.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMLibraryController_t* list = nullptr;
    int count = 0;
    if (getListByLibraryId(libraryId, list, count, work.get()) != 0) return work.fail();
    for (int i = 0; i < count; ++i) {
        // The internal removal does not reactivate anything; that is right here because the whole
        // library is being emptied.
        if (removeControllerInternal(list[i].LibraryControllerId, work.get()) != 0) {
            DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return work.commit();
}

MmStatus MMLibraryControllerDB::createLibraryControllerForLibrary(int libraryId, int hostClientId, DBtran* tran) {
    MMLibraryController_t* list = nullptr;
    int count = 0;
    if (getListByLibraryId(libraryId, list, count, nullptr) != 0) return -1;
    DeleteList(list, __FILE__, __LINE__);
    if (getListByHstAndLibId(hostClientId, libraryId, list, count, nullptr) != 0) return -1;
    DeleteList(list, __FILE__, __LINE__);
    // If the host already has a controller on this library, nothing is created.
    if (count > 0) return 0;

    char name[145];
    // The id is not known until after the insert, so a placeholder name goes in first. For
    // example, library 7 getting id 42 is inserted as LmsLibrary7_XXX and then renamed to
    // LmsLibrary7_42.
    std::snprintf(name, 144, "%s%s%d_XXX", "Lms", "Library", libraryId);
    int id = 0;
    if (addController(hostClientId, name, LIB_CTRL_MAGNETIC, libraryId, LibraryConnectionTypes{}, kLibCtrlMagneticScsiId,
                      id, tran) != 0)
        return -1;
    std::snprintf(name, 144, "%s%s%d_%d", "Lms", "Library", libraryId, id);
    if (renameController(id, name, tran) != 0) return -1;
    // The magnetic add may already have activated a controller. If it activated this one,
    // activateController answers 0; if it activated another, kStatusAnotherIsActive still counts
    // as success.
    if (activateController(id, tran) == 0 || getErrorCode() == kStatusAnotherIsActive) return 0;
    return -1;
}

// ---- Online tests -----------------------------------------------------------------------------------

void MMLibraryControllerDB::isCntrlrOnline(const MMLibraryController_t& row, bool& online) {
    // Library and stand-alone controllers need both soft state 1 and the active flag; any other
    // type always counts as online.
    if (row.LibraryControllerType == LIB_CTRL_LIBRARY || row.LibraryControllerType == LIB_CTRL_STAND_ALONE)
        online = row.LibraryControllerSoftState == 1 && row.LibraryControllerActive == 1;
    else
        online = true;
}

MmStatus MMLibraryControllerDB::isControllerOnline(int libraryControllerId, bool& online, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, tran) != 0) return -1;
    isCntrlrOnline(row, online);
    return 0;
}

// ---- Generic row operations -------------------------------------------------------------------------

MmStatus MMLibraryControllerDB::getRowForQuery(char* where, MMLibraryController_t& row, DBtran* tran) {
    return rowForQuery<MMLibraryController>(where, row, tran);
}

MmStatus MMLibraryControllerDB::getRowForQuery(char* where, MMLibraryController_t& row, int& returnCode,
                                               DBtran* tran) {
    // The database return code is written into returnCode for callers that test for no data.
    return rowForQuery<MMLibraryController>(where, row, tran, &returnCode);
}

MmStatus MMLibraryControllerDB::GetListForQuery(char* where, char* orderBy, MMLibraryController_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMLibraryController>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMLibraryControllerDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMLibraryController>(where, set, tran, &returnCode);
}

void MMLibraryControllerDB::DeleteList(MMLibraryController_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// ---- States -----------------------------------------------------------------------------------------

void MMLibraryControllerDB::updateStateHistory(MMLibraryController_t&, int, int, int) {}

// Sets one integer column of one controller by id.
MmStatus MMLibraryControllerDB::updateFlag(int libraryControllerId, const char* column, int value, DBtran* tran) {
    int rc = 0;
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryControllerId", libraryControllerId),
                              StatementText(*this, "%s = %d", column, value), rc, tran);
}

MmStatus MMLibraryControllerDB::enableSoftState(int libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, tran) != 0) return -1;
    // If the soft state is already 1, the method returns without events, so repeated calls
    // announce nothing twice.
    if (row.LibraryControllerSoftState == 1) return 0;
    if (updateFlag(libraryControllerId, "LibraryControllerSoftState", 1, tran) != 0) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    // If the controller's library cannot be read, the flag stays written and the call still
    // answers 0, with no event.
    if (libraries.getInfoByLibCtrlId(libraryControllerId, library, nullptr) != 0) return 0;
    updateStateHistory(row, library.LibraryId, 1, kReasonControllerOnline);
    announceOnline(libraries, library, libraryControllerId, library.LibraryId, tran);
    return 0;
}

void MMLibraryControllerDB::announceOnline(MMLibraryDB& libraries, const MMLibrary_t& library, int libraryControllerId,
                                           int libraryId, DBtran* tran) {
    bool controllerOnline = false;
    // The controller is read again after the change. The online event needs both the controller
    // and its library online, but the status string is reset in every case.
    if (isControllerOnline(libraryControllerId, controllerOnline, tran) == 0) {
        bool libraryOnline = false;
        libraries.isLibraryOnline(library, libraryOnline);
        if (controllerOnline && libraryOnline)
            libraries.postInfoEvent(library, libraryControllerId, kLibCtrlOnlineEvent, true, tran);
    }
    libraries.resetStatusString(libraryId, tran);
}

MmStatus MMLibraryControllerDB::enableAllSoftState(int libraryId, DBtran* tran) {
    int rc = 0;
    // Brings up every controller of the library in one update, with no events and no status
    // strings.
    return executeUpdateQuery(StatementText(*this, "LibraryId = %d", libraryId),
                              StatementText(*this, "%s = %d", "LibraryControllerSoftState", 1), rc, tran);
}

MmStatus MMLibraryControllerDB::disableSoftState(int libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, tran) != 0) return -1;
    if (row.LibraryControllerSoftState == 0) return 0;
    if (updateFlag(libraryControllerId, "LibraryControllerSoftState", 0, tran) != 0) return -1;
    bool wasOnline = false;
    // Uses the row from before the write to decide whether the controller had been online.
    isCntrlrOnline(row, wasOnline);
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByLibCtrlId(libraryControllerId, library, nullptr) != 0) return 0;
    bool libraryOnline = false;
    libraries.isLibraryOnline(library, libraryOnline);
    // The offline time stamp, event and status string follow only when the controller had been
    // online and its library still counts as online.
    if (wasOnline && libraryOnline) {
        if (libraries.setOffLineTimeStamp(library.LibraryId, tran) != 0) return -1;
        libraries.postInfoEvent(library, libraryControllerId, kLibCtrlOfflineEvent, true, tran);
        libraries.setStatusString(library.LibraryId, kReasonOffline, tran);
    }
    updateStateHistory(row, library.LibraryId, 0, kReasonOffline);
    return 0;
}

MmStatus MMLibraryControllerDB::activateController(int libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, tran) != 0) return -1;
    if (row.LibraryControllerActive == 1) return 0;
    // The library id is saved first because getInfoForActiveCtrl overwrites row.
    const int libraryId = row.LibraryId;
    // Three cases: another controller is active, which is refused; no controller is active, which
    // goes on; any other failure returns -1.
    if (getInfoForActiveCtrl(libraryId, row, tran) == 0) {
        if (row.LibraryControllerId != libraryControllerId) {
            setErrorCode(kStatusAnotherIsActive);
            return -1;
        }
    } else if (getErrorCode() != kStatusNoActiveController) {
        return -1;
    }
    return setActiveControllerInternal(libraryId, libraryControllerId, tran);
}

MmStatus MMLibraryControllerDB::activateControllerForLibraryId(int libraryId, DBtran* tran) {
    return setActiveControllerInternal(libraryId, 0, tran);
}

MmStatus MMLibraryControllerDB::setActiveControllerInternal(int libraryId, int libraryControllerId, DBtran* tran) {
    int rc = 0;
    const MmStatus updated =
        libraryControllerId >= 1
            ? executeUpdateQuery(StatementText(*this, "LibraryControllerId = %d", libraryControllerId),
                                 StatementText(*this, "%s = %d", "LibraryControllerActive", 1), rc, tran)
            : executeUpdateQuery(StatementText(*this, kLibCtrlPickOneWhenNoneActive, libraryId),
                                 StatementText(*this, "%s = %d", "LibraryControllerActive", 1), rc, tran);
    if (updated != 0) return -1;
    // No data means nothing changed, for example because a controller was already active or the
    // library has none. The call answers 0 without an announcement.
    if (rc == mmdb::db::kNoData) return 0;
    MMLibraryController_t active;
    // The controller that ended up active is read back, so the announcement names it even when the
    // database chose it.
    if (getInfoForActiveCtrl(libraryId, active, tran) != 0) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByLibCtrlId(active.LibraryControllerId, library, nullptr) != 0) return 0;
    announceOnline(libraries, library, active.LibraryControllerId, libraryId, tran);
    return 0;
}

MmStatus MMLibraryControllerDB::deactivateController(int libraryControllerId, int reasonCode, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, tran) != 0) return -1;
    if (row.LibraryControllerActive == 0) return 0;
    if (updateFlag(libraryControllerId, "LibraryControllerActive", 0, tran) != 0) return -1;
    bool wasOnline = false;
    isCntrlrOnline(row, wasOnline);
    // A controller that was not online, by the row before the write, leaves the library's stamp
    // and status alone.
    if (!wasOnline) return 0;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByLibCtrlId(libraryControllerId, library, nullptr) != 0) return 0;
    bool libraryOnline = false;
    libraries.isLibraryOnline(library, libraryOnline);
    if (!libraryOnline) return 0;
    if (libraries.setOffLineTimeStamp(library.LibraryId, tran) != 0) return -1;
    libraries.postInfoEvent(library, libraryControllerId, kLibCtrlOfflineEvent, true, tran);
    // The caller's reasonCode becomes the library's status string.
    libraries.setStatusString(library.LibraryId, reasonCode, tran);
    return 0;
}

MmStatus MMLibraryControllerDB::deactivateControllers(int clientId, LibControllerType type, DBtran* tran) {
    int rc = 0;
    // Every controller of this type on the host becomes inactive, with soft state 1. No
    // per-controller events are posted.
    if (executeUpdateQuery(StatementText(*this, "ClientId = %d AND LibraryControllerType = %d", clientId,
                                         static_cast<int>(type)),
                           StatementText(*this, "%s = %d, %s = %d", "LibraryControllerActive", 0,
                                         "LibraryControllerSoftState", 1),
                           rc, tran) != 0)
        return -1;
    // For every type but magnetic, the status strings of the libraries tied to the host are set to
    // offline.
    if (type != LIB_CTRL_MAGNETIC) {
        MMLibraryDB libraries(*getLogger());
        libraries.setStatusStringForHost(clientId, kReasonOffline, tran);
    }
    return 0;
}

MmStatus MMLibraryControllerDB::setEnabled(int libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    // The row is read with no transaction, while the write below uses the caller's.
    if (getInfo(libraryControllerId, row, nullptr) != 0) return -1;
    if (row.LibraryControllerEnabled == 1) return 0;
    if (updateFlag(libraryControllerId, "LibraryControllerEnabled", 1, tran) != 0) return -1;
    updateStateHistory(row, row.LibraryId, 1, kReasonControllerOnline);
    return 0;
}

MmStatus MMLibraryControllerDB::setDisabled(int libraryControllerId, DBtran* tran) {
    MMLibraryController_t row;
    if (getInfo(libraryControllerId, row, nullptr) != 0) return -1;
    if (row.LibraryControllerEnabled == 0) return 0;
    // An active controller must be deactivated before it can be disabled; otherwise the call fails
    // with kStatusActiveCannotBeDisabled.
    if (row.LibraryControllerActive == 1) {
        setError(kStatusActiveCannotBeDisabled);
        return -1;
    }
    if (updateFlag(libraryControllerId, "LibraryControllerEnabled", 0, tran) != 0) return -1;
    updateStateHistory(row, row.LibraryId, 0, kReasonOffline);
    return 0;
}

MmStatus MMLibraryControllerDB::setAllActive(bool active, LibControllerType type, DBtran* tran) {
    int rc = 0;
    // Sets the active flag on every controller of the type across all libraries, with no events
    // and no check for one active controller per library.
    return executeUpdateQuery(StatementText(*this, "LibraryControllerType = %d", static_cast<int>(type)),
                              StatementText(*this, "%s = %d", "LibraryControllerActive", active ? 1 : 0), rc, tran);
}
