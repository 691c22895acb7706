// MMMiscDB: storage policies and their copies, read by id, by the media group a copy writes to,
// by the deduplication store a copy uses and by the data-mover host that serves such a store.
#include "Db/Proc/MMGetDataMoverType.h"
#include "Db/Tbl/ArchCopySIDBStore.h"
#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Stream flag bit: a stream of the media group that has this bit set is left out of the sub-select
// in getSPCopyInfoByMediaGroupId, so such a stream never picks a copy.
constexpr int kStreamDoesNotTieCopy = 2;
// Copy dedupeFlags bit: a copy that carries it is skipped by getCopyInfoForStore, even when
// archCopySIDBStore links it to the store.
constexpr int kCopyNeverAnsweredForStore = 0x8000000;
// Policy flag bit: a policy with this bit set is left out of the per-host list, however its copies
// are linked.
constexpr int kPolicyNotObjectLevelDedup = 0x20;
// Policy flag bit that getArchGroupAndCopyFromStoreId tests when a store has several copies; the
// first copy, in ascending id, whose policy carries it is the answer.
constexpr int kGlobalDedupPolicy = 0x100;
// Each of this bit and the next is tested as (extendedFlags & bit) = bit, so a replica copy must
// carry both; one of them alone does not match.
constexpr int kReplicaActive = 0x100;
constexpr int kReplicaOfSnapCopy = 0x80000;
// Policy flag bit and, on the next line, copy flag bit, both tested with "> 0" in the two scans of
// getSPandCopyToDelForOfflineReplication.
constexpr int kPolicyOfflineReplicaLeftOver = 0x1000;
constexpr int kCopyOfflineReplicaLeftOver = 0x40000000;

}  // namespace

// Each look-up is one row of its table (the binding orders by id, so of several matches the
// lowest id), read at isolation type 4 without a transaction.

MmStatus MMMiscDB::getSPInfo(int storagePolicyId, ArchGroup_t& policy, DBtran* tran) {
    // One formatted id fits well within the 4095 characters the format call is allowed to write.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", storagePolicyId);
    return rowForQuery<ArchGroup>(where, policy, tran);
}

// getArchGroupInfoByCopyId and isPrimarySnapCopy both start from this read.
MmStatus MMMiscDB::getSPCopyInfo(int copyId, ArchGroupCopy_t& copy, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", copyId);
    return rowForQuery<ArchGroupCopy>(where, copy, tran);
}

// The WHERE text compares id with a scalar sub-select over the copy's streams of the media group.
// When one copy has two such streams, the database refuses the sub-select (more than one value)
// and the read fails.
MmStatus MMMiscDB::getSPCopyInfoByMediaGroupId(int mediaGroupId, ArchGroupCopy_t& copy, DBtran* tran) {
    char where[4096];
    // The media group id and the tie bit are the only values substituted; a stream whose flags
    // carry the bit never contributes its copy id.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id = (select ST.archGroupCopyId from archStream as ST where ST.archGroupCopyId = id AND "
                      "ST.mediaGroupId = %d AND (ST.flags & %d) = 0)",
                      mediaGroupId, kStreamDoesNotTieCopy);
    return rowForQuery<ArchGroupCopy>(where, copy, tran);
}

// Example: store 5 is linked to copies 4 and 9, and copy 4 carries the bit, so the answer is copy
// 9 even though its id is higher.
MmStatus MMMiscDB::getCopyInfoForStore(int storeId, ArchGroupCopy_t& copy, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "(dedupeFlags & %d) = 0 and id IN (SELECT copyId FROM archCopySIDBStore WHERE SIDBStoreId = %d)",
                      kCopyNeverAnsweredForStore, storeId);
    return rowForQuery<ArchGroupCopy>(where, copy, tran);
}

MmStatus MMMiscDB::getArchGroupInfoByCopyId(int copyId, ArchGroup_t& policy, DBtran* tran) {
    // The policy is emptied first, so a caller whose copy read fails, or whose copy has no policy,
    // gets a default row back with -1.
    policy = ArchGroup_t{};
    ArchGroupCopy_t copy;
    if (getSPCopyInfo(copyId, copy, tran) != 0) return -1;
    // A copy whose archGroupId is zero or negative has no policy to read, so this answers -1
    // without a second query.
    if (copy.archGroupId <= 0) return -1;
    return getSPInfo(copy.archGroupId, policy, tran);
}

