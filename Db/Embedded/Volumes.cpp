// The volume procedures and the deleted-archive-file procedures.
//
// MMS2SetVolumeFull(volume, logEvent, reason, jobLow, jobHigh, 1): marks the volume Full
//   (VolumeFlags 2) with the reason, the time and the job joined from its halves; answers
//   (i_RetCode 0, o_LogEvent = the request). A missing volume changes nothing and answers the same.
// MMS2GetCurrentVolForMG(group, …): (0, the group's Active volume of lowest id or 0, its media, 0).
// MMTransformMountPathOfVolume(volume, 0): (PhysicalBytesMB, CurrMountPathId, the free MB of the
//   volume's side, 0); no row for a missing volume.
// archDeleteInvalidChunks(volume, option): deletes the volume's archChunk rows that are empty in
//   both sizes or carry flag 256; answers (0).
// MMSetSiloStatus(status, second, xml): sets SiloStatus of the volumes whose ids the XML lists
//   (<volIds volumeId="…"/> elements); answers (rows changed, 0). Unreadable XML answers (0, 1).
// MMIsVolumePartOfSILO(volume, 0): (SiloStatus > 0, 0); a missing volume (0, 0).
// MMS2MarkAssignedMediaFull(2), MMS2CleanupFullMediaInScratch(2),
//   MMMarkInactiveMagneticVolumesFull(): one row of zeros, no change.
// RecycleVolumesInDeletedAF(0, 0, 0): removes the recycle markers (archFileId 0, ArchChunkId 0)
//   whose volume has no archChunk row and answers their number; the media themselves are the
//   business of the service's recycling.
// MMHasPrunableMagData(0): (1, 0) when a disk volume (format 10001) has an archive-file row in
//   MMDeletedAF, else (0, 0).
// archFileSubStoreRemove(file, volume, 0, mountPath), MMCleanDeletedAF(0): one row of zeros, no
//   change.
// MMGetContentIndexedAFilesToPrune(policy, fastOnly): no rows.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult zeros(std::size_t columns) {
    db::ProcedureResult result;
    result.rows.push_back(db::ResultRow(columns, db::SqlValue{std::int64_t{0}}));
    return result;
}

db::ProcedureResult setVolumeFull(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::int64_t low = static_cast<std::uint32_t>(db::asInt(call.input(3)));
    const std::int64_t high = db::asInt(call.input(4));
    const std::int64_t job = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) |
                                                       static_cast<std::uint64_t>(low));
    result.rc = call.exec(
        "UPDATE MMVolume SET VolumeFlags = 2, VolumeFullReason = ?, VolumeFullTime = ?, VolumeFullJobId = ? "
        "WHERE VolumeId = ?",
        {call.input(2), db::SqlValue{static_cast<std::int64_t>(nowSeconds())}, db::SqlValue{job}, call.input(0)});
    if (result.rc == db::kNoData) result.rc = db::kOk;
    if (result.rc != db::kOk) return result;
    result.rows.push_back({std::int64_t{0}, db::asInt(call.input(1)) != 0 ? std::int64_t{1} : std::int64_t{0}});
    return result;
}

db::ProcedureResult currentVolumeForGroup(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> rows;
    result.rc = call.query(
        "SELECT TOP 1 VolumeId, MediaId FROM MMVolume WHERE MediaGroupId = ? AND VolumeFlags = 1 ORDER BY VolumeId",
        {call.input(0)}, rows);
    if (result.rc != db::kOk) return result;
    if (rows.empty()) return zeros(4);
    result.rows.push_back({std::int64_t{0}, rows[0][0], rows[0][1], std::int64_t{0}});
    return result;
}

constexpr const char* kTransformMountPathSql =
    "SELECT V.PhysicalBytesMB, V.CurrMountPathId, ISNULL((SELECT S.FreeBytesMB FROM MMMediaSide S WHERE "
    "S.MediaSideId = V.MediaSideId), 0), 0 FROM MMVolume V WHERE V.VolumeId = ?1";

db::ProcedureResult deleteInvalidChunks(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.exec(
        "DELETE FROM archChunk WHERE volumeId = ? AND ((physicalSize = 0 AND logicalSize = 0) OR (flags & 256) <> 0)",
        {call.input(0)});
    if (result.rc == db::kNoData) result.rc = db::kOk;
    if (result.rc != db::kOk) return result;
    return zeros(1);
}

