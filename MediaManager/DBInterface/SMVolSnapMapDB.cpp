/*
 * Serves two tables through one SMCatalogueDB instance. The volume-to-snapshot maps are the
 * traits' table, and the mount maps are reached by giving SMMountMap as the explicit binding to
 * the frame's helpers; the deleted-map table is read the same way. Copy filters go through a
 * subquery on SMVolume, since a map's copy is its volume's copy. Both whole-row updates wrap
 * wholeRowUpdate in runInTransaction, which is handed the caller's transaction.
 */
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

// Instantiated here, where SMCatalogueDBOps.h makes the frame's member bodies visible.
template class SMCatalogueDB<SMVolSnapMapDB, SMVolSnapMapDBTraits>;

namespace {

// The map table has no copy of its own: a map belongs to the copy of its volume.
constexpr const char* kWhereCopy = "SMVolumeId IN (SELECT SMVolumeId FROM SMVolume WHERE CopyId = %d)";
// Formatted copy first, then job, which is the reverse of the parameter order of getListByJobCopy.
constexpr const char* kWhereCopyAndJob =
    "SMVolumeId IN (SELECT SMVolumeId FROM SMVolume WHERE CopyId = %d AND JobId = %d)";

}  // namespace

SMVolSnapMapDB::SMVolSnapMapDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMVolSnapMapDB::~SMVolSnapMapDB() = default;

// ---- Maps ---------------------------------------------------------------------------------------

MmStatus SMVolSnapMapDB::getDeletedInfo(int mapId, SMVolSnapMapDeleted_t& row, DBtran* tran) {
    // Reset first, so nothing the caller left in the record is carried into this read.
    row = SMVolSnapMapDeleted_t();
    return readWhere<SMVolSnapMapDeleted>(row, tran, nullptr, "SMVolSnapMapId = %d", mapId);
}

MmStatus SMVolSnapMapDB::getListBySMVolumeId(int smVolumeId, SMVolSnapMap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMVolSnapMapDB::getListBySMSnapId(int snapId, SMVolSnapMap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SMSnapId = %d", snapId);
}

MmStatus SMVolSnapMapDB::getListByMetadataId(int metaDataId, SMVolSnapMap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "MetadataId = %d", metaDataId);
}

MmStatus SMVolSnapMapDB::getListByCopyId(int copyId, SMVolSnapMap_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, kWhereCopy, copyId);
}

MmStatus SMVolSnapMapDB::getListByJobCopy(int jobId, int copyId, SMVolSnapMap_t*& list, int& count, DBtran* tran) {
    // A copy id of 0 or below drops the copy filter and lists the job's maps across all copies.
    if (copyId > 0) return listWhere(list, count, tran, kWhereCopyAndJob, copyId, jobId);
    return listWhere(list, count, tran, "SMVolumeId in (SELECT SMVolumeId FROM SMVolume WHERE JobId = %d)", jobId);
}

MmStatus SMVolSnapMapDB::addRow(SMVolSnapMap_t& row, DBtran* tran) { return insertChecked(row, tran); }

MmStatus SMVolSnapMapDB::addVolSnapMap(SMVolSnapMap_t& row, int& newId, DBtran* tran) {
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMVolSnapMapDB::deleteBySMVolSnapMapId(int mapId, DBtran* tran) {
    return deleteWhere(tran, "SMVolSnapMapId = %d", mapId);
}

MmStatus SMVolSnapMapDB::deleteBySMVolumeId(int smVolumeId, DBtran* tran) {
    return deleteWhere(tran, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMVolSnapMapDB::deleteBySMSnapId(int snapId, DBtran* tran) {
    return deleteWhere(tran, "SMSnapId = %d", snapId);
}

MmStatus SMVolSnapMapDB::deleteByMetaDataId(int metaDataId, DBtran* tran) {
    return deleteWhere(tran, "MetaDataId = %d", metaDataId);
}

// Uses the same subquery as getListByCopyId, so only maps whose volume belongs to the copy are
// deleted; the SMVolume rows themselves stay.
MmStatus SMVolSnapMapDB::deleteByCopyId(int copyId, DBtran* tran) { return deleteWhere(tran, kWhereCopy, copyId); }

MmStatus SMVolSnapMapDB::updateVolSnapMap(SMVolSnapMap_t& row, DBtran* tran) {
    // The lambda captures the record by reference and runs the update in whatever transaction
    // runInTransaction passes it.
    return runInTransaction(tran, [&](DBtran* in) { return wholeRowUpdate<SMVolSnapMap>(row, in); });
}

// ---- Mount maps ---------------------------------------------------------------------------------

MmStatus SMVolSnapMapDB::getRowForQuery(char* where, SMMountMap_t& row, DBtran* tran) {
    // The where text is passed unchanged to the mount-map table.
    return rowForQuery<SMMountMap>(where, row, tran);
}

MmStatus SMVolSnapMapDB::GetListForQuery(char* where, char* orderBy, SMMountMap_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<SMMountMap>(where, orderBy, list, count, tran, file, line);
}

void SMVolSnapMapDB::DeleteList(SMMountMap_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// Ignores the record and always answers 0.
MmStatus SMVolSnapMapDB::checkValues(const SMMountMap_t&) { return 0; }

MmStatus SMVolSnapMapDB::addRow(SMMountMap_t& row, DBtran* tran) { return insertChecked<SMMountMap>(row, tran); }

// The same as addRow on a mount map; no id is handed back separately.
MmStatus SMVolSnapMapDB::addMountMap(SMMountMap_t& row, DBtran* tran) { return addRow(row, tran); }

MmStatus SMVolSnapMapDB::updateMountMap(SMMountMap_t& row, DBtran* tran) {
    // Uses the same transaction wrapping as updateVolSnapMap, with SMMountMap as the binding.
    return runInTransaction(tran, [&](DBtran* in) { return wholeRowUpdate<SMMountMap>(row, in); });
}

MmStatus SMVolSnapMapDB::getMountInfoByMountVolumeSnapId(int mountVolumeId, int mountSnapId, SMMountMap_t& row,
                                                         DBtran* tran) {
    // Both ids must match, formatted as the volume first and then the snapshot.
    return readWhere<SMMountMap>(row, tran, nullptr, "SMMountVolumeId = %d AND SMMountSnapId = %d", mountVolumeId,
                                 mountSnapId);
}

MmStatus SMVolSnapMapDB::deleteBySMMountMapId(int mountMapId, DBtran* tran) {
    // The explicit binding sends this delete to the mount-map table rather than the traits' map
    // table.
    return deleteWhere<SMMountMap>(tran, "SMMountMapId = %d", mountMapId);
}