// The answer is 0 whether or not the copy is primary. Example: copy 12 in a policy whose
// defaultSnapCopy is 12 gives true, copy 13 gives false; -1 means the copy or its policy could not
// be read.
MmStatus MMMiscDB::isPrimarySnapCopy(int copyId, bool& isPrimary, DBtran* tran) {
    isPrimary = false;
    ArchGroupCopy_t copy;
    if (getSPCopyInfo(copyId, copy, tran) != 0) return -1;
    if (copy.archGroupId <= 0) return -1;
    ArchGroup_t policy;
    if (getSPInfo(copy.archGroupId, policy, tran) != 0) return -1;
    isPrimary = copyId == policy.defaultSnapCopy;
    return 0;
}

MmStatus MMMiscDB::getSnapCopyId(int snapCopyId, int& replicaCopyId, int& isActive, DBtran* tran) {
    // replicaCopyId is -1 only while the read runs; every failure path ends with 0 in it, and
    // isActive is then left as the caller had it.
    replicaCopyId = -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "sourceCopyId = %d AND isSnapCopy = 1 AND isMirrorCopy = 0 AND ((extendedFlags & %d) = %d) AND "
                      "((extendedFlags & %d) = %d)",
                      snapCopyId, kReplicaActive, kReplicaActive, kReplicaOfSnapCopy, kReplicaOfSnapCopy);
    ArchGroupCopy_t replica;
    int returnCode = 0;
    // returnCode receives the database code, so "no row" can be told from other failures; only "no
    // row" records error text and a debug line.
    if (rowForQuery<ArchGroupCopy>(where, replica, tran, &returnCode) == 0) {
        replicaCopyId = replica.id;
        isActive = replica.isActive;
        return 0;
    }
    if (returnCode == mmdb::db::kNoData) {
        char text[256];
        std::snprintf(text, sizeof text, "No Active Replica Copies found for Snap Copy[%d]", snapCopyId);
        setErrorText(text);
        getLogger()->Debug("MMMiscDB::getSnapCopyId", "%s", text);
    }
    replicaCopyId = 0;
    return -1;
}

MmStatus MMMiscDB::getObjectLevelDedupStoragePolicyListForHost(int clientId, ArchGroup_t*& list, int& count,
                                                               DBtran* tran) {
    char where[4096];
    // A policy counts when any of its copies is linked to a store that has a sub-store on
    // clientId, and the policy's flags lack the bit.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "(flags & %d) = 0 AND id IN (SELECT archGroupId FROM archGroupCopy AGC INNER JOIN "
                      "archCopySIDBStore AGCSI ON AGC.id = AGCSI.CopyId INNER JOIN IdxSIDBSubStore SI ON "
                      "AGCSI.SIDBStoreId = SI.SIDBStoreId WHERE SI.ClientId = %d)",
                      kPolicyNotObjectLevelDedup, clientId);
    return listForQuery<ArchGroup>(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// Lists from getObjectLevelDedupStoragePolicyListForHost are of this type; this hands one to
// BaseDeleteList along with the caller's file and line.
void MMMiscDB::DeleteList(ArchGroup_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// The default data path of the copy supplies the drive pool id; that id and the copy id go to the
// data-mover procedure, whose single row gives both outputs.
MmStatus MMMiscDB::getCopyDataMoverType(int copyId, int& dataMoverType, int& drivePoolType, DBtran* tran) {
    MMDataPathDB dataPaths(*getLogger());
    MMDataPath_t dataPath;
    MMGetDataMoverType call(tran);
    // getErrCodeAndString copies the data-path object's error code and text into this object
    // before they are logged, so callers see them here.
    if (dataPaths.getDefaultCandidate(copyId, dataPath, tran) != 0) {
        getErrCodeAndString(dataPaths);
        getLogger()->Error("MMMiscDB::getCopyDataMoverType",
                           ":%s:%d: Failed to get default dataPath for copyId[%d] . Err[%d:%s] dbErr[%d].", __FILE__,
                           __LINE__, copyId, getErrorCode(), getLastErrorText(), dataPaths.getDBError());
        return -1;
    }
    call.setValues(copyId, 0, dataPath.DrivePoolId, 0);
    // A procedure failure is logged with its own code but recorded only as a fetch failure, and
    // neither output is written.
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        getLogger()->Error("MMMiscDB::getCopyDataMoverType",
                           ":%s:%d: Failed to get DataMoverType for copy[%d] drivePoolId[%d] error[%d:%s] ", __FILE__,
                           __LINE__, copyId, dataPath.DrivePoolId, rc, call.getErrorStr(rc));
        setErrorCode(MM_STATUS_FETCH_FAILED);
        setErrorFlag(true);
        return -1;
    }
    dataMoverType = call.getDataPtr()->o_DataMoverType;
    drivePoolType = call.getDataPtr()->o_DrivePoolType;
    return 0;
}

// The links of the store come in ascending CopyId. A reading of the links that ends in a failure
// answers -1: taking it for the end of the links could answer one copy of several.
MmStatus MMMiscDB::getArchGroupAndCopyFromStoreId(int storeId, bool& isGlobal, int& policyId, int& copyId,
                                                  DBtran* tran) {
    // The copy and policy bindings are reused: each setWhere followed by getOneRow reads a new row
    // into the same data pointer.
    ArchGroupCopy copyBinding(tran);
    ArchGroup policyBinding(tran);
    ArchCopySIDBStore links(tran);
    links.setWhere("SIDBStoreId = %d", storeId);
    std::vector<int> copyIds;
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(links, &state, -1, 0)) == 0) copyIds.push_back(links.getDataPtr()->CopyId);
    // A failed scan or a store with no links answers -1, leaving isGlobal, policyId and copyId
    // untouched.
    if (rc != mmdb::db::kNoData || copyIds.empty()) return -1;

    auto readCopy = [&](int id) {
        copyBinding.setWhere("id = %d", id);
        return getOneRow(copyBinding, false, -1, 0);
    };
    // With one link, that copy and its policy are the answer, whatever the policy's flags, and
    // isGlobal is not written.
    if (copyIds.size() == 1) {
        copyId = copyIds.front();
        if (readCopy(copyId) != 0) return -1;
        policyId = copyBinding.getDataPtr()->archGroupId;
        return 0;
    }
    // Example: links to copies 3 and 8; the policy of 3 lacks the global bit and the policy of 8
    // has it, so copyId is 8, isGlobal is true and policyId is the policy of 8.
    for (const int id : copyIds) {
        if (readCopy(id) != 0) return -1;
        policyBinding.setWhere("id = %d", copyBinding.getDataPtr()->archGroupId);
        if (getOneRow(policyBinding, false, -1, 0) != 0) return -1;
        if ((policyBinding.getDataPtr()->flags & kGlobalDedupPolicy) != 0) {
            isGlobal = true;
            copyId = id;
            policyId = policyBinding.getDataPtr()->id;
            return 0;
        }
    }
    // When no policy has the bit, the answer is 0 with every output untouched, so only values the
    // caller set beforehand tell this case apart.
    return 0;
}

