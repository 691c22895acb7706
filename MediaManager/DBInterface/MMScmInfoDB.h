#pragma once

// SAN volume information (table MMScmInfo): a client's local path tied to the SAN volume behind
// it (identifier and its kind, LUN, start address, size), two switches and a snapshot volume.
//
//   MMScmInfoDB volumes(log);
//   MMScmInfo_t row;
//   if (volumes.getInfo(clientId, "/mnt/vol1", row, tran) == 0) use(row.UniqueId, row.LUN);
//
// Every statement runs on the caller's transaction, or without one as a statement of its own.
// Texts are data (quotes doubled). A refused argument runs nothing: 103 for a null text, 111 or
// 112 for an empty or over-long text where a length check applies. One object serves one caller
// at a time.

#include <initializer_list>

#include "Db/Tbl/MMScmInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The kind of a volume's unique identifier, chosen by the callers and stored as an int.
enum MMUniqueIdType : int {};

class MMScmInfoDB : public MMBaseDB {
public:
    explicit MMScmInfoDB(MMDebug& logger);
    ~MMScmInfoDB() override;

    // The row's LocalPath must have 1 to 256 characters; sanVolInfoId receives the new number.
    MmStatus addScmInfo(MMScmInfo_t& row, int& sanVolInfoId, DBtran* tran);

    // Deletes: no row matched is success.
    MmStatus deleteScmInfoById(int sanVolInfoId, DBtran* tran);
    MmStatus deleteScmInfo(int clientId, DBtran* tran);
    MmStatus deleteScmInfo(int clientId, const char* localPath, DBtran* tran);
    MmStatus deleteScmInfo(const char* uniqueId, MMUniqueIdType type, int lun, DBtran* tran);

    // One row: -1 with 261 and the record untouched when none matches.
    MmStatus getInfo(int clientId, const char* localPath, MMScmInfo_t& row, DBtran* tran);
    MmStatus getInfo(const char* uniqueId, MMUniqueIdType type, int lun, MMScmInfo_t& row, DBtran* tran);
    MmStatus getInfo(const char* uniqueId, MMUniqueIdType type, int lun, int startLBA, int clientId, MMScmInfo_t& row,
                     DBtran* tran);
    MmStatus getList(MMScmInfo_t*& list, int& count, DBtran* tran);
    MmStatus getList(int clientId, MMScmInfo_t*& list, int& count, DBtran* tran);

    // Updates by client and path (or identity): no row matched is success.
    MmStatus setAutoUpdate(int clientId, const char* localPath, bool autoUpdate, DBtran* tran);
    MmStatus setUsePrimary(int clientId, const char* localPath, bool usePrimary, DBtran* tran);
    // Every row of the client with this identifier, kind and LUN gets the new path.
    MmStatus updatePath(int clientId, const char* uniqueId, MMUniqueIdType type, int lun, const char* newLocalPath,
                        DBtran* tran);
    MmStatus updateIdAndLun(int clientId, const char* localPath, const char* uniqueId, MMUniqueIdType type, int lun,
                            DBtran* tran);
    MmStatus updateSnapshotIdAndLun(int clientId, const char* localPath, const char* snapshotUniqueId,
                                    MMUniqueIdType snapshotType, int snapshotLun, DBtran* tran);
    MmStatus updateLBA(int clientId, const char* localPath, int startLBA, DBtran* tran);
    MmStatus updateSize(int clientId, const char* localPath, int size, DBtran* tran);
    // Eight columns of the row (never the snapshot columns, UsePrimary or the number).
    MmStatus updateSanVolInfo(int sanVolInfoId, const MMScmInfo_t& row, DBtran* tran);

    // ---- Checks and wrappers of the generic row operations ------------------------------------------
    int checkString(const char* text, int maxLength);  // 112 too long, 111 empty
    MmStatus checkValues(const MMScmInfo_t& row);       // LocalPath of 1 to 256 characters
    MmStatus getRowForQuery(char* where, MMScmInfo_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMScmInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMScmInfo_t*& list, const char* file, int line);

private:
    bool refuseNull(std::initializer_list<const char*> texts);
    MmStatus byPath(int clientId, const char* localPath, const char* set, DBtran* tran);
    MmStatus deleteWhere(char* where, DBtran* tran);
};
