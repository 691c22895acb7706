/*
 * Reads and writes rows of the MMMediaExport table, one row per media in an export request. Each
 * method formats a where clause keyed by media, request, library controller, ClientId or element
 * address, and hands it to the typed row helpers at the end of the file, which wrap insertRow,
 * rowForQuery, listForQuery, deleteForQuery and updateForQuery on MMMediaExport. Phase and error
 * updates also stamp LastUpdateTime with the current time in seconds. One list comes from a stored
 * procedure instead, fetched row by row and copied into an allocated list. The completion checks
 * count the rows still in an open phase. Lists handed back are freed with DeleteList, as
 * isComplete does after counting.
 */
#include "MediaManager/DBInterface/MMMediaExportDB.h"

#include <cstring>
#include <vector>

#include "Db/Proc/MMGetMediaListForExportOperation.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Length limits for slot names and bar codes, checked before rows are written.
constexpr int kSlotNameMax = 32;
constexpr int kBarCodeMax = 256;
// The phases the completion checks treat as still open; rows in the unblockable phase count only
// while the unblocking setting is 0.
constexpr int kPhaseToBeExported = 0;
constexpr int kPhaseWaiting = 9;
constexpr int kPhaseUnblockable = 10;
// Shared SET text for phase updates: phase, error and LastUpdateTime.
constexpr const char* kSetPhase = "ExportPhase = %d, ExportError = %d, LastUpdateTime = %d";
// The slot name is placed between quotes in the SQL text, after its length has been checked.
constexpr const char* kSetDestination =
    "DestinationSlotName = '%s', DestinationElementAddress = %d, ExportPhase = %d, ExportError = %d, "
    "LastUpdateTime = %d";

int now() { return static_cast<int>(mmdb::nowSeconds()); }

}  // namespace

// Registers the logger and this class's name with the base before any query runs.
MMMediaExportDB::MMMediaExportDB(MMDebug& logger) { initBase(logger, "MMMediaExportDB"); }

MMMediaExportDB::~MMMediaExportDB() = default;

// ---- Adding ----------------------------------------------------------------------------------------

MmStatus MMMediaExportDB::checkValues(const MMMediaExport_t& row) {
    // SourceSlotName goes through checkString; DestinationSlotName and BarCode only get a length
    // test. Request, controller and client ids must be above 0, while a source element address of
    // 0 is accepted.
    if (checkString(row.SourceSlotName, kSlotNameMax) != 0) return -1;
    if (std::strlen(row.DestinationSlotName) > kSlotNameMax || std::strlen(row.BarCode) > kBarCodeMax) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    if (row.MmRequestId <= 0 || row.SourceElementAddress < 0 || row.LibraryControllerId <= 0 || row.ClientId <= 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

// A row that fails checkValues is not inserted.
MmStatus MMMediaExportDB::addExport(MMMediaExport_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertRow<MMMediaExport>(row, tran);
}

MmStatus MMMediaExportDB::add(MMMediaExport_t& row, DBtran* tran) { return addExport(row, tran); }

// ---- Reading ---------------------------------------------------------------------------------------

MmStatus MMMediaExportDB::getInfo(int mediaId, MMMediaExport_t& row, DBtran* tran) {
    // The database return code from the look-up is discarded.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, tran);
}

MmStatus MMMediaExportDB::getInfoBySrcElAddress(int libraryControllerId, int sourceElementAddress,
                                                MMMediaExport_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "LibraryControllerId = %d and SourceElementAddress = %d", libraryControllerId,
                      sourceElementAddress);
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, tran);
}