// Ids are added to the caller's sets without clearing them; a policy or copy already present is
// not duplicated.
MmStatus MMMiscDB::getSPandCopyToDelForOfflineReplication(std::set<int>& policyIds, std::set<int>& copyIds,
                                                          DBtran* tran) {
    ArchGroupCopy copyBinding(tran);
    ArchGroup policyBinding(tran);
    // Policies chosen have no control host, no SMVolume row on any snap copy other than their
    // default snap copy, and the policy flag bit.
    policyBinding.setWhere(
        "id in ( SELECT distinct AG.id FROM archGroup AG LEFT JOIN ArchGroupControlHost AGCH ON AGCH.ArchGroupId = "
        "AG.id  WHERE AGCH.ControlHostId IS NULL  AND NOT EXISTS (SELECT 1 FROM SMVolume(NOLOCK) WHERE copyid IN "
        "(SELECT id FROM archGroupCopy WHERE archGroupId = ag.id AND isSnapCopy = 1 AND id <> ag.defaultSnapCopy))  "
        "AND AG.flags & %d > 0 ) ",
        kPolicyOfflineReplicaLeftOver);
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(policyBinding, &state, -1, 0)) == 0) policyIds.insert(policyBinding.getDataPtr()->id);
    // A failed policy scan answers -1 before the copy scan runs; policyIds may already hold the
    // ids read so far.
    if (rc != mmdb::db::kNoData) return -1;

    // Copies chosen are non-default snap copies of policies without a control host, have no
    // SMVolume row of their own, and carry the copy flag bit.
    copyBinding.setWhere(
        "id in ( SELECT distinct AGC.id FROM archGroup AG INNER JOIN archGroupCopy AGC ON AG.id = AGC.archGroupId AND "
        "AGC.isSnapCopy = 1 AND AGC.id <> AG.defaultSnapCopy LEFT JOIN ArchGroupControlHost AGCH ON "
        "AGCH.ArchGroupId = AG.id WHERE AGCH.ControlHostId IS NULL  AND NOT EXISTS (SELECT 1 FROM SMVolume(NOLOCK) "
        "WHERE copyid = AGC.id ) AND AGC.flags & %d > 0 ) ",
        kCopyOfflineReplicaLeftOver);
    state = 0;
    while ((rc = getNextRow(copyBinding, &state, -1, 0)) == 0) copyIds.insert(copyBinding.getDataPtr()->id);
    return rc == mmdb::db::kNoData ? 0 : -1;
}
