// The media-group procedures of the embedded database.
//
// ArchGetDependentCopyListByEntity(entity, type): for type 160 (a storage policy) one row per
// copy of the policy, in copy id order, as (policy, policy name, copy, copy name, copy type,
// dedupeFlags, 0, '', 0, 0); no row for other types.
// MMS2GetVolumeForJob(2, group, job, opType, allowAppend, value, flag, 0, 0) chooses the job's
// volume in the group's library (the library of its drive pool's master pool), among media that
// are Good and that no reservation names:
//   - with allowAppend 1, the group's appendable volume (VolumeFlags 7) of lowest id, made active;
//   - else (or when there is none) the spare media of lowest id of the group's spare pool (not in
//     a media group) is taken into the group: IsInMediaGroup 1, its volumes in the group with the
//     group's format, idle, the lowest one active;
//   - with neither: r_RetCode 280, no volume, r_LibraryID the group's library.
//   Result: (r_RetCode, volume, spare pool of a taken media, library, 0, appendable searched,
//   spare searched). An unknown group answers 280 with library 0.
// MMS2GetPhysicalBytes(media): the physical sizes of the chunks on the media's volumes (0 when
// none).

#include <string>
#include <vector>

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

constexpr std::int64_t kNoVolume = 280;

std::int64_t firstInt(db::ProcedureCall& call, const char* sql, const std::vector<db::SqlValue>& parameters,
                      int& rc) {
    std::vector<db::ResultRow> rows;
    rc = call.query(sql, parameters, rows);
    if (rc != 0 || rows.empty() || rows[0].empty()) return 0;
    return db::asInt(rows[0][0]);
}

db::ProcedureResult volumeForJob(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const db::SqlValue group = call.input(1);
    const bool allowAppend = db::asInt(call.input(4)) != 0;
    int rc = 0;
    std::vector<db::ResultRow> found;
    rc = call.query(
        "SELECT MP.LibraryId, G.SpareGroupId, G.RecordingFormatId FROM MMMediaGroup G JOIN MMDrivePool DP ON "
        "DP.DrivePoolId = G.DrivePoolId JOIN MMMasterPool MP ON MP.MasterPoolId = DP.MasterPoolId WHERE "
        "G.MediaGroupId = ?",
        {group}, found);
    if (rc != 0) {
        result.rc = rc;
        return result;
    }
    auto answer = [&](std::int64_t code, std::int64_t volume, std::int64_t pool, std::int64_t library,
                      std::int64_t appendable, std::int64_t spare) {
        result.rows.push_back({code, volume, pool, library, std::int64_t{0}, appendable, spare});
        return result;
    };
    if (found.empty()) return answer(kNoVolume, 0, 0, 0, 0, 0);
    const std::int64_t library = db::asInt(found[0][0]);
    const std::int64_t pool = db::asInt(found[0][1]);
    const std::int64_t format = db::asInt(found[0][2]);
    constexpr const char* kUsableMedia =
        "M.MediaFlags = 1 AND M.LibraryId = ? AND M.MediaId NOT IN (SELECT MediaId FROM MMResource)";
    if (allowAppend) {
        const std::int64_t volume = firstInt(
            call,
            (std::string("SELECT TOP 1 V.VolumeId FROM MMVolume V JOIN MMMedia M ON M.MediaId = V.MediaId WHERE "
                         "V.MediaGroupId = ? AND V.VolumeFlags = 7 AND ") +
             kUsableMedia + " ORDER BY V.VolumeId")
                .c_str(),
            {group, library}, rc);
        if (rc != 0) {
            result.rc = rc;
            return result;
        }
        if (volume > 0) {
            result.rc = call.exec("UPDATE MMVolume SET VolumeFlags = 1 WHERE VolumeId = ?", {volume});
            return result.rc != 0 ? result : answer(0, volume, 0, library, 1, 0);
        }
    }
    const std::int64_t media = firstInt(
        call,
        (std::string("SELECT TOP 1 M.MediaId FROM MMMedia M WHERE M.SpareGroupId = ? AND M.SpareGroupId > 0 AND "
                     "M.IsInMediaGroup = 0 AND ") +
         kUsableMedia + " ORDER BY M.MediaId")
            .c_str(),
        {pool, library}, rc);
    if (rc != 0) {
        result.rc = rc;
        return result;
    }
    if (media <= 0) return answer(kNoVolume, 0, 0, library, allowAppend ? 1 : 0, 1);
    if ((result.rc = call.exec("UPDATE MMMedia SET IsInMediaGroup = 1 WHERE MediaId = ?", {media})) != 0 ||
        (result.rc = call.exec("UPDATE MMVolume SET MediaGroupId = ?, RecordingFormatId = ?, VolumeFlags = 5 WHERE "
                               "MediaId = ?",
                               {group, format, media})) != 0)
        return result;
    const std::int64_t volume = firstInt(call, "SELECT MIN(VolumeId) FROM MMVolume WHERE MediaId = ?", {media}, rc);
    if (rc != 0 || (rc = call.exec("UPDATE MMVolume SET VolumeFlags = 1 WHERE VolumeId = ?", {volume})) != 0) {
        result.rc = rc;
        return result;
    }
    return answer(0, volume, pool, library, allowAppend ? 1 : 0, 1);
}

constexpr const char* kPhysicalBytesSql =
    "SELECT COALESCE(SUM(physicalSize), 0) FROM ArchChunk WHERE volumeId IN (SELECT VolumeId FROM MMVolume "
    "WHERE MediaId = ?1)";

void install() {
    db::registerProcedure("ArchGetDependentCopyListByEntity", dependentCopies);
    db::registerProcedure("MMS2GetVolumeForJob", volumeForJob);
    db::registerProcedureSql("MMS2GetPhysicalBytes", kPhysicalBytesSql);
}

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
