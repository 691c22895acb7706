// The media procedures of the embedded database.
//
// MMS2GetMediaListByMediaGroup(group, 0, 0, 0): one row per media with a volume in the media
// group (MMVolume.MediaGroupId), in MediaId order, with the names of its library, spare pool,
// export location and last-written library ("" when none), its slot and drive (0 when none),
// its number of volumes in the group as the usage counter, the group, stream 0, and its aged
// and in-group marks. The second to fourth inputs are not used.
// MMS2AddMedia(tarrovin, barcode, type, format, library, pool, location, label, guid, export
// location): a barcode of other than letters and digits answers (0, 1301) and adds nothing.
// Otherwise the media is inserted (Good, created now, origTRtarrovinID the first input) with one
// side per side of its type (at least one), each with one idle volume in the format, initialized
// unless the format is 10001, 20001, 20020 or 20030 (no volume for 10001), and (id, 0) answered.
// MMS2AddTapeMovement(media): answers (0).
// MMS2GetStdAlnBarCodeSP(media, flag): answers (0, "StdAln_<media id>"): named after the serial
// key rather than a count of the dummies, so no two media are given one barcode whatever the
// transactions of their adders.
// MMS2GetCountersInSpare(pool): the pool's media outside the library (location 3) and stuck (as
// MMS2IsStuckMedia); no row for an unknown pool.
// MMS2IsStuckMedia(media): a media is stuck when a drive holds it while no reservation names it;
// one row (1, drive, name) then, (0, drive, name) for a held media that is reserved, no row when
// no drive holds it.
// MMS2RunBarcodePattern(2, library) moves each spare media of the library (in no media group)
// into the first pool of the library (by id) linked to a pattern one of whose conditions matches
// its barcode ('*' any text, '?' one character, letters without regard to case);
// ...ForNonSpareMedia does the same for the media in media groups. Both answer one row (0).
// MMS2ChangeMediaTypeForMedia(media, library, pool, type): writes the type; (0, "") or, for an
// unknown media or type, (1, reason) with nothing written.
// MMS2GetContainerDetails(container): the container's Capacity, the number of media naming it,
// its Flag and MediaType; no row for an unknown container.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult mediaListByMediaGroup(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const db::SqlValue group = call.input(0);
    result.rc = call.query(
        "SELECT M.MediaId, M.UniqueId, M.BarCode, M.MediaTypeId, M.CreationTime, M.NumberOfReUses, "
        "M.LastRestoreTime, M.LastBackupTime, M.LibraryId, COALESCE(L.AliasName, ''), M.SpareGroupId, "
        "COALESCE(SG.SpareGroupName, ''), M.LastExportTime, M.MediaLocation, COALESCE(EL.ExportLocation, ''), "
        "M.ExternalGUID, M.MediaFlags, M.IsOMLWritten, M.MediaStatusReason, M.ExportLocationId, "
        "COALESCE((SELECT TOP 1 S.SlotId FROM MMSlot S WHERE S.MediaId = M.MediaId), 0), "
        "COALESCE((SELECT TOP 1 D.DriveId FROM MMDrive D WHERE D.MediaId = M.MediaId), 0), "
        "M.LastWriteLibraryId, COALESCE(LW.AliasName, ''), M.Attributes, M.Attributes, M.ContainerId, "
        "M.OverWriteJobId, M.origTRtarrovinID, M.origTRmediaID, "
        "(SELECT COUNT(*) FROM MMVolume V WHERE V.MediaId = M.MediaId AND V.MediaGroupId = ?), ?, 0, M.IsAged, "
        "M.IsInMediaGroup "
        "FROM MMMedia M LEFT JOIN MMLibrary L ON L.LibraryId = M.LibraryId "
        "LEFT JOIN MMSpareGroup SG ON SG.SpareGroupId = M.SpareGroupId "
        "LEFT JOIN MMExportLocation EL ON EL.ExportLocationId = M.ExportLocationId "
        "LEFT JOIN MMLibrary LW ON LW.LibraryId = M.LastWriteLibraryId "
        "WHERE M.MediaId IN (SELECT MediaId FROM MMVolume WHERE MediaGroupId = ?) ORDER BY M.MediaId",
        {group, group, group}, result.rows);
    return result;
}

constexpr const char* kContainerDetailsSql =
    "SELECT C.Capacity, (SELECT COUNT(*) FROM MMMedia M WHERE M.ContainerId = C.ContainerId), C.Flag, "
    "C.MediaType FROM MMContainer C WHERE C.ContainerId = ?1";

