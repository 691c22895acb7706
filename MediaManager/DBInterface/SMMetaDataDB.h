#pragma once

// Snapshot metadata (table SMMetaData: typed texts of any length, each naming its owner by a
// kind, RefType, and a key, RefId) and the deleted copies (SMMetaDataDeleted, read only).
//
//   SMMetaDataDB metadata(log);
//   SMMetaData_t size;  size.RefType = kSMRefVolume;  size.RefId = volumeId;  size.MetaDataType = 47;
//   size.MetaData = mmdb::rowmodel::duplicateText("100|400");
//   int id = 0;
//   if (metadata.addMetaData(size, id, tran) != 0) report(metadata.getErrorCode());   // 60261: no such volume
//
// Before it writes, the class checks that the owner exists (checkValues). The row operations
// and their answers are otherwise the catalogue frame's (SMCatalogueDB.h); no operation opens a
// transaction of its own. The row with MetaDataId 0 is never deleted.

#include "Db/Tbl/SMMetaData.h"
#include "HistoryDB/Tbl/SMMetaDataDeleted.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

// Owner kinds (RefType).
enum SMMetaDataRefType : int {
    kSMRefNone = 0,          // LVM metadata (type 2) only
    kSMRefVolume = 1,        // SMVolume
    kSMRefSnap = 2,          // SMSnap
    kSMRefVolSnapMap = 3,    // map-level metadata, no owner key
    kSMRefVolSnap = 4,       // map-level metadata, no owner key
    kSMRefControlHost = 5,   // SMControlHost
    kSMRefMountVolume = 10,  // SMMountVolume
    kSMRefMountSnap = 12,    // SMMountSnap
};

// Metadata types with a meaning to the library.
inline constexpr int kSMMetaDataTypeLVM = 2;
inline constexpr int kSMMetaDataTypeArrayAlias = 32;
// A packed metadata row (PruneFlags), of which an owner keeps one while the extra check is on.
inline constexpr int kSMMetaDataPacked = 4;

enum SMMetaDataStatus : int {
    SM_STATUS_METADATA_OWNER_INVALID = 60261,
    SM_STATUS_METADATA_KIND_INVALID = 60228,
};

class SMMetaDataDB;
struct SMMetaDataDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMMetaData;
    static constexpr const char* contextName = "SMMetaDataDB";
    static constexpr const char* keyWhere = "MetadataId = %d";
    static constexpr auto key = &SMMetaData_t::MetaDataId;
    static constexpr bool readHandsBackCode = true;
    static constexpr bool ownValueCheck = true;
};

class SMMetaDataDB : public SMCatalogueDB<SMMetaDataDB, SMMetaDataDBTraits> {
public:
    explicit SMMetaDataDB(MMDebug& logger);
    ~SMMetaDataDB() override;

    // ---- Reads (getInfo and getList are the frame's) ------------------------------------------
    // The deleted copy. The record is reset first and stays empty on failure (261).
    MmStatus getDeletedInfo(int metaDataId, SMMetaDataDeleted_t& row, DBtran* tran);
    // The array alias (type 32) of a control host.
    MmStatus getArrayAliasInfo(int controlHostId, SMMetaData_t& row, DBtran* tran);
    // The first row of an owner; returnCode receives the layer's code (0, 100 none, else error).
    MmStatus getMetaDataByRefIdRefType(int refId, int refType, SMMetaData_t& row, DBtran* tran, int& returnCode);

    // Lists in MetaDataId order, freed with DeleteList.
    MmStatus getListBySMVolumeId(int smVolumeId, SMMetaData_t*& list, int& count, DBtran* tran);
    MmStatus getListBySMSnapId(int snapId, SMMetaData_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountVolumeId(int mountVolumeId, SMMetaData_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountSnapId(int mountSnapId, SMMetaData_t*& list, int& count, DBtran* tran);
    MmStatus getArrayAliasList(SMMetaData_t*& list, int& count, DBtran* tran);
    // The rows of an owner key; a kind or type of 0 matches every kind or type.
    MmStatus getMetaDataList(int refId, int refType, int metaDataType, SMMetaData_t*& list, int& count,
                             DBtran* tran);
    MmStatus getMetaDataListByRefIdRefType(int refId, int refType, SMMetaData_t*& list, int& count, DBtran* tran);
    // Volume metadata of the job's volumes of the copy; with copy 0, of the lowest copy among the
    // job's volumes whose PruneFlags is 1. The first argument is not used: the kind is always 1.
    MmStatus getMetaDataListByRefTypeJobIdCopyId(int refType, int jobId, int copyId, SMMetaData_t*& list, int& count,
                                                 DBtran* tran);
    // Metadata of the kind and type whose owner is a volume the mount job holds mounted.
    MmStatus getMetaDataListByRefTypeMDTypeMountJobId(int refType, int metaDataType, int mountJobId,
                                                      SMMetaData_t*& list, int& count, DBtran* tran);

    // ---- Writes -------------------------------------------------------------------------------
    // Checks the owner and inserts: 0 with the new id in the record and in newId. While setting
    // "bEnableExtraSnapMetaDataCheck" (section MediaManager) is not 0, a packed row (PruneFlags
    // 4) for an owner that has any row already is refused with 288 (no flag, no text) and a
    // level-1 line.
    MmStatus addMetaData(SMMetaData_t& row, int& newId, DBtran* tran);
    MmStatus addMetaDataRow(SMMetaData_t& row, DBtran* tran);
    // Checks and rewrites the row of the record's MetaDataId. A negative id that names no row is
    // added instead (addMetaData; the new id lands in the record). Otherwise a failure answers
    // -1 with 289 alone and a log line.
    MmStatus updateMetaData(SMMetaData_t& row, DBtran* tran);
    // Deletes (never id 0); no row is success.
    MmStatus deleteByMetaDataId(int metaDataId, DBtran* tran);
    MmStatus deleteBySMVolumeId(int smVolumeId, DBtran* tran);
    MmStatus deleteBySMSnapId(int snapId, DBtran* tran);
    // Deletes the metadata of volumes and snaps that are gone, and the rows of kind 0 that no
    // volume-snap map names.
    MmStatus cleanMetaData(DBtran* tran);

    // The owner check: type 2 (LVM) needs kind and key 0; kinds 3 and 4 need key 0; kinds 1, 2,
    // 5, 10 and 12 need their owner to be readable (60261 otherwise); any other kind 60228. The
    // message is logged at level 3; the error text stays.
    MmStatus checkValues(const SMMetaData_t& row, DBtran* tran);
};