// No ordering is asked for, so rows come back in whatever order the query gives.
MmStatus MMMediaExportDB::listWhere(char* where, MMMediaExport_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// Every row, ordered by controller; the order text is a local array because the helper takes a
// non-const pointer.
MmStatus MMMediaExportDB::getList(MMMediaExport_t*& list, int& count, DBtran* tran) {
    char order[] = "LibraryControllerId";
    return GetListForQuery(nullptr, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMediaExportDB::getListByRequestId(int requestId, MMMediaExport_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d", requestId);
    return listWhere(where, list, count, tran);
}

MmStatus MMMediaExportDB::getListByPhase(int requestId, int phase, MMMediaExport_t*& list, int& count,
                                         DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d and ExportPhase  = %d",
                      requestId, phase);
    return listWhere(where, list, count, tran);
}

MmStatus MMMediaExportDB::getListByLibCtrlId(int libraryControllerId, int requestId, MMMediaExport_t*& list,
                                             int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryControllerId = %d AND MmRequestId = %d",
                      libraryControllerId, requestId);
    return listWhere(where, list, count, tran);
}

MmStatus MMMediaExportDB::getListByHostId(unsigned long hostId, MMMediaExport_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %lu", hostId);
    return listWhere(where, list, count, tran);
}

MmStatus MMMediaExportDB::getListByDestElAddress(int libraryControllerId, int destinationElementAddress,
                                                 MMMediaExport_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "LibraryControllerId = %d and DestinationElementAddress = %d", libraryControllerId,
                      destinationElementAddress);
    return listWhere(where, list, count, tran);
}

// Returns every row, of any request and phase, on controllers that have at least one row of this
// request still in the to-be-exported phase.
MmStatus MMMediaExportDB::getListOfLibCtrlsToBeExported(int requestId, MMMediaExport_t*& list, int& count,
                                                        DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "libraryControllerId IN (select DISTINCT libraryControllerId from MMMediaExport where "
                      "MmRequestId = %d AND ExportPhase=%d)",
                      requestId, kPhaseToBeExported);
    return listWhere(where, list, count, tran);
}

// The unnamed int and the transaction are not used; the procedure call is built with no
// transaction and its own isolation setting.
MmStatus MMMediaExportDB::getListByPhaseAndLibCtrl(int libraryControllerId, int requestId, int phase, int,
                                                   MMMediaExport_t*& list, int& count, DBtran*) {
    list = nullptr;
    count = 0;
    MMGetMediaListForExportOperation call(nullptr);
    call.setIsolationType(4);
    call.setValues(libraryControllerId, requestId, phase);
    std::vector<MMGetMediaListForExportOperation_t> rows;
    int state = 0;
    // getNextRow returns 0 for each row fetched, and each row is copied before the next fetch
    // overwrites the call's data.
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == 0) rows.push_back(*call.getDataPtr());
    // kNoData is the normal end of the rows; any other code means the fetch failed and nothing is
    // returned.
    if (returnCode != mmdb::db::kNoData) {
        setError(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    // No rows gives success with a null list and a count of 0.
    if (rows.empty()) return 0;
    if (allocateDBList(list, static_cast<int>(rows.size()), __FILE__, __LINE__) != 0) return -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MMGetMediaListForExportOperation_t& from = rows[i];
        MMMediaExport_t& to = list[i];
        to.MediaId = from.o_MediaId;
        // Request and controller ids come from the arguments, not from the procedure's output.
        to.MmRequestId = requestId;
        to.LibraryControllerId = libraryControllerId;
        // Each string is copied with the destination field's size as the bound, keeping UTF-8
        // sequences whole.
        mmdb::utf8BoundedCopy(to.BarCode, from.o_BarCode, sizeof to.BarCode);
        mmdb::utf8BoundedCopy(to.SourceSlotName, from.o_SourceSlotName, sizeof to.SourceSlotName);
        mmdb::utf8BoundedCopy(to.DestinationSlotName, from.o_DestinationSlotName, sizeof to.DestinationSlotName);
        mmdb::utf8BoundedCopy(to.ExportLocation, from.o_ExportLocation, sizeof to.ExportLocation);
        to.SourceElementAddress = from.o_SourceElementAddress;
        to.DestinationElementAddress = from.o_DestinationElementAddress;
        to.ExportPhase = from.o_ExportPhase;
        to.ExportError = from.o_ExportError;
        to.ClientId = from.o_ClientId;
        to.RequestTime = from.o_RequestTime;
        to.KQActionId = from.o_KQActionId;
        to.Flags = from.o_Flags;
    }
    // count is set only once every row has been copied.
    count = static_cast<int>(rows.size());
    return 0;
}

// ---- Completion ------------------------------------------------------------------------------------

