#pragma once

// Volume-snap maps (table SMVolSnapMap: a snapshot volume, a snap taken of it and a metadata
// row, with group, flags and group type), their deleted copies (SMVolSnapMapDeleted, read only)
// and mount maps (SMMountMap: a map tied to a mount of its volume and of its snap).
//
//   SMVolSnapMapDB maps(log);
//   SMVolSnapMap_t map;  map.SMVolumeId = volumeId;  map.SMSnapId = snapId;
//   int mapId = 0;
//   maps.addVolSnapMap(map, mapId, tran);
//   maps.deleteBySMVolumeId(volumeId, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). No value
// check refuses a map or a mount map, and nothing checks that the rows they name exist.

#include "Db/Tbl/SMMountMap.h"
#include "Db/Tbl/SMVolSnapMap.h"
#include "HistoryDB/Tbl/SMVolSnapMapDeleted.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SMVolSnapMapDB;
struct SMVolSnapMapDBTraits : SMCatalogueTraitsDefaults {
    using Binding = SMVolSnapMap;
    static constexpr const char* contextName = "SMVolSnapMapDB";
    static constexpr const char* keyWhere = "SMVolSnapMapId = %d";
    static constexpr auto key = &SMVolSnapMap_t::SMVolSnapMapId;
};

class SMVolSnapMapDB : public SMCatalogueDB<SMVolSnapMapDB, SMVolSnapMapDBTraits> {
public:
    explicit SMVolSnapMapDB(MMDebug& logger);
    ~SMVolSnapMapDB() override;

    // ---- Maps (getInfo, getList, setIntValueForField and the frame's others) -----------------
    // The deleted copy of a map. The record is reset first and stays all zero on failure (261).
    MmStatus getDeletedInfo(int mapId, SMVolSnapMapDeleted_t& row, DBtran* tran);

    // Lists in SMVolSnapMapId order, freed with DeleteList.
    MmStatus getListBySMVolumeId(int smVolumeId, SMVolSnapMap_t*& list, int& count, DBtran* tran);
    MmStatus getListBySMSnapId(int snapId, SMVolSnapMap_t*& list, int& count, DBtran* tran);
    MmStatus getListByMetadataId(int metaDataId, SMVolSnapMap_t*& list, int& count, DBtran* tran);
    // The maps whose volume belongs to the storage-policy copy.
    MmStatus getListByCopyId(int copyId, SMVolSnapMap_t*& list, int& count, DBtran* tran);
    // The maps whose volume belongs to the job and, for a copy id above 0, to that copy.
    MmStatus getListByJobCopy(int jobId, int copyId, SMVolSnapMap_t*& list, int& count, DBtran* tran);

    // Inserts (no check refuses the record): 0 with the stored map in the record and its id in
    // newId; -1 with 264 or 288 and newId untouched.
    MmStatus addVolSnapMap(SMVolSnapMap_t& row, int& newId, DBtran* tran);
    MmStatus addRow(SMVolSnapMap_t& row, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteBySMVolSnapMapId(int mapId, DBtran* tran);
    MmStatus deleteBySMVolumeId(int smVolumeId, DBtran* tran);
    MmStatus deleteBySMSnapId(int snapId, DBtran* tran);
    MmStatus deleteByMetaDataId(int metaDataId, DBtran* tran);
    // Deletes the maps whose volume belongs to the storage-policy copy.
    MmStatus deleteByCopyId(int copyId, DBtran* tran);
    // Rewrites the map of the record's SMVolSnapMapId, in a transaction of its own when none is
    // given: -1 with 289 alone for a refused update or a missing map (290 start, 254 commit).
    MmStatus updateVolSnapMap(SMVolSnapMap_t& row, DBtran* tran);

    // ---- Mount maps ---------------------------------------------------------------------------
    using SMCatalogueDB::checkValues;
    using SMCatalogueDB::DeleteList;
    using SMCatalogueDB::GetListForQuery;
    using SMCatalogueDB::getRowForQuery;
    MmStatus getRowForQuery(char* where, SMMountMap_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, SMMountMap_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Frees a list of mount maps.
    void DeleteList(SMMountMap_t*& list, const char* file, int line);
    // Accepts every mount map.
    MmStatus checkValues(const SMMountMap_t& row);
    // Inserts; the record receives the stored row with its new SMMountMapId.
    MmStatus addMountMap(SMMountMap_t& row, DBtran* tran);
    MmStatus addRow(SMMountMap_t& row, DBtran* tran);
    // As updateVolSnapMap, for the mount map of the record's SMMountMapId.
    MmStatus updateMountMap(SMMountMap_t& row, DBtran* tran);
    // The mount map of a mounted volume (first) and a mounted snap (second).
    MmStatus getMountInfoByMountVolumeSnapId(int mountVolumeId, int mountSnapId, SMMountMap_t& row, DBtran* tran);
    // Deletes; no row is success. No other table is touched.
    MmStatus deleteBySMMountMapId(int mountMapId, DBtran* tran);
};
