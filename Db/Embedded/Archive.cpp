// The archive procedures that prune jobs from a media. A media's jobs are the jobs of the archive
// files (ArchFile.jobId) whose chunks (archChunkMapping) lie on the media's volumes; a media
// without chunks has none.
//
// ArchDeleteBackupByMedia(media, cutOff, aged): when a job of the media was written at or after
// the cut-off (ArchFile.cTime; cut-off -1: none is too new) one status row (-1, 0, 1, 0, 0) and
// nothing changes; otherwise one row (job, application, 0, 0, 0) per job, and the media's chunks
// and their mappings are deleted.
// archCleanChunksInAgedMedia(media): deletes the media's chunks and mappings; one row (0, 0).
// archModifyJobStateByMedia(media, allowCopy): one row (job, 0) per job; changes nothing.
// archRecopyJobsByMedia(media, value): one row (0, 0), or (100, 0) when the media has no job.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

constexpr const char* kMediaChunks = "SELECT id FROM ArchChunk WHERE volumeId IN (SELECT VolumeId FROM MMVolume WHERE MediaId = ?)";

std::string mediaJobs(const char* columns, const char* having = "") {
    return std::string("SELECT ") + columns +
           " FROM ArchFile F WHERE F.id IN (SELECT archFileId FROM archChunkMapping WHERE archChunkId IN (" +
           kMediaChunks + ")) GROUP BY F.jobId " + having + " ORDER BY F.jobId";
}

int deleteChunks(db::ProcedureCall& call) {
    int rc = call.exec(std::string("DELETE FROM archChunkMapping WHERE archChunkId IN (") + kMediaChunks + ")",
                       {call.input(0)});
    if (rc == db::kOk || rc == db::kNoData)
        rc = call.exec(std::string("DELETE FROM ArchChunk WHERE id IN (") + kMediaChunks + ")", {call.input(0)});
    return rc == db::kNoData ? db::kOk : rc;
}

db::ProcedureResult deleteBackupByMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> tooNew;
    result.rc = call.query(mediaJobs("F.jobId", "HAVING ? >= 0 AND MAX(F.cTime) >= ?"),
                           {call.input(0), call.input(1), call.input(1)}, tooNew);
    if (result.rc != db::kOk) return result;
    if (!tooNew.empty()) {
        result.rows.push_back({std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}});
        return result;
    }
    result.rc = call.query(mediaJobs("F.jobId, MAX(F.appId), 0, 0, 0"), {call.input(0)}, result.rows);
    if (result.rc == db::kOk) result.rc = deleteChunks(call);
    return result;
}

db::ProcedureResult cleanChunksInAgedMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = deleteChunks(call);
    if (result.rc == db::kOk) result.rows.push_back({std::int64_t{0}, std::int64_t{0}});
    return result;
}

db::ProcedureResult modifyJobStateByMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query(mediaJobs("F.jobId, 0"), {call.input(0)}, result.rows);
    return result;
}

db::ProcedureResult recopyJobsByMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> jobs;
    result.rc = call.query(mediaJobs("F.jobId"), {call.input(0)}, jobs);
    if (result.rc == db::kOk) result.rows.push_back({std::int64_t{jobs.empty() ? 100 : 0}, std::int64_t{0}});
    return result;
}

void install() {
    db::registerProcedure("ArchDeleteBackupByMedia", deleteBackupByMedia);
    db::registerProcedure("archCleanChunksInAgedMedia", cleanChunksInAgedMedia);
    db::registerProcedure("archModifyJobStateByMedia", modifyJobStateByMedia);
    db::registerProcedure("archRecopyJobsByMedia", recopyJobsByMedia);
}

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
