// MMMiscDB: the array inventory (arrays, storage pools, array volumes, LUNs, data sets,
// relations), replica groups, block-level replication pairs, recovery-point store properties,
// off-site tracking actions and the mount intervals of a snapshot's engine.
#include <cstdio>
#include <cstring>

#include "Db/Tbl/BlrPair.h"
#include "Db/Tbl/KQAction.h"
#include "Db/Tbl/MMRPStoreProp.h"
#include "Db/Tbl/SMArray.h"
#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMDataSet.h"
#include "Db/Tbl/SMDataSetMember.h"
#include "Db/Tbl/SMLUN.h"
#include "Db/Tbl/SMRelation.h"
#include "Db/Tbl/SMRelationNode.h"
#include "Db/Tbl/SMReplicaGroupMap.h"
#include "Db/Tbl/SMSnapShotEngine.h"
#include "Db/Tbl/SMStoragePool.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// The unit's name in the list log and the property failure lines.
constexpr const char* kUnit = "MMMiscDB";
// propName holds at most this many characters.
constexpr std::size_t kMaxPropNameLength = 1024;

constexpr const char* kPropWhere = "RPStoreId=%d AND propName='%s'";

// One row by its number: format is a WHERE text with one %d.
template <class Binding, class Record>
MmStatus readByNumber(MMMiscDB& misc, const char* format, int number, Record& row, DBtran* tran) {
    char where[4096];
    misc.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, number);
    return misc.rowForQuery<Binding>(where, row, tran);
}

}  // namespace

// ---- Arrays, pools, array volumes, LUNs ---------------------------------------------------------

MmStatus MMMiscDB::getSMArrayList(SMArray_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "Id > 0 and DeleteTime is null");
    // No ORDER BY of its own: the binding's order by Id holds.
    return listForQuery<SMArray>(where, nullptr, list, count, tran, kUnit, __LINE__);
}

MmStatus MMMiscDB::getArrayInfo(int arrayId, SMArray_t& row, DBtran* tran) {
    return readByNumber<SMArray>(*this, "Id = %d", arrayId, row, tran);
}

MmStatus MMMiscDB::getStoragePoolInfo(int poolId, SMStoragePool_t& row, DBtran* tran) {
    return readByNumber<SMStoragePool>(*this, "Id = %d", poolId, row, tran);
}

MmStatus MMMiscDB::getArrayVolumeInfo(int id, SMArrayVolume_t& row, DBtran* tran) {
    return readByNumber<SMArrayVolume>(*this, "Id = %d", id, row, tran);
}

MmStatus MMMiscDB::getLunInfo(int id, SMLUN_t& row, DBtran* tran) {
    return readByNumber<SMLUN>(*this, "Id = %d", id, row, tran);
}

// ---- Data sets and relations ----------------------------------------------------------------------

MmStatus MMMiscDB::getDataSetInfo(int dataSetId, SMDataSet_t& row, DBtran* tran) {
    return readByNumber<SMDataSet>(*this, "DataSetId = %d", dataSetId, row, tran);
}

MmStatus MMMiscDB::getRelationInfo(int relationId, SMRelation_t& row, DBtran* tran) {
    return readByNumber<SMRelation>(*this, "SMRelationId = %d", relationId, row, tran);
}

MmStatus MMMiscDB::getRelationNodeInfo(int nodeId, SMRelationNode_t& row, DBtran* tran) {
    return readByNumber<SMRelationNode>(*this, "SMRelationNodeId = %d", nodeId, row, tran);
}

MmStatus MMMiscDB::getDataSetMemberDetails(int memberId, std::string& extId, std::string& extName, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DataSetMemberId = %d", memberId);
    extId.clear();
    extName.clear();
    SMDataSetMember_t member;
    int returnCode = 0;
    if (rowForQuery<SMDataSetMember>(where, member, tran, &returnCode) != 0) {
        if (returnCode == mmdb::db::kNoData) {
            char text[kErrorTextSize];
            std::snprintf(text, sizeof text, "No DataSetMember found for Id[%d].", memberId);
            setErrorText(text);
        }
        getLogger()->Debug("MMMiscDB::getDataSetMemberDetails", "Failed to get details for DataSetMemberId[%d]",
                           memberId);
        return -1;
    }
    extId = member.ExtDataSetMemberId;
    extName = member.ExtDataSetMemberName;
    return 0;
}

// ---- Replica groups ---------------------------------------------------------------------------------

MmStatus MMMiscDB::isReplicaGroupReserved(int copyId, int appId, bool& reserved, DBtran* tran) {
    reserved = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "CopyId = %d AND AppId = %d", copyId, appId);
    int count = 0;
    if (countForQuery<SMReplicaGroupMap>(where, count, tran) != 0) return -1;
    reserved = count > 0;
    return 0;
}

// ---- Block-level replication pairs ------------------------------------------------------------------

MmStatus MMMiscDB::getBLRPairsForMountPath(int mountPathId, BlrPair_t*& list, int& count, DBtran* tran) {
    // At most one store lies on a mount path. Should several, the database refuses the scalar
    // sub-select, and the operation fails as a failed list read.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "rpStoreId = (SELECT RPStoreId FROM MMRPStoreConfig WHERE currMountPathId = %d)", mountPathId);
    return listForQuery<BlrPair>(where, nullptr, list, count, tran, kUnit, __LINE__);
}

