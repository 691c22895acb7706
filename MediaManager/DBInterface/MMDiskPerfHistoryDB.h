#pragma once

// Performance figures of measured entities: the rows of MMDiskPerfHistory, keyed by entity id,
// entity type, installation domain and the time of the last write (seconds since 1970), each
// with the volume path measured, its IOPS and its capacity.
//
//   MMDiskPerfHistoryDB perf(log);
//   MMDiskPerfHistory_t row;                 // EntityId, EntityType, TarrovinId, VolumePath, IOPS, Capacity
//   perf.setDiskPerfHistoryInfo(row, tran);  // insert the first time, update afterwards
//
// Reads answer 261 when nothing matches; lists null and 0, oldest record first. Deletes and
// updates that match nothing answer 0. No operation opens a transaction.

#include "Db/Tbl/MMDiskPerfHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMDiskPerfHistoryDB : public MMBaseDB {
public:
    explicit MMDiskPerfHistoryDB(MMDebug& logger);
    ~MMDiskPerfHistoryDB() override;

    // The entity's newest record (greatest ModifiedTime).
    MmStatus getLatestInfoForEntity(int entityId, int entityType, int tarrovinId, MMDiskPerfHistory_t& row,
                                    DBtran* tran);
    MmStatus getListForEntity(int entityId, int entityType, int tarrovinId, MMDiskPerfHistory_t*& list, int& count,
                              DBtran* tran);
    // Every installation domain, by entity id.
    MmStatus getListForEntityType(int entityType, MMDiskPerfHistory_t*& list, int& count, DBtran* tran);
    MmStatus getAllDiskPerfHistoryList(MMDiskPerfHistory_t*& list, int& count, DBtran* tran);

    // Writes the entity's record. Without one: ModifiedTime = now, the row inserted and copied
    // back (264 or 288 on failure). With one: the newest record takes the row's IOPS, Capacity
    // and VolumePath and ModifiedTime now (289 on failure); the caller's row is not changed.
    MmStatus setDiskPerfHistoryInfo(MMDiskPerfHistory_t& row, DBtran* tran);
    // Every record of the entity.
    MmStatus removeDiskPerfHistoryInfo(int entityId, int entityType, int tarrovinId, DBtran* tran);
    // The IOPS of the entity's records in every installation domain; ModifiedTime stays.
    MmStatus setIOPSForEntity(int entityId, int entityType, int& iops, DBtran* tran);

    // ---- Wrappers of the generic row operations ------------------------------------------------------
    // The first row by ModifiedTime descending.
    MmStatus getTopRowForQueryByModifiedTime(char* where, MMDiskPerfHistory_t& row, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMDiskPerfHistory_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMDiskPerfHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Trusted WHERE and SET texts.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    void DeleteList(MMDiskPerfHistory_t*& list, const char* file, int line);
};
