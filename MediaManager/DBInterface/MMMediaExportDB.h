#pragma once

// Media export requests: for every request (MmRequestId) one row per media that is to leave a
// library (table MMMediaExport), with the slot it leaves and the slot it goes to, the library
// controller and host that move it, the export location's name, the phase its export reached and
// an error code.
//
//   MMMediaExportDB exports(log);
//   bool complete = false;
//   if (exports.isExportCompleteForRequest(requestId, complete, tran) == 0 && complete) finish();
//
// Single statements: no operation opens a transaction, takes a lock or posts an event. Every
// operation answers 0, or -1 with the reason in the error state. Phases 0 and 9 block a
// request's completion, and 10 does while the setting MMCONFIG_MEDIA_EXPORT_REQUEST_UNBLOCK is 0
// or missing. Slot names are data: quotes and '%' in them are characters. One object serves one
// caller at a time.

#include "Db/Tbl/MMMediaExport.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMediaExportDB : public MMBaseDB {
public:
    explicit MMMediaExportDB(MMDebug& logger);
    ~MMMediaExportDB() override;

    // ---- Adding ----------------------------------------------------------------------------------
    // Source slot name 1..32 characters (111, 112), destination slot name at most 32 and barcode
    // at most 256 (112), MmRequestId > 0, SourceElementAddress >= 0, LibraryControllerId > 0 and
    // ClientId > 0 (103).
    MmStatus checkValues(const MMMediaExport_t& row);
    // Checks and inserts (264 duplicate, 288 other failure); add is the same.
    MmStatus addExport(MMMediaExport_t& row, DBtran* tran);
    MmStatus add(MMMediaExport_t& row, DBtran* tran);

    // ---- Reading (MmRequestId, MediaId, RequestTime order unless said) ---------------------------
    // The first row of the media / of the controller's source element address; 261 when none.
    MmStatus getInfo(int mediaId, MMMediaExport_t& row, DBtran* tran);
    MmStatus getInfoBySrcElAddress(int libraryControllerId, int sourceElementAddress, MMMediaExport_t& row,
                                   DBtran* tran);
    // Every row, by LibraryControllerId.
    MmStatus getList(MMMediaExport_t*& list, int& count, DBtran* tran);
    MmStatus getListByRequestId(int requestId, MMMediaExport_t*& list, int& count, DBtran* tran);
    MmStatus getListByPhase(int requestId, int phase, MMMediaExport_t*& list, int& count, DBtran* tran);
    MmStatus getListByLibCtrlId(int libraryControllerId, int requestId, MMMediaExport_t*& list, int& count,
                                DBtran* tran);
    MmStatus getListByHostId(unsigned long hostId, MMMediaExport_t*& list, int& count, DBtran* tran);
    MmStatus getListByDestElAddress(int libraryControllerId, int destinationElementAddress, MMMediaExport_t*& list,
                                    int& count, DBtran* tran);
    // Every row (of any request) of the controllers that have a row of the request in phase 0.
    MmStatus getListOfLibCtrlsToBeExported(int requestId, MMMediaExport_t*& list, int& count, DBtran* tran);
    // The rows procedure MMGetMediaListForExportOperation gives for the controller, request and
    // phase, read alone at isolation type 4: each carries the controller and request passed in,
    // texts cut to the table's widths, LastUpdateTime 0. A failed fetch: 259, no list.
    MmStatus getListByPhaseAndLibCtrl(int libraryControllerId, int requestId, int phase, int unused,
                                      MMMediaExport_t*& list, int& count, DBtran* tran);

    // ---- Completion (complete false on entry; true when no row blocks) ---------------------------
    MmStatus isExportCompleteForLibraryController(int requestId, int libraryControllerId, bool& complete,
                                                  DBtran* tran);
    MmStatus isExportCompleteForRequest(int requestId, bool& complete, DBtran* tran);

    // ---- Removing (no row matched is success) ------------------------------------------------------
    MmStatus removeByRequestId(int requestId, DBtran* tran);
    MmStatus removeByLibCtrlId(int libraryControllerId, DBtran* tran);
    // The rows of the library's controllers and of every controller that no longer exists.
    MmStatus removeByLibraryId(int libraryId, DBtran* tran);
    MmStatus removeByHostId(unsigned long hostId, DBtran* tran);
    MmStatus removeByMediaId(int mediaId, DBtran* tran);
    MmStatus removeByExportPhase(int phase, int requestId, DBtran* tran);

    // ---- Updating (no row matched is success; phase changes stamp LastUpdateTime now) -------------
    MmStatus updatePhaseByMediaId(int mediaId, int phase, int error, DBtran* tran);
    MmStatus updatePhaseByLibCtrlId(int libraryControllerId, int phase, int error, DBtran* tran);
    MmStatus updatePhaseByHostId(unsigned long hostId, int phase, int error, DBtran* tran);
    MmStatus updatePhaseBySrcElAddress(int sourceElementAddress, int libraryControllerId, int phase, int error,
                                       DBtran* tran);
    MmStatus updatePhaseByDestElAddress(int destinationElementAddress, int libraryControllerId, int phase, int error,
                                        DBtran* tran);
    // ExportError is kept.
    MmStatus updatePhaseByRequestId(int requestId, int phase, DBtran* tran);
    // Only the request's rows in phase 9 move.
    MmStatus updatePhaseByRequestIdForVMS(int requestId, int phase, DBtran* tran);
    MmStatus setErrorCodeByRequestId(int requestId, int error, DBtran* tran);
    MmStatus setErrorCodeByMediaId(int mediaId, int error, DBtran* tran);
    // 109 for a null name; 111 / 112 for a name not of 1..32 characters.
    MmStatus updateSrcElAddress(int mediaId, int sourceElementAddress, const char* sourceSlotName, DBtran* tran);
    // The row's destination slot, phase and error; its DestinationSlotName must have 1..32
    // characters (111, 112).
    MmStatus updateRowByMediaId(const MMMediaExport_t& row, DBtran* tran);
    MmStatus updateRowBySourceAddress(const MMMediaExport_t& row, DBtran* tran);
    // The media's rows go to the request and phase with error 0.
    MmStatus resetForNewRequest(int mediaId, int requestId, int phase, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    // dbReturnCode receives the table layer's code.
    MmStatus GetRowForQuery(char* where, MMMediaExport_t& row, int& dbReturnCode, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaExport_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, int& dbReturnCode, DBtran* tran);
    void DeleteList(MMMediaExport_t*& list, const char* file, int line);

private:
    MmStatus listWhere(char* where, MMMediaExport_t*& list, int& count, DBtran* tran);
    MmStatus updateWhere(char* where, const char* set, DBtran* tran);
    MmStatus isComplete(const char* where, bool& complete, DBtran* tran);
    MmStatus updateDestination(char* where, const MMMediaExport_t& row, DBtran* tran);
};
