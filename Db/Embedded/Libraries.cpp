// The library procedures.
//
// MMS2GenerateBarCode(text, n): n rows of one barcode each, the text followed by 1 … n
// ("SH" 3: SH1, SH2, SH3); none when n is 0 or less.
// MMS2GetCapacityAndFreeSpaceOfMagLibrary(library): one row with the sums of TotalSpaceMB and
// FreeBytesMB of the media sides that the library's mount paths stand on (0, 0 when none).
// MMDoesLibHaveDrvWithDeviceIdMismatch(library, 0): one row (0, 0): the embedded database keeps
// no device identifiers to compare.
// MMDelSpareAndAgedMediaForLib(library, 0, 0, ""): deletes the library's media that belong to no
// media group and lie in a scratch (spare-pool type 1 or 2) or aged (type 64) spare pool, with
// their sides and volumes, and answers one row (0, "", 0, 0, "").
// RunTMRemoveLibrary(2, library): one row (0, "", 0): the embedded database keeps no task-manager
// destinations of libraries.
// MMS2SetLibraryXMLConfig(library, text): stores the text as the library's LibSvrConfig and
// answers one row (0), also when no library has the id.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult generateBarCode(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string text = db::asText(call.input(0));
    const std::int64_t count = db::asInt(call.input(1));
    for (std::int64_t i = 1; i <= count; ++i) result.rows.push_back({text + std::to_string(i)});
    return result;
}

constexpr const char* kCapacityOfMagneticLibrarySql =
    "SELECT COALESCE(SUM(S.TotalSpaceMB), 0), COALESCE(SUM(S.FreeBytesMB), 0) FROM MMMountPath AS MP "
    "JOIN MMMediaSide AS S ON S.MediaSideId = MP.MediaSideId WHERE MP.LibraryId = ?1";

db::ProcedureResult deviceIdMismatch(db::ProcedureCall&) {
    db::ProcedureResult result;
    result.rows.push_back({std::int64_t{0}, std::int64_t{0}});
    return result;
}

db::ProcedureResult deleteSpareAndAgedMedia(db::ProcedureCall& call) {
    db::ProcedureResult result;
    static constexpr const char* kDoomed =
        "SELECT M.MediaId FROM MMMedia AS M JOIN MMSpareGroup AS SG ON SG.SpareGroupId = M.SpareGroupId "
        "WHERE M.LibraryId = ?1 AND M.IsInMediaGroup = 0 AND SG.SpareGroupType IN (1, 2, 64)";
    const std::vector<db::SqlValue> library{call.input(0)};
    for (const std::string& statement :
         {std::string("DELETE FROM MMVolume WHERE MediaId IN (") + kDoomed + ")",
          std::string("DELETE FROM MMMediaSide WHERE MediaId IN (") + kDoomed + ")",
          std::string("DELETE FROM MMMedia WHERE MediaId IN (") + kDoomed + ")"}) {
        const int rc = call.exec(statement, library);
        if (rc != db::kOk && rc != db::kNoData) {
            result.rc = rc;
            return result;
        }
    }
    result.rows.push_back({std::int64_t{0}, std::string(), std::int64_t{0}, std::int64_t{0}, std::string()});
    return result;
}

db::ProcedureResult setLibraryXmlConfig(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const int rc = call.exec("UPDATE MMLibrary SET LibSvrConfig = ?2 WHERE LibraryId = ?1", {call.input(0), call.input(1)});
    if (rc != db::kOk && rc != db::kNoData) {
        result.rc = rc;
        return result;
    }
    result.rows.push_back({std::int64_t{0}});
    return result;
}

void install() {
    db::registerProcedure("MMS2GenerateBarCode", generateBarCode);
    db::registerProcedureSql("MMS2GetCapacityAndFreeSpaceOfMagLibrary", kCapacityOfMagneticLibrarySql);
    db::registerProcedure("MMDoesLibHaveDrvWithDeviceIdMismatch", deviceIdMismatch);
    db::registerProcedure("MMDelSpareAndAgedMediaForLib", deleteSpareAndAgedMedia);
    db::registerProcedureSql("RunTMRemoveLibrary", "SELECT 0, '', 0");
    db::registerProcedure("MMS2SetLibraryXMLConfig", setLibraryXmlConfig);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