db::ProcedureResult addMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string barcode = db::asText(call.input(1));
    for (unsigned char c : barcode) {
        if (!std::isalnum(c)) {
            result.rows.push_back({std::int64_t{0}, std::int64_t{1301}});
            return result;
        }
    }
    result.rc = call.exec(
        "INSERT INTO MMMedia (UniqueId, BarCode, MediaTypeId, CreationTime, NumberOfReUses, LastRestoreTime, "
        "LastBackupTime, LibraryId, SpareGroupId, LastExportTime, MediaLocation, ExternalGUID, MediaFlags, "
        "IsOMLWritten, MediaStatusReason, ExportLocationId, LastWriteLibraryId, Attributes, ContainerId, "
        "OverWriteJobId, origTRtarrovinID, origTRmediaID, NumberOfSideOverwrites, ScheduleRunId, retentionFlags, "
        "retentionExpireTime, IsAged, IsInMediaGroup, PinMediaExpireTime, origSpareGroupId, RMSpareStatus, "
        "RMSpareStatusUpdateTime, ExtendedAttributes, minRetentionTime, HwEncKey) VALUES ('', ?, ?, ?, 0, 0, 0, ?, "
        "?, 0, ?, ?, 1, ?, 0, ?, 0, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')",
        {call.input(1), call.input(2), db::SqlValue{static_cast<std::int64_t>(nowSeconds())}, call.input(4),
         call.input(5), call.input(6), call.input(8), call.input(7), call.input(9), call.input(0)});
    if (result.rc != db::kOk) return result;
    std::vector<db::ResultRow> made;
    // The sides of the media's type, at least one.
    result.rc = call.query(
        "SELECT M.MediaId, CASE WHEN T.NumberOfSides > 1 THEN T.NumberOfSides ELSE 1 END, M.CreationTime "
        "FROM MMMedia M LEFT JOIN MMMediaType T ON T.MediaTypeId = M.MediaTypeId WHERE M.MediaId = ?",
        {db::SqlValue{call.lastInsertId()}}, made);
    if (result.rc != db::kOk || made.empty()) return result;
    const db::SqlValue mediaId = made[0][0];
    const std::int64_t sides = std::get<std::int64_t>(made[0][1]);
    const std::int64_t* given = std::get_if<std::int64_t>(&call.input(3));
    const std::int64_t format = given ? *given : 0;
    const bool initialized = !(format == 10001 || format == 20001 || format == 20020 || format == 20030);
    for (std::int64_t side = 1; side <= sides; ++side) {
        result.rc = call.exec(
            "INSERT INTO MMMediaSide (MediaId, SideName, MediaSideFlags, NumberOfRestores, NumberOfBackups, "
            "NumberOfMounts, NumberOfSoftErrors, NumberOfHardErrors, NumberOfReUses, LastRestoreTime, LastBackupTime, "
            "TotalSpaceMB, FreeBytesMB, LogicalBytesMB, PhysicalBytesMB, IsOMLValid, FailureReason, ExternalGUID, "
            "IsOMLWritten, isErasable, UploadDataMB, DownloadDataMB) VALUES (?, ?, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, '', ?, ?, 0, 0, 0)",
            {mediaId, "Side" + std::to_string(side), call.input(8), call.input(7)});
        if (result.rc != db::kOk) return result;
        if (format == 10001) continue;
        result.rc = call.exec(
            "INSERT INTO MMVolume (VolumeName, CreationTime, VolumeFlags, VolumeInitialized, RecordingFormatId, "
            "ExternalGUID, MediaId, MediaSideId, MediaGroupId, LogicalBytesMB, PhysicalBytesMB, VolumeState, "
            "origTRtarrovinID, RMSpareStatus) VALUES (?, ?, 5, ?, ?, ?, ?, ?, 0, 0, 0, 0, 2, -1)",
            {db::asText(call.input(1)) + "_" + std::to_string(side), made[0][2], std::int64_t{initialized ? 1 : 0},
             std::int64_t{format}, call.input(8), mediaId, db::SqlValue{call.lastInsertId()}});
        if (result.rc != db::kOk) return result;
    }
    result.rows.push_back({mediaId, std::int64_t{0}});
    return result;
}

db::ProcedureResult addTapeMovement(db::ProcedureCall&) {
    db::ProcedureResult result;
    result.rows.push_back({std::int64_t{0}});
    return result;
}

db::ProcedureResult standAloneBarcode(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rows.push_back({std::int64_t{0}, "StdAln_" + db::asText(call.input(0))});
    return result;
}

constexpr const char* kStuck =
    "EXISTS (SELECT 1 FROM MMDrive D WHERE D.MediaId = M.MediaId) AND NOT EXISTS (SELECT 1 FROM MMResource R "
    "WHERE R.MediaId = M.MediaId)";

db::ProcedureResult countersInSpare(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query(std::string("SELECT (SELECT COUNT(*) FROM MMMedia M WHERE M.SpareGroupId = SG.SpareGroupId "
                                       "AND M.MediaLocation = 3), (SELECT COUNT(*) FROM MMMedia M WHERE "
                                       "M.SpareGroupId = SG.SpareGroupId AND ") +
                               kStuck + ") FROM MMSpareGroup SG WHERE SG.SpareGroupId = ?",
                           {call.input(0)}, result.rows);
    return result;
}

