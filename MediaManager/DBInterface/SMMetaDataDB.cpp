/*
 * Implements the metadata class on top of the catalogue frame. Each method turns its arguments
 * into a formatted WHERE text for readWhere, listWhere or deleteWhere. checkValues looks up the
 * owner through fresh SMVolumeDB, SMSnapDB or SMControlHostDB objects, which share this object's
 * logger and the caller's transaction. addMetaData may read a platform setting and refuse a second
 * packed row. updateMetaData runs checkValues first and, when a negative id names no row, falls
 * back to addMetaData.
 */
#include "MediaManager/DBInterface/SMMetaDataDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"
#include "MediaManager/DBInterface/SMControlHostDB.h"
#include "MediaManager/DBInterface/SMSnapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/Config/ZKPlatformInfo.h"

// The explicit instantiation compiles the frame's member templates from SMCatalogueDBOps.h for
// this class in this unit.
template class SMCatalogueDB<SMMetaDataDB, SMMetaDataDBTraits>;

SMMetaDataDB::SMMetaDataDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMMetaDataDB::~SMMetaDataDB() = default;

// ---- Reads --------------------------------------------------------------------------------------

MmStatus SMMetaDataDB::getDeletedInfo(int metaDataId, SMMetaDataDeleted_t& row, DBtran* tran) {
    row = SMMetaDataDeleted_t();
    // Reads through the SMMetaDataDeleted binding, not the class's own table.
    return readWhere<SMMetaDataDeleted>(row, tran, nullptr, "MetadataId = %d", metaDataId);
}

MmStatus SMMetaDataDB::getArrayAliasInfo(int controlHostId, SMMetaData_t& row, DBtran* tran) {
    // Fixed to kind 5 and type 32, so only array-alias rows of that host can match.
    return readWhere(row, tran, nullptr, "RefType = %d AND MetaDataType = %d AND RefId = %d", kSMRefControlHost,
                     kSMMetaDataTypeArrayAlias, controlHostId);
}

MmStatus SMMetaDataDB::getMetaDataByRefIdRefType(int refId, int refType, SMMetaData_t& row, DBtran* tran,
                                                 int& returnCode) {
    // This is the only read here that hands back the layer's code. That lets a caller tell 100 (no
    // row) from a database error, and addMetaData depends on that difference.
    return readWhere(row, tran, &returnCode, "RefId = %d AND RefType = %d", refId, refType);
}

MmStatus SMMetaDataDB::getListBySMVolumeId(int smVolumeId, SMMetaData_t*& list, int& count, DBtran* tran) {
    // The subquery matches only while the volume is still in SMVolume. Rows of a deleted volume
    // are not listed, even though they stay in the table until cleanMetaData removes them.
    return listWhere(list, count, tran, "RefType = %d and RefId in (SELECT SMVolumeId FROM SMVolume WHERE SMVolumeId = %d)",
                     kSMRefVolume, smVolumeId);
}

MmStatus SMMetaDataDB::getListBySMSnapId(int snapId, SMMetaData_t*& list, int& count, DBtran* tran) {
    // The same existence filter applies here, against SMSnap.
    return listWhere(list, count, tran, "RefType = %d and RefId in (SELECT SMSnapId FROM SMSnap WHERE SMSnapId = %d)",
                     kSMRefSnap, snapId);
}

MmStatus SMMetaDataDB::getListByMountVolumeId(int mountVolumeId, SMMetaData_t*& list, int& count, DBtran* tran) {
    // The mount kinds compare the key directly; nothing checks that the mount row still exists.
    return listWhere(list, count, tran, "RefType = %d and RefId = %d", kSMRefMountVolume, mountVolumeId);
}

MmStatus SMMetaDataDB::getListByMountSnapId(int mountSnapId, SMMetaData_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "RefType = %d and RefId = %d", kSMRefMountSnap, mountSnapId);
}

MmStatus SMMetaDataDB::getArrayAliasList(SMMetaData_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "RefType = %d AND MetaDataType = %d", kSMRefControlHost,
                     kSMMetaDataTypeArrayAlias);
}

MmStatus SMMetaDataDB::getMetaDataList(int refId, int refType, int metaDataType, SMMetaData_t*& list, int& count,
                                       DBtran* tran) {
    // A kind or type of 0 makes its bracket always true. For example, refId 7, refType 0 and type
    // 32 gives "(RefType = 0 OR 0 = 0) AND (MetaDataType = 32 OR 0 = 32) AND RefId = 7", which
    // means type-32 rows of key 7 of any kind.
    return listWhere(list, count, tran, "(RefType = %d OR 0 = %d) AND (MetaDataType = %d OR 0 = %d) AND RefId = %d",
                     refType, refType, metaDataType, metaDataType, refId);
}

