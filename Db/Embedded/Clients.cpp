// The procedures that the client, job and counter operations call.
//
// MMPruneData(value): prunes the media-management tables. The embedded database keeps no aged
// rows of its own to prune (each service deletes what it retires), so it changes nothing and
// answers one row (dbErrorCode 0, mmErrorCode 0, errorString "").
// JZ5UpdateSearchServerCoreInfo(client, core, …19 arguments): records the figures of a search
// server core in JZ5SearchServerCoreInfo, one row per client and core (a later call replaces
// the figures), and answers (0, NULL). A core id below 1 is refused with
// (1, "Invalid core id [n].") and nothing is recorded.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult pruneData(db::ProcedureCall&) {
    return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{0}, std::int64_t{0}, std::string{}}}, .error = {}};
}

db::ProcedureResult updateSearchCore(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::int64_t coreId = db::asInt(call.input(1));
    if (coreId < 1) {
        result.rows = {{std::int64_t{1}, "Invalid core id [" + std::to_string(coreId) + "]."}};
        return result;
    }
    std::vector<db::SqlValue> values;
    for (std::size_t i = 0; i < 19; ++i) values.push_back(call.input(i));
    // A later call for the client and core replaces the row.
    result.rc = call.exec("DELETE FROM JZ5SearchServerCoreInfo WHERE ClientId = ? AND CoreId = ?",
                          {call.input(0), call.input(1)});
    if (result.rc == db::kOk)
        result.rc = call.exec(
            "INSERT INTO JZ5SearchServerCoreInfo (ClientId, CoreId, Text3, Text4, Figure5, Figure6, Figure7, Figure8, "
            "CollectionSize, FreeSpace, OccupiedSpace, Text12, Figure13, Figure14, Figure15, Figure16, Figure17, "
            "Figure18, Figure19) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
    if (result.rc == db::kOk) result.rows = {{std::int64_t{0}, std::monostate{}}};
    return result;
}

void install() {
    db::registerProcedure("MMPruneData", pruneData);
    db::registerProcedure("JZ5UpdateSearchServerCoreInfo", updateSearchCore);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