constexpr const char* kIsStuckMediaSql =
    "SELECT TOP 1 CASE WHEN EXISTS (SELECT 1 FROM MMResource R WHERE R.MediaId = D.MediaId) THEN 0 ELSE 1 END, "
    "D.DriveId, D.DriveName FROM MMDrive D WHERE D.MediaId = ?1 ORDER BY D.DriveId";

// Whether a barcode matches a pattern condition: '*' (or '%') any text, '?' (or '_') one
// character, letters without regard to case. Matched here rather than with LIKE in SQL: the
// server refuses REPLACE and ILIKE on its case-insensitive text columns.
bool matchesPattern(std::string_view text, std::string_view pattern) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The position after the (UTF-8) character at `at`.
    auto nextCharacter = [&](std::size_t at) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        return at;
    };
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t t = 0, p = 0, star = kNone, resume = 0;
    while (t < text.size()) {
        const bool more = p < pattern.size();
        const char c = more ? pattern[p] : '\0';
        if (more && (c == '*' || c == '%')) {
            star = p++;
            resume = t;
        } else if (more && (c == '?' || c == '_')) {
            t = nextCharacter(t);
            ++p;
        } else if (more && lower(c) == lower(text[t])) {
            ++t;
            ++p;
        } else if (star != kNone) {
            // Let the last '*' take one more character and try again from there.
            p = star + 1;
            t = resume = nextCharacter(resume);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) ++p;
    return p == pattern.size();
}

db::ProcedureResult runBarcodePattern(db::ProcedureCall& call, const char* whichMedia) {
    db::ProcedureResult result;
    // The pattern conditions of the library's pools, in pool order.
    std::vector<db::ResultRow> conditions;
    result.rc = call.query(
        "SELECT SG.SpareGroupId, C.Pattern FROM MMSpareGroup SG, MMSpareGroupToPatterns SP, "
        "MMBarCodePatternConditions C WHERE SG.LibraryId = ? AND SP.SpareGroupId = SG.SpareGroupId AND C.PatternId = "
        "SP.PatternId AND C.Pattern IS NOT NULL ORDER BY SG.SpareGroupId",
        {call.input(1)}, conditions);
    if (result.rc != db::kOk) return result;
    std::vector<db::ResultRow> media;
    if (!conditions.empty()) {
        result.rc = call.query(
            std::string("SELECT MediaId, BarCode FROM MMMedia WHERE LibraryId = ? AND BarCode IS NOT NULL AND ") +
                whichMedia,
            {call.input(1)}, media);
        if (result.rc != db::kOk) return result;
    }
    // Each media moves into the first pool (by id) linked to a pattern with a matching condition.
    for (const db::ResultRow& one : media) {
        const std::string barcode = db::asText(one[1]);
        for (const db::ResultRow& condition : conditions) {
            if (!matchesPattern(barcode, db::asText(condition[1]))) continue;
            result.rc = call.exec("UPDATE MMMedia SET SpareGroupId = ? WHERE MediaId = ?", {condition[0], one[0]});
            if (result.rc == db::kNoData) result.rc = db::kOk;
            if (result.rc != db::kOk) return result;
            break;
        }
    }
    result.rows.push_back({std::int64_t{0}});
    return result;
}

db::ProcedureResult changeMediaType(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> known;
    result.rc = call.query(
        "SELECT 1 FROM MMMedia WHERE MediaId = ? AND EXISTS (SELECT 1 FROM MMMediaType WHERE MediaTypeId = ?)",
        {call.input(0), call.input(3)}, known);
    if (result.rc != db::kOk) return result;
    if (known.empty()) {
        result.rows.push_back({std::int64_t{1}, std::string("Unknown media or media type")});
        return result;
    }
    result.rc = call.exec("UPDATE MMMedia SET MediaTypeId = ? WHERE MediaId = ?", {call.input(3), call.input(0)});
    if (result.rc == db::kOk) result.rows.push_back({std::int64_t{0}, std::string()});
    return result;
}

void install() {
    db::registerProcedure("MMS2AddMedia", addMedia);
    db::registerProcedure("MMS2AddTapeMovement", addTapeMovement);
    db::registerProcedure("MMS2GetStdAlnBarCodeSP", standAloneBarcode);
    db::registerProcedure("MMS2GetCountersInSpare", countersInSpare);
    db::registerProcedureSql("MMS2IsStuckMedia", kIsStuckMediaSql);
    db::registerProcedure("MMS2RunBarcodePattern",
                          [](db::ProcedureCall& call) { return runBarcodePattern(call, "IsInMediaGroup = 0"); });
    db::registerProcedure("MMS2RunBarcodePatternForNonSpareMedia",
                          [](db::ProcedureCall& call) { return runBarcodePattern(call, "IsInMediaGroup > 0"); });
    db::registerProcedure("MMS2ChangeMediaTypeForMedia", changeMediaType);
    db::registerProcedure("MMS2GetMediaListByMediaGroup", mediaListByMediaGroup);
    db::registerProcedureSql("MMS2GetContainerDetails", kContainerDetailsSql);
}

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
