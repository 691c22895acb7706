// The procedures and the cursor of the deduplication stores.
//
// MMSetOldDDBBackupInfo(store, partition): saves the partition's current snapshot record (path,
// time, job, installation identifier, snap log sequence) as its history row in
// IdxSIDBSubStoreBackupInfo, replacing a row of the same job; a partition without a recorded
// snapshot job (LastSnapJobId 0) adds nothing. One row: 0.
// MMSetDDBDRBackupInfo(partition, 0) and MMDDBSnapMaintenance(partition): the bookkeeping of the
// server has nothing to keep in the embedded database; one row of 0 (and an empty text).
//
// MMCheckReconPruneAuthCodeCur(batch): the input is the cursor's formatted batch; the store is
// the number after "SET @storeId =". One row, isValid 1 when the store's prune authorisation
// code (entity property "DDBRecoveryPruneAuthCode", entity type 3, installation domain 2) is not 0
// and equals pruneAuthCode() (PruneAuthCode.h) of the store, the own installation's number
// (APP_Tarrovin id 2) and the secret of global parameter "DDBRecoveryPruneAuthSecret"
// (ZTGlobalParam). Without the secret no code validates (isValid 0). A batch without a store number fails with kMisuse.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nettle/sha1.h>

#include "Db/Embedded/BuiltIn.h"
#include "Db/Embedded/PruneAuthCode.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {

std::int64_t pruneAuthCode(long long storeId, const std::string& installationNumber, const std::string& secret) {
    const std::string text = std::to_string(storeId) + installationNumber + secret;
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    const std::uint32_t folded = (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) |
                                 (std::uint32_t{digest[2]} << 8) | std::uint32_t{digest[3]};
    return static_cast<std::int64_t>(folded & 0x7FFFFFFFu);
}