MmStatus MMMediaExportDB::isComplete(const char* where, bool& complete, DBtran* tran) {
    // The where text is copied because listWhere takes a non-const pointer; complete is true only
    // when no row matches.
    std::string text = where;
    MMMediaExport_t* list = nullptr;
    int count = 0;
    if (listWhere(text.data(), list, count, tran) != 0) return -1;
    complete = count == 0;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

namespace {

// The unblocking setting, read alone on a logger of its own; 0 when it cannot be read.
int unblockSetting() {
    // The setting is read again on each call, outside any transaction, with a logger of its own.
    MMDebug logger;
    MMConfigsDB settings(logger);
    int value = 0;
    if (settings.getConfigParamValue(mmdb::configkey::kMediaExportRequestUnblock, value, nullptr) != 0) value = 0;
    return value;
}

}  // namespace

// SQL binds AND before OR, so phase 10 rows keep the controller incomplete only while the setting
// is 0. Example: setting 1 and only phase-10 rows left gives complete true.
MmStatus MMMediaExportDB::isExportCompleteForLibraryController(int requestId, int libraryControllerId,
                                                               bool& complete, DBtran* tran) {
    complete = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MmRequestId = %d AND LibraryControllerId = %d and (ExportPhase =%d or ExportPhase=%d or "
                      "ExportPhase=%d and %d=0)",
                      requestId, libraryControllerId, kPhaseToBeExported, kPhaseWaiting, kPhaseUnblockable,
                      unblockSetting());
    return isComplete(where, complete, tran);
}

// Same test across every controller of the request.
MmStatus MMMediaExportDB::isExportCompleteForRequest(int requestId, bool& complete, DBtran* tran) {
    complete = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MmRequestId = %d and (ExportPhase =%d or ExportPhase=%d or ExportPhase=%d and %d=0)",
                      requestId, kPhaseToBeExported, kPhaseWaiting, kPhaseUnblockable, unblockSetting());
    return isComplete(where, complete, tran);
}

// ---- Removing --------------------------------------------------------------------------------------

MmStatus MMMediaExportDB::removeByRequestId(int requestId, DBtran* tran) {
    // Deletes every export row of the request.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d", requestId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMMediaExportDB::removeByLibCtrlId(int libraryControllerId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryControllerId = %d", libraryControllerId);
    return deleteRowForQuery(where, tran);
}

// Besides the library's controllers, also deletes rows whose controller no longer exists in
// mmlibrarycontroller.
MmStatus MMMediaExportDB::removeByLibraryId(int libraryId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "librarycontrollerid in (select librarycontrollerid from mmlibrarycontroller where libraryId = "
                      "%d)or librarycontrollerid not in (select librarycontrollerid from mmlibrarycontroller)",
                      libraryId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMMediaExportDB::removeByHostId(unsigned long hostId, DBtran* tran) {
    // ClientId is formatted as unsigned long, matching the host id given.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %lu", hostId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMMediaExportDB::removeByMediaId(int mediaId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMMediaExportDB::removeByExportPhase(int phase, int requestId, DBtran* tran) {
    // Deletes only the request's rows in the given phase.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d and ExportPhase = %d", requestId,
                      phase);
    return deleteRowForQuery(where, tran);
}

// ---- Updating --------------------------------------------------------------------------------------

MmStatus MMMediaExportDB::updateWhere(char* where, const char* set, DBtran* tran) {
    // The SET text is copied because executeUpdateQuery takes non-const pointers; the database
    // return code is dropped.
    std::string text = set;
    int returnCode = 0;
    return executeUpdateQuery(where, text.data(), returnCode, tran);
}