MmStatus SMMetaDataDB::getMetaDataListByRefIdRefType(int refId, int refType, SMMetaData_t*& list, int& count,
                                                     DBtran* tran) {
    return listWhere(list, count, tran, "RefId = %d AND RefType = %d", refId, refType);
}

MmStatus SMMetaDataDB::getMetaDataListByRefTypeJobIdCopyId(int, int jobId, int copyId, SMMetaData_t*& list,
                                                           int& count, DBtran* tran) {
    // With copyId 2, only the job's volumes of copy 2 match. With copyId 0, a volume matches if
    // its CopyId is 0 or if its CopyId equals the lowest CopyId among the job's volumes whose
    // PruneFlags is 1. Both SMVolume reads carry the NOLOCK table hint.
    return listWhere(list, count, tran,
                     " RefType = %d AND RefId IN ( SELECT SMVolumeId FROM SMVolume(NOLOCK) WHERE JobId = %d AND ( "
                     "CopyId = %d OR ( %d = 0 AND CopyId = (SELECT MIN(CopyId) FROM SMVolume(NOLOCK) WHERE JobId = %d "
                     "AND PruneFlags = %d))))",
                     kSMRefVolume, jobId, copyId, copyId, jobId, 1);
}

MmStatus SMMetaDataDB::getMetaDataListByRefTypeMDTypeMountJobId(int refType, int metaDataType, int mountJobId,
                                                                SMMetaData_t*& list, int& count, DBtran* tran) {
    // Only volumes whose mount row under that mount job is in the mounted state qualify. A mount
    // row in any other status is left out.
    return listWhere(list, count, tran,
                     "RefType = %d AND MetaDataType = %d AND RefId IN ( SELECT Id FROM SMMountVolume WHERE MountJobId "
                     "= %d AND MountStatus = %d )",
                     refType, metaDataType, mountJobId, kSMMountStatusMounted);
}

// ---- The owner check ----------------------------------------------------------------------------

MmStatus SMMetaDataDB::checkValues(const SMMetaData_t& row, DBtran* tran) {
    const int kind = row.RefType;
    const int key = row.RefId;
    // The LVM test comes before any kind test. An LVM row with kind 0 and key 0 passes without a
    // look-up, and an LVM row with any other kind is refused even when that owner exists.
    if (row.MetaDataType == kSMMetaDataTypeLVM) {
        if (kind == kSMRefNone && key == 0) return 0;
        return refuse(SM_STATUS_METADATA_OWNER_INVALID, __LINE__,
                      ":%s:%d: MetaDataType is LVM however RefId [%d] or RefTypeId [%d] is not zero.", key, kind);
    }
    // These map-level kinds have no owner row to read, so a zero key is the whole check.
    if (kind == kSMRefVolSnapMap || kind == kSMRefVolSnap) {
        if (key == 0) return 0;
        return refuse(SM_STATUS_METADATA_OWNER_INVALID, __LINE__,
                      kind == kSMRefVolSnapMap ? ":%s:%d: RefType is SMVolSnapMap however RefId [%d] is not zero."
                                               : ":%s:%d: RefType is SMVolSnap however RefId [%d] is not zero.",
                      key);
    }

    // Any failure of a look-up (no row, a database error, an unreadable credential) counts as
    // an invalid reference; its reason stays in the nested object.
    MMDebug& log = *getLogger();
    // These two objects are built for every kind that reaches the switch. The control-host object
    // is built only in its own case.
    SMVolumeDB volumes(log);
    SMSnapDB snaps(log);
    const char* message = nullptr;
    bool found = false;
    switch (kind) {
        case kSMRefVolume: {
            SMVolume_t owner;
            found = volumes.getInfo(key, owner, tran) == 0;
            message = ":%s:%d: RefId[%d] is not a valid SMVolumeId.";
            break;
        }
        case kSMRefMountVolume: {
            SMMountVolume_t owner;
            found = volumes.getMountVolumeInfo(key, owner, tran) == 0;
            message = ":%s:%d: RefId[%d] is not a valid SMMountVolume.";
            break;
        }
        case kSMRefSnap: {
            SMSnap_t owner;
            found = snaps.getInfo(key, owner, tran) == 0;
            message = ":%s:%d: RefId[%d] is not a valid SMSnapId.";
            break;
        }
        case kSMRefMountSnap: {
            SMMountSnap_t owner;
            found = snaps.getMountSnapInfo(key, owner, tran) == 0;
            message = ":%s:%d: RefId[%d] is not a valid SMMountSnap.";
            break;
        }
        case kSMRefControlHost: {
            SMControlHostDB hosts(log);
            SMControlHost_t owner;
            found = hosts.getInfo(key, owner, tran) == 0;
            message = ":%s:%d: RefId[%d] is not a valid ControlHostId.";
            break;
        }
        // Kind 0 lands here unless the type is LVM. For example, RefType 0 with MetaDataType 47
        // answers 60228 without any look-up.
        default:
            return refuse(SM_STATUS_METADATA_KIND_INVALID, __LINE__,
                          ":%s:%d: RefType [%d] is not valid for MetaData with RefId[%d].", kind, key);
    }
    // Each case leaves a message with one %d for the key, which is why refuse gets key alone here.
    if (found) return 0;
    return refuse(SM_STATUS_METADATA_OWNER_INVALID, __LINE__, message, key);
}

// ---- Writes -------------------------------------------------------------------------------------

MmStatus SMMetaDataDB::addMetaDataRow(SMMetaData_t& row, DBtran* tran) { return insertChecked(row, tran); }

MmStatus SMMetaDataDB::addMetaData(SMMetaData_t& row, int& newId, DBtran* tran) {
    // The value starts at 0, so the packed check stays off unless the setting yields a non-zero
    // number. The setting is queried on every call.
    unsigned long extraCheck = 0;
    ZKPlatformInfo().getNumber("MediaManager", "bEnableExtraSnapMetaDataCheck", &extraCheck);
    if (extraCheck != 0 && row.PruneFlags == kSMMetaDataPacked) {
        // An owner keeps one packed row: any row of the owner already there refuses the insert.
        SMMetaData_t existing;
        int returnCode = 0;
        const MmStatus read = getMetaDataByRefIdRefType(row.RefId, row.RefType, existing, tran, returnCode);
        // Any code but 100 refuses the insert. A found row (0) refuses it, and so does a failed
        // read, because the check cannot then show that the owner has no row. The first row found
        // may have any PruneFlags.
        if (returnCode != 100) {
            setErrorCode(MM_STATUS_INSERT_FAILED);
            logLine(1, "SMMetaDataDB::addMetaData",
                    ":%s:%d: Packed Metadata row already exists for RefId[%d], RefType[%d]. Error[%d]", "SMMetaDataDB",
                    __LINE__, row.RefId, row.RefType, read);
            return -1;
        }
    }
    // The frame performs the insert. newId and the record both receive the new MetaDataId.
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMMetaDataDB::updateMetaData(SMMetaData_t& row, DBtran* tran) {
    // The choice rests on the id as the caller passed it. A non-negative id that names no row is
    // not turned into an insert.
    const bool insertOnMiss = row.MetaDataId < 0;
    if (checkValues(row, tran) != 0) return -1;
    // The lambda runs only on the insert path. Its local newId is dropped because addMetaData also
    // writes the id into the record.
    return updateOrInsert(row, tran, insertOnMiss, "SMMetaDataDB::updateMetaData", [&] {
        int newId = 0;
        return addMetaData(row, newId, tran);
    });
}

MmStatus SMMetaDataDB::deleteByMetaDataId(int metaDataId, DBtran* tran) {
    // An id of 0 matches no row and so counts as success.
    return deleteWhere(tran, "MetaDataId = %d AND MetaDataId <> 0", metaDataId);
}

MmStatus SMMetaDataDB::deleteBySMVolumeId(int smVolumeId, DBtran* tran) {
    return deleteWhere(tran, "RefType = %d and RefId = %d AND MetaDataId <> 0", kSMRefVolume, smVolumeId);
}

MmStatus SMMetaDataDB::deleteBySMSnapId(int snapId, DBtran* tran) {
    return deleteWhere(tran, "RefType = %d and RefId = %d AND MetaDataId <> 0", kSMRefSnap, snapId);
}

MmStatus SMMetaDataDB::cleanMetaData(DBtran* tran) {
    // Three cases are removed: volume rows whose SMVolumeId is gone, snap rows whose SMSnapId is
    // gone, and kind-0 rows whose MetaDataId no SMVolSnapMap row names. Rows of kinds 3, 4, 5, 10
    // and 12 are never touched here.
    return deleteWhere(tran,
                       "((RefType = %d and RefId not in (select SMVolumeId from SMVolume)) OR (RefType = %d and RefId "
                       "not in (select SMSnapId from SMSnap)) OR (RefType = 0 and MetaDataId not in (select MetaDataId "
                       "from SMVolSnapMap))) AND MetaDataId <> 0",
                       kSMRefVolume, kSMRefSnap);
}