// The volume ids of <SiloStatus><volIds volumeId="…"/>…</SiloStatus>; false when unreadable.
bool siloVolumeIds(const std::string& xml, std::vector<std::int64_t>& ids) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    bool good = true;
    const xmlNode* root = xmlDocGetRootElement(doc);
    for (const xmlNode* node = root ? root->children : nullptr; node != nullptr && good; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(node->name), "volIds") != 0)
            continue;
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("volumeId"));
        std::int64_t id = 0;
        if (value == nullptr) {
            good = false;
        } else {
            const char* text = reinterpret_cast<const char*>(value);
            const char* end = text + std::strlen(text);
            const auto parsed = std::from_chars(text, end, id);
            good = parsed.ec == std::errc() && parsed.ptr == end;
            xmlFree(value);
        }
        if (good) ids.push_back(id);
    }
    xmlFreeDoc(doc);
    return good;
}

db::ProcedureResult setSiloStatus(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<std::int64_t> ids;
    if (!siloVolumeIds(db::asText(call.input(2)), ids)) {
        result.rows.push_back({std::int64_t{0}, std::int64_t{1}});
        return result;
    }
    std::int64_t changed = 0;
    for (std::int64_t id : ids) {
        std::vector<db::ResultRow> found;
        result.rc = call.query("SELECT COUNT(*) FROM MMVolume WHERE VolumeId = ?", {db::SqlValue{id}}, found);
        if (result.rc != db::kOk) return result;
        if (found.empty() || db::asInt(found[0][0]) == 0) continue;
        result.rc = call.exec("UPDATE MMVolume SET SiloStatus = ? WHERE VolumeId = ?", {call.input(0), db::SqlValue{id}});
        if (result.rc == db::kNoData) result.rc = db::kOk;
        if (result.rc != db::kOk) return result;
        ++changed;
    }
    result.rows.push_back({changed, std::int64_t{0}});
    return result;
}

db::ProcedureResult isVolumePartOfSilo(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> rows;
    result.rc = call.query("SELECT SiloStatus FROM MMVolume WHERE VolumeId = ?", {call.input(0)}, rows);
    if (result.rc != db::kOk) return result;
    const bool silo = !rows.empty() && db::asInt(rows[0][0]) > 0;
    result.rows.push_back({silo ? std::int64_t{1} : std::int64_t{0}, std::int64_t{0}});
    return result;
}

db::ProcedureResult recycleVolumesInDeletedAF(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> rows;
    const char* markers =
        "FROM MMDeletedAF WHERE archFileId = 0 AND ArchChunkId = 0 AND VolumeId NOT IN (SELECT volumeId FROM "
        "archChunk)";
    result.rc = call.query(std::string("SELECT COUNT(*) ") + markers, {}, rows);
    if (result.rc != db::kOk) return result;
    const std::int64_t count = rows.empty() ? 0 : db::asInt(rows[0][0]);
    if (count > 0) {
        result.rc = call.exec(std::string("DELETE ") + markers);
        if (result.rc != db::kOk) return result;
    }
    result.rows.push_back({count});
    return result;
}

db::ProcedureResult hasPrunableMagData(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> rows;
    result.rc = call.query(
        "SELECT COUNT(*) FROM MMDeletedAF D, MMVolume V WHERE D.VolumeId = V.VolumeId AND D.archFileId > 0 AND "
        "V.RecordingFormatId = 10001",
        {}, rows);
    if (result.rc != db::kOk) return result;
    const bool has = !rows.empty() && db::asInt(rows[0][0]) > 0;
    result.rows.push_back({has ? std::int64_t{1} : std::int64_t{0}, std::int64_t{0}});
    return result;
}

void install() {
    db::registerProcedure("MMS2SetVolumeFull", setVolumeFull);
    db::registerProcedure("MMS2GetCurrentVolForMG", currentVolumeForGroup);
    db::registerProcedureSql("MMTransformMountPathOfVolume", kTransformMountPathSql);
    db::registerProcedure("archDeleteInvalidChunks", deleteInvalidChunks);
    db::registerProcedure("MMSetSiloStatus", setSiloStatus);
    db::registerProcedure("MMIsVolumePartOfSILO", isVolumePartOfSilo);
    db::registerProcedure("MMS2MarkAssignedMediaFull", [](db::ProcedureCall&) { return zeros(1); });
    db::registerProcedure("MMS2CleanupFullMediaInScratch", [](db::ProcedureCall&) { return zeros(1); });
    db::registerProcedure("MMMarkInactiveMagneticVolumesFull", [](db::ProcedureCall&) { return zeros(1); });
    db::registerProcedure("RecycleVolumesInDeletedAF", recycleVolumesInDeletedAF);
    db::registerProcedure("MMHasPrunableMagData", hasPrunableMagData);
    db::registerProcedure("archFileSubStoreRemove", [](db::ProcedureCall&) { return zeros(2); });
    db::registerProcedure("MMCleanDeletedAF", [](db::ProcedureCall&) { return zeros(1); });
    db::registerProcedure("MMGetContentIndexedAFilesToPrune", [](db::ProcedureCall&) { return db::ProcedureResult{}; });
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
