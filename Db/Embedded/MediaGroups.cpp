// The media-group procedures of the embedded database.
//
// ArchGetDependentCopyListByEntity(entity, type): for type 160 (a storage policy) one row per
// copy of the policy, in copy id order, as (policy, policy name, copy, copy name, copy type,
// dedupeFlags, 0, '', 0, 0); no row for other types.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/SqlValue.h"

namespace mmdb::embedded {
namespace {

constexpr std::int64_t kEntityStoragePolicy = 160;

db::ProcedureResult dependentCopies(db::ProcedureCall& call) {
    db::ProcedureResult result;
    if (db::asInt(call.input(1)) != kEntityStoragePolicy) return result;
    result.rc = call.query(
        "SELECT G.id, COALESCE(G.name, ''), C.id, COALESCE(C.name, ''), C.type, C.dedupeFlags, 0, '', 0, 0 "
        "FROM archGroupCopy C JOIN archGroup G ON G.id = C.archGroupId WHERE C.archGroupId = ? ORDER BY C.id",
        {call.input(0)}, result.rows);
    return result;
}

void install() { db::registerProcedure("ArchGetDependentCopyListByEntity", dependentCopies); }

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
