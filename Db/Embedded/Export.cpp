// The export procedures of the embedded database.
//
// DeleteExportLocation(location): deletes the location row and answers (0, "") when there was
// one, (100, "") when there was none. Media that name the location keep its id.
// MMGetMediaListForExportOperation(controller, request, phase): the rows of MMMediaExport of that
// controller and request whose ExportPhase is the phase, in MmRequestId, MediaId, RequestTime
// order, as (MediaId, BarCode, SourceSlotName, SourceElementAddress, DestinationSlotName,
// DestinationElementAddress, ExportPhase, ExportError, ClientId, RequestTime, ExportLocation,
// KQActionId, Flags).

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/SqlValue.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult deleteExportLocation(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> found;
    result.rc = call.query("SELECT ExportLocationId FROM MMExportLocation WHERE ExportLocationId = ?",
                           {call.input(0)}, found);
    if (result.rc != 0) return result;
    if (!found.empty()) {
        result.rc = call.exec("DELETE FROM MMExportLocation WHERE ExportLocationId = ?", {call.input(0)});
        if (result.rc != 0) return result;
    }
    result.rows.push_back({std::int64_t{found.empty() ? db::kNoData : 0}, std::string()});
    return result;
}

constexpr const char* kMediaListForExportOperationSql =
    "SELECT MediaId, BarCode, SourceSlotName, SourceElementAddress, DestinationSlotName, "
    "DestinationElementAddress, ExportPhase, ExportError, ClientId, RequestTime, ExportLocation, KQActionId, "
    "Flags FROM MMMediaExport WHERE LibraryControllerId = ?1 AND MmRequestId = ?2 AND ExportPhase = ?3 "
    "ORDER BY MmRequestId, MediaId, RequestTime";

void install() {
    db::registerProcedure("DeleteExportLocation", deleteExportLocation);
    db::registerProcedureSql("MMGetMediaListForExportOperation", kMediaListForExportOperationSql);
}

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