// Updates phase, error and time of the media's row, whatever request it belongs to.
MmStatus MMMediaExportDB::updatePhaseByMediaId(int mediaId, int phase, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "ExportPhase = %d , ExportError = %d, LastUpdateTime = %d", phase, error, now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::updatePhaseByLibCtrlId(int libraryControllerId, int phase, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryControllerId = %d", libraryControllerId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPhase, phase, error, now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::updatePhaseByHostId(unsigned long hostId, int phase, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %lu", hostId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPhase, phase, error, now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::updatePhaseBySrcElAddress(int sourceElementAddress, int libraryControllerId, int phase,
                                                    int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SourceElementAddress = %d and LibraryControllerId = %d", sourceElementAddress,
                      libraryControllerId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPhase, phase, error, now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::updatePhaseByDestElAddress(int destinationElementAddress, int libraryControllerId,
                                                     int phase, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "DestinationElementAddress = %d and LibraryControllerId = %d", destinationElementAddress,
                      libraryControllerId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPhase, phase, error, now());
    return updateWhere(where, set, tran);
}

// Changes the phase of every row of the request but leaves ExportError as it is.
MmStatus MMMediaExportDB::updatePhaseByRequestId(int requestId, int phase, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d", requestId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ExportPhase = %d, LastUpdateTime = %d", phase,
                      now());
    return updateWhere(where, set, tran);
}

// Only the request's rows in the waiting phase move to the new phase.
MmStatus MMMediaExportDB::updatePhaseByRequestIdForVMS(int requestId, int phase, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d AND ExportPhase = %d", requestId,
                      kPhaseWaiting);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ExportPhase = %d, LastUpdateTime = %d", phase,
                      now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::setErrorCodeByRequestId(int requestId, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MmRequestId = %d", requestId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ExportError = %d", error);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::setErrorCodeByMediaId(int mediaId, int error, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ExportError = %d", error);
    return updateWhere(where, set, tran);
}

// The slot name must be non-null and pass checkString before it is quoted into the SET text.
MmStatus MMMediaExportDB::updateSrcElAddress(int mediaId, int sourceElementAddress, const char* sourceSlotName,
                                             DBtran* tran) {
    if (sourceSlotName == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(sourceSlotName, kSlotNameMax) != 0) return -1;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SourceSlotName = '%s', SourceElementAddress = %d",
                      sourceSlotName, sourceElementAddress);
    return updateWhere(where, set, tran);
}

// Only DestinationSlotName is checked; address, phase and error are written from the row as given,
// with LastUpdateTime stamped now.
MmStatus MMMediaExportDB::updateDestination(char* where, const MMMediaExport_t& row, DBtran* tran) {
    if (checkString(row.DestinationSlotName, kSlotNameMax) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetDestination, row.DestinationSlotName,
                      row.DestinationElementAddress, row.ExportPhase, row.ExportError, now());
    return updateWhere(where, set, tran);
}

MmStatus MMMediaExportDB::updateRowByMediaId(const MMMediaExport_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", row.MediaId);
    return updateDestination(where, row, tran);
}

// Selects by request, source element address and controller together, so a rerun of the same
// address under another request is not touched.
MmStatus MMMediaExportDB::updateRowBySourceAddress(const MMMediaExport_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MmRequestId = %d and SourceElementAddress = %d and LibraryControllerId = %d", row.MmRequestId,
                      row.SourceElementAddress, row.LibraryControllerId);
    return updateDestination(where, row, tran);
}

// Moves the media's row to a new request and phase, clearing the error and stamping the time.
MmStatus MMMediaExportDB::resetForNewRequest(int mediaId, int requestId, int phase, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "MmRequestId = %d, ExportPhase = %d, LastUpdateTime = %d, ExportError = %d", requestId, phase,
                      now(), 0);
    return updateWhere(where, set, tran);
}

// ---- Generic operations ----------------------------------------------------------------------------

MmStatus MMMediaExportDB::GetRowForQuery(char* where, MMMediaExport_t& row, int& dbReturnCode, DBtran* tran) {
    // Thin wrappers that bind the generic row helpers to the MMMediaExport table.
    return rowForQuery<MMMediaExport>(where, row, tran, &dbReturnCode);
}

MmStatus MMMediaExportDB::GetListForQuery(char* where, char* orderBy, MMMediaExport_t*& list, int& count,
                                          DBtran* tran, const char* file, int line) {
    return listForQuery<MMMediaExport>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMMediaExportDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMMediaExport>(where, tran);
}

MmStatus MMMediaExportDB::executeUpdateQuery(char* where, char* set, int& dbReturnCode, DBtran* tran) {
    return updateForQuery<MMMediaExport>(where, set, tran, &dbReturnCode);
}

// The file and line given are ignored; this file's own are passed on instead.
void MMMediaExportDB::DeleteList(MMMediaExport_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }
