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
// and equals the expected code, else 0. The expected code is the SHA-1 digest of the store
// number, the own installation's number (APP_Tarrovin id 2), both in decimal, and the secret of
// global parameter "DDBRecoveryPruneAuthSecret" (ZTGlobalParam), joined without separators;
// its first four bytes read as a big-endian number and masked with 0x7FFFFFFF. Without the secret
// no code validates (isValid 0). A batch without a store number fails with kMisuse.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

std::array<std::uint8_t, 20> sha1(std::string_view text) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string message(text);
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    while (message.size() % 64 != 56) message.push_back('\0');
    for (int i = 7; i >= 0; --i) message.push_back(static_cast<char>((bits >> (i * 8)) & 0xFF));
    const auto rotate = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (std::size_t block = 0; block < message.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            for (int b = 0; b < 4; ++b)
                w[i] = (w[i] << 8) | static_cast<std::uint8_t>(message[block + static_cast<std::size_t>(i * 4 + b)]);
        }
        for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f = 0, k = 0;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999u;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1u;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
            else f = b ^ c ^ d, k = 0xCA62C1D6u;
            const std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
            e = d, d = c, c = rotate(b, 30), b = a, a = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<std::uint8_t, 20> digest{};
    for (int i = 0; i < 20; ++i) digest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h[i / 4] >> (24 - (i % 4) * 8));
    return digest;
}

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
        const auto digest = sha1(std::to_string(store) + number + db::asText(rows[0][2]));
        const std::uint32_t folded = (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) |
                                     (std::uint32_t{digest[2]} << 8) | std::uint32_t{digest[3]};
        valid = code == static_cast<std::int64_t>(folded & 0x7FFFFFFFu) ? 1 : 0;
    }
    result.rows = {{valid}};
    return result;
}

constexpr const char* kSetOldDDBBackupInfoSql =
    "INSERT OR REPLACE INTO IdxSIDBSubStoreBackupInfo (SIDBStoreId, SubStoreId, tarrovinId, flags, SIDBSnapPath, "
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
