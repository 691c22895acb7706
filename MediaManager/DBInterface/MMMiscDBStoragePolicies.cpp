// MMMiscDB: storage policies and their copies, read by id or by the media group a copy writes to.
#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"

namespace {

constexpr int kStreamDoesNotTieCopy = 2;

}  // namespace

// Each look-up is one row of its table (the binding orders by id, so of several matches the
// lowest id), read at isolation type 4 without a transaction.

MmStatus MMMiscDB::getSPInfo(int storagePolicyId, ArchGroup_t& policy, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", storagePolicyId);
    return rowForQuery<ArchGroup>(where, policy, tran);
}

MmStatus MMMiscDB::getSPCopyInfo(int copyId, ArchGroupCopy_t& copy, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", copyId);
    return rowForQuery<ArchGroupCopy>(where, copy, tran);
}

MmStatus MMMiscDB::getSPCopyInfoByMediaGroupId(int mediaGroupId, ArchGroupCopy_t& copy, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id = (select ST.archGroupCopyId from archStream as ST where ST.archGroupCopyId = id AND "
                      "ST.mediaGroupId = %d AND (ST.flags & %d) = 0)",
                      mediaGroupId, kStreamDoesNotTieCopy);
    return rowForQuery<ArchGroupCopy>(where, copy, tran);
}