namespace {

db::ProcedureResult checkPruneAuthCode(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string batch = db::asText(call.input(0));
    const std::size_t at = batch.find("@storeId =");
    if (at == std::string::npos) {
        result.rc = db::kMisuse;
        result.error = "the batch names no store";
        return result;
    }
    const long long store = std::strtoll(batch.c_str() + at + 10, nullptr, 10);
    std::vector<db::ResultRow> rows;
    result.rc = call.query(
        "SELECT COALESCE((SELECT longlongVal FROM MMEntityProp WHERE EntityType = 3 AND EntityId = ?1 AND "
        "propertyName = 'DDBRecoveryPruneAuthCode' AND TarrovinId = 2), 0), "
        "(SELECT number FROM APP_Tarrovin WHERE id = 2), "
        "(SELECT value FROM ZTGlobalParam WHERE name = 'DDBRecoveryPruneAuthSecret')",
        {std::int64_t{store}}, rows);
    if (result.rc != db::kOk) return result;
    const std::int64_t code = db::isNull(rows[0][0]) ? 0 : db::asInt(rows[0][0]);
    std::int64_t valid = 0;
    if (code != 0 && !db::isNull(rows[0][2])) {
        const std::string number = db::isNull(rows[0][1]) ? "" : db::asText(rows[0][1]);
        valid = code == pruneAuthCode(store, number, db::asText(rows[0][2])) ? 1 : 0;
    }
    result.rows = {{valid}};
    return result;
}

constexpr const char* kSetOldDDBBackupInfoSql =
    "DELETE FROM IdxSIDBSubStoreBackupInfo WHERE SIDBStoreId = ?1 AND SubStoreId = ?2 AND LastSnapJobId IN "
    "(SELECT LastSnapJobId FROM IdxSIDBSubStore WHERE SIDBStoreId = ?1 AND SubStoreId = ?2 AND LastSnapJobId <> 0); "
    "INSERT INTO IdxSIDBSubStoreBackupInfo (SIDBStoreId, SubStoreId, tarrovinId, flags, SIDBSnapPath, "
    "LastSnapTime, LastSnapJobId, DDBBackupQWGUID, SnapLogSequence) "
    "SELECT SIDBStoreId, SubStoreId, tarrovinId, 0, COALESCE(SIDBSnapPath, ''), LastSnapTime, LastSnapJobId, "
    "COALESCE(DDBBackupQWGUID, ''), COALESCE(SnapLogSequence, '') FROM IdxSIDBSubStore "
    "WHERE SIDBStoreId = ?1 AND SubStoreId = ?2 AND LastSnapJobId <> 0; "
    "SELECT 0";

constexpr const char* kStoresConsideredSql = "(?1 = -1 OR SIDBStoreId = ?1)";

std::string setMaintenanceStatusSql() {
    const std::string considered = kStoresConsideredSql;
    const std::string selected = considered + " AND SealedTime = 0";
    return "UPDATE IdxSIDBStore SET flags = (CASE WHEN ?2 = 1 THEN flags | 16777216 ELSE flags & ~16777216 END) "
           "& ~1073741824 | (CASE WHEN ?4 = 1 THEN 1073741824 ELSE 0 END) WHERE " + selected + "; "
           "DELETE FROM MMEntityProp WHERE EntityType = 3 AND propertyName = 'DDBMaintenanceReason' AND TarrovinId = 2 "
           "AND ?2 = 1 AND EntityId IN (SELECT SIDBStoreId FROM IdxSIDBStore WHERE " + selected + "); "
           "INSERT INTO MMEntityProp (EntityId, EntityType, propertyName, propDataType, intVal, TarrovinId) "
           "SELECT SIDBStoreId, 3, 'DDBMaintenanceReason', 1, ?3, 2 FROM IdxSIDBStore WHERE ?2 = 1 AND " + selected + "; "
           "SELECT SIDBStoreId, SIDBStoreName, flags, CASE WHEN SealedTime = 0 THEN 1 ELSE 0 END, "
           "CASE WHEN SealedTime = 0 THEN '' ELSE 'The store is sealed' END FROM IdxSIDBStore WHERE " + considered +
           " ORDER BY SIDBStoreId";
}

constexpr const char* kUnusedStoresSql =
    "SELECT S.SIDBStoreId, S.SIDBStoreName, S.SIDBStoreAliasName, S.TarrovinId, "
    "COALESCE((SELECT MIN(CopyId) FROM archCopySIDBStore L WHERE L.SIDBStoreId = S.SIDBStoreId), 0), "
    "S.IdxCacheId, S.IdxAccessPathId, S.ClientId, S.FirstBackupTime, S.MinObjSizeKB, "
    "S.oldestEligibleObjArchiveTime, S.SignatureType, S.flags, S.TotalDataSizeBytes, S.InstancedDataSizeBytes, "
    "S.Status, S.LastAccessTime FROM IdxSIDBStore S WHERE "
    "(?2 = 0 AND NOT EXISTS (SELECT 1 FROM archCopySIDBStore L WHERE L.SIDBStoreId = S.SIDBStoreId)) OR "
    "(?2 = 1 AND S.SealedTime <> 0 AND NOT EXISTS (SELECT 1 FROM archCopySIDBStore L WHERE L.SIDBStoreId = "
    "S.SIDBStoreId AND (L.flags & 4) <> 0)) ORDER BY S.SIDBStoreId";

constexpr const char* kSubStoresToBackupSql =
    "SELECT P.SIDBStoreId, P.SubStoreId, COALESCE(A.Path, ''), S.SIDBStoreName, "
    "CASE WHEN P.Status = 1 THEN 1 WHEN (S.flags & 16777216) <> 0 THEN 2 ELSE 0 END "
    "FROM IdxSIDBSubStore P JOIN IdxSIDBStore S ON S.SIDBStoreId = P.SIDBStoreId "
    "LEFT JOIN IdxAccessPath A ON A.IdxAccessPathId = P.IdxAccessPathId "
    "WHERE P.ClientId = ?1 AND EXISTS (SELECT 1 FROM archCopySIDBStore L JOIN archGroupCopy C ON C.id = L.CopyId "
    "WHERE L.SIDBStoreId = P.SIDBStoreId AND (C.dedupeFlags & 33554432) <> 0) ORDER BY P.SIDBStoreId, P.SubStoreId";

void install() {
    db::registerProcedure("MMCheckReconPruneAuthCodeCur", checkPruneAuthCode);
    db::registerProcedureSql("MMSetOldDDBBackupInfo", kSetOldDDBBackupInfoSql);
    db::registerProcedureSql("MMSetDDBDRBackupInfo", "SELECT 0");
    db::registerProcedureSql("MMDDBSnapMaintenance", "SELECT 0, ''");
    db::registerProcedureSql("MMDDBSetMaintenanceStatus", setMaintenanceStatusSql());
    db::registerProcedureSql("MMDDBSetVerifyProgressStatus", "SELECT ?1, 0");
    db::registerProcedureSql("MMGetUnusedSIDBStores", kUnusedStoresSql);
    db::registerProcedureSql("archDeleteSILOArchiveFiles", "SELECT 0, ''");
    db::registerProcedureSql("MMGetDDBSubStoresToBackupOnMA", kSubStoresToBackupSql);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