void MMMiscDB::DeleteList(BlrPair_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Recovery-point store properties ----------------------------------------------------------------
// Both operations hand their format to the binding, whose formatter doubles quotes in the name
// and the value, so neither can change what the statement selects or sets.

MmStatus MMMiscDB::getRPStoreProp(int rpStoreId, const char* propName, std::string& propVal, DBtran* tran) {
    MMRPStoreProp binding(tran);
    binding.setWhere(kPropWhere, rpStoreId, propName);
    const int returnCode = getOneRow(binding, false, -1, 0);
    if (returnCode != 0) {
        getLogger()->Error("MMMiscDB::getRPStoreProp", ":%s:%d: Failed to get Prop[%s] for rpStore[%d] error[%d] ",
                           kUnit, __LINE__, propName, rpStoreId, returnCode);
        setError(MM_STATUS_FETCH_FAILED);
        setDBError(returnCode);
        return -1;
    }
    const char* value = binding.getDataPtr()->propVal;
    propVal = value != nullptr ? value : "";  // a NULL value reads as the empty text
    return 0;
}

MmStatus MMMiscDB::setRPStoreProp(int rpStoreId, const char* propName, std::string& propVal, DBtran* tran) {
    // A longer name cut to fit would never match its own WHERE text again: every later set would
    // add a row.
    if (propName != nullptr && std::strlen(propName) > kMaxPropNameLength) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    MMRPStoreProp binding(tran);
    const long long now = mmdb::nowSeconds();
    binding.setWhere(kPropWhere, rpStoreId, propName);
    int line = __LINE__ + 1;
    int returnCode = getOneRow(binding, false, -1, 0);
    if (returnCode == 0) {
        // Every row of the store and name: should two first sets have raced, both stay equal.
        line = __LINE__ + 1;
        returnCode = binding.rowUpdate("propVal = '%s', modified=%lld", propVal.c_str(), now);
    } else if (returnCode == mmdb::db::kNoData) {
        MMRPStoreProp_t& row = *binding.getDataPtr();  // still the constructor's defaults
        row.RPStoreId = rpStoreId;
        row.modified = now;
        row.created = now;
        std::snprintf(row.propName, sizeof row.propName, "%s", propName != nullptr ? propName : "");
        row.propVal = mmdb::rowmodel::duplicateText(propVal.c_str());  // freed with the binding
        line = __LINE__ + 1;
        returnCode = binding.rowInsert(true);
    } else {
        getLogger()->Error("MMMiscDB::setRPStoreProp", ":%s:%d: Failed to get Prop[%s] for rpStore[%d] error[%d] ",
                           kUnit, line, propName, rpStoreId, returnCode);
        setError(MM_STATUS_FETCH_FAILED);
        setDBError(returnCode);
        return -1;
    }
    setDBError(returnCode);
    if (returnCode != 0) {
        getLogger()->Error("MMMiscDB::setRPStoreProp", ":%s:%d: Failed to set Prop[%s] for rpStore[%d] error[%d] ",
                           kUnit, line, propName, rpStoreId, returnCode);
        setError(MM_STATUS_UPDATE_FAILED);
        return -1;
    }
    return 0;
}

// ---- Off-site tracking actions ------------------------------------------------------------------------

MmStatus MMMiscDB::getKQActionListByPolicyId(int policyId, KQAction_t*& list, int count, DBtran* tran) {
    // count is the caller's copy: the number of rows stays here.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "PolicyId = %d", policyId);
    return listForQuery<KQAction>(where, nullptr, list, count, tran, kUnit, __LINE__);
}

void MMMiscDB::deleteActionList(KQAction_t*& list) {
    if (list == nullptr) return;
    DeleteList(list, kUnit, __LINE__);
}

void MMMiscDB::DeleteList(KQAction_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Mount intervals of a snapshot's engine -------------------------------------------------------------

namespace {

// The snapshot's engine row, always outside any transaction; the interval only on success.
MmStatus readSnapEngine(MMMiscDB& misc, int snapShotId, int SMSnapShotEngine_t::*column, int& interval) {
    char where[4096];
    misc.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                           "SnapShotEngineId IN (SELECT SnapShotEngineId FROM SMSnapShot WHERE SnapShotId = %d)",
                           snapShotId);
    SMSnapShotEngine binding(nullptr);
    SMSnapShotEngine_t engine;
    int returnCode = 0;
    if (misc.baseGetRowForQuery(engine, binding, returnCode, where) != 0) {
        if (returnCode == mmdb::db::kNoData) {
            char text[MMS2BaseError::kErrorTextSize];
            std::snprintf(text, sizeof text, "No SnapShotEngineInfo available for SnapShotId [%d]", snapShotId);
            misc.setErrorText(text);
        }
        return -1;
    }
    interval = engine.*column;
    return 0;
}

}  // namespace

MmStatus MMMiscDB::getSnapMountCacheExpiryInterval(int snapShotId, int& interval, DBtran*) {
    return readSnapEngine(*this, snapShotId, &SMSnapShotEngine_t::MountCacheExpiryInterval, interval);
}

MmStatus MMMiscDB::getSnapMountStatusUpdateExpiryInterval(int snapShotId, int& interval, DBtran*) {
    return readSnapEngine(*this, snapShotId, &SMSnapShotEngine_t::MountStatusUpdateExpiryInterval, interval);
}
