#pragma once

// Snaps (table SMSnap: one row per snapshot taken by an engine through a control host), their
// deleted copies (SMSnapDeleted, read only) and the mounts of snaps (SMMountSnap, whose
// ReserveField4 holds the mount job).
//
//   SMSnapDB snaps(log);
//   SMSnap_t snap;  snap.SnapShotEngineId = 3;
//   std::snprintf(snap.SnapSourceDevice, sizeof snap.SnapSourceDevice, "%s", "/dev/sdb");
//   int id = 0;
//   snaps.addSnap(snap, id, tran);
//   snaps.setSnapStatus(id, 2, nullptr);                 // its own transaction
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). Value
// checks answer 103 with a message at level 3 under "SMSnapDB::checkValues". The snap with id 0
// is never deleted.

#include "Db/Tbl/SMMountSnap.h"
#include "Db/Tbl/SMSnap.h"
#include "HistoryDB/Tbl/SMSnapDeleted.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SMSnapDB;
struct SMSnapDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMSnap;
    static constexpr const char* contextName = "SMSnapDB";
    static constexpr const char* keyWhere = "SMSnapId = %d";
    static constexpr auto key = &SMSnap_t::SMSnapId;
    static constexpr bool ownValueCheck = true;
};

class SMSnapDB : public SMCatalogueDB<SMSnapDB, SMSnapDBTraits> {
public:
    explicit SMSnapDB(MMDebug& logger);
    ~SMSnapDB() override;

    using SMCatalogueDB::DeleteList;
    // Frees a list of getMountSnapList.
    void DeleteList(SMMountSnap_t*& list, const char* file, int line);

    // ---- Snaps: reads (getInfo and getList are the frame's) ----------------------------------
    // The first snap with the text: 0, or -1 with 261; a null text answers -1 with 109 before any
    // statement. Texts are matched as data, quotes and % included.
    MmStatus getInfoByUniqueID(const char* uniqueId, SMSnap_t& row, DBtran* tran);
    MmStatus getInfoByShadowCopyId(const char* shadowCopyId, SMSnap_t& row, DBtran* tran);
    MmStatus getInfoBySnapSourceDevice(const char* device, SMSnap_t& row, DBtran* tran);
    MmStatus getInfoBySnapDevice(const char* device, SMSnap_t& row, DBtran* tran);
    // The deleted copy of a snap. The record is reset first and stays all zero on failure (261).
    MmStatus getDeletedInfo(int snapId, SMSnapDeleted_t& row, DBtran* tran);

    // Lists in SMSnapId order, freed with DeleteList.
    MmStatus getListBySnapEngineId(int engineId, SMSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListByControlHostId(int controlHostId, SMSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapType(int snapType, SMSnap_t*& list, int& count, DBtran* tran);
    MmStatus getListBySnapStatus(int snapStatus, SMSnap_t*& list, int& count, DBtran* tran);

    // ---- Snaps: writes ------------------------------------------------------------------------
    // Fills CreationTime when below 1, checks and inserts: 0 with the new id in the record and in
    // newId; -1 with newId untouched.
    MmStatus addSnap(SMSnap_t& row, int& newId, DBtran* tran);
    // The frame's insert: value check, then insert.
    MmStatus addSnapRow(SMSnap_t& row, DBtran* tran);
    // Rewrites the row of the record's SMSnapId in a transaction of its own when none is given;
    // no value check, nothing read back. A failure (no row included) answers -1 with 289 alone.
    MmStatus updateSnap(SMSnap_t& row, DBtran* tran);
    // Deletes (never the snap with id 0); no row is success.
    MmStatus deleteSnap(int snapId, DBtran* tran);
    // Deletes every snap but id 0 that no volume-snap map names.
    MmStatus cleanSnap(DBtran* tran);

    // One statement in the caller's transaction; a missing snap answers 0.
    MmStatus setSnapType(int snapId, int type, DBtran* tran);
    // The status, then SnapStatusUpdateTime := now, in a transaction of its own when none is given.
    MmStatus setSnapStatus(int snapId, int status, DBtran* tran);
    // Snaps keep no retry count (mounts of snaps do): -1 with 289 and a text naming the missing
    // column, before any statement; nothing is stamped.
    MmStatus setRetryCount(int snapId, int count, DBtran* tran);
    // Text setters: a null value answers 109, one longer than its column (4,096, 4,096 and 160
    // characters) 112, both before any statement; a missing snap answers 0.
    MmStatus setSnapDevice(int snapId, const char* value, DBtran* tran);
    MmStatus setUniqueIdentifier(int snapId, const char* value, DBtran* tran);
    MmStatus setShadowCopyId(int snapId, const char* value, DBtran* tran);

    // SnapShotEngineId not 0 (103), SnapSourceDevice not empty (103), UniqueIdentifier at most
    // 4,096 characters (112).
    MmStatus checkValues(const SMSnap_t& row);

    // ---- Mounts of snaps (keyed to their mount job by ReserveField4) -------------------------
    MmStatus getMountSnapInfo(int id, SMMountSnap_t& row, DBtran* tran);
    MmStatus getMountSnapInfo(int mountJobId, int snapId, SMMountSnap_t& row, DBtran* tran);
    // The mounts of a job in Id order, freed with DeleteList.
    MmStatus getMountSnapList(int mountJobId, SMMountSnap_t*& list, int& count, DBtran* tran);
    // Checks, then inserts; the record receives the new Id. Nothing is defaulted.
    MmStatus addMountSnap(SMMountSnap_t& row, DBtran* tran);
    // Checks and rewrites the row of the record's Id; a failure (no row included) answers -1
    // with 289 alone and a log line.
    MmStatus updateMountSnap(SMMountSnap_t& row, DBtran* tran);
    // Deletes; no row is success. Snaps stay.
    MmStatus deleteBySMMountSnapId(int id, DBtran* tran);
    MmStatus deleteMountSnap(int mountJobId, int snapId, DBtran* tran);
    MmStatus deleteMountSnaps(int mountJobId, DBtran* tran);
    // SMSnapId not 0 (103).
    MmStatus checkValues(const SMMountSnap_t& row);

private:
    MmStatus readByText(const char* whereFormat, const char* value, SMSnap_t& row, DBtran* tran);
    MmStatus setText(int snapId, const char* column, const char* value, int limit, DBtran* tran);
};
