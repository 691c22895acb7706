// The mount-path procedures.
//
// MMS2GetMediaRsvdByWriters(masterPool): one row per media that a write reservation (MMResource,
// ReservationType 2) of the master pool names, by media id: the media id, the writers of its mount
// paths, its last backup time.
// MMUpdateSpaceInfoForSamePathMPs(xml, 0): reads the mount-path ids of "<r><h MPId="…" />…</r>"
// through the XML library and answers one row whose o_ListOfLibs names the libraries of those
// mount paths (ascending ids, comma-separated; empty when none). The embedded database keeps no
// space figures of its own to refresh.
// AppNotifyMountPathChangesToClient(mountPath, flag): no result; records the call in
// AppMountPathChangeNotice, so a notification is visible (and survives the caller's rollback).
// MMIsMountPathSingleInstanced(mountPath, 0): no row for a mount path that does not exist;
// otherwise one row: 1 and the deduplication stores of the volumes on its side ("1,4"), or 0
// and an empty text; the third column is 0.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <set>
#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

constexpr const char* kMediaReservedByWritersSql =
    "SELECT R.MediaId, (SELECT COALESCE(SUM(MP.NumberOfWriters), 0) FROM MMMountPath MP JOIN MMMediaSide MS ON "
    "MS.MediaSideId = MP.MediaSideId WHERE MS.MediaId = R.MediaId), "
    "(SELECT COALESCE(M.LastBackupTime, 0) FROM MMMedia M WHERE M.MediaId = R.MediaId) "
    "FROM (SELECT DISTINCT MediaId FROM MMResource WHERE MasterPoolId = ?1 AND ReservationType = 2) R "
    "ORDER BY R.MediaId";

// The MPId attributes of the <h> elements under the root; false when the text is no XML.
bool mountPathIds(const std::string& xml, std::set<std::int64_t>& ids) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "ids.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    const xmlNode* root = xmlDocGetRootElement(doc);
    for (const xmlNode* node = root ? root->children : nullptr; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("MPId"));
        if (value == nullptr) continue;
        try {
            ids.insert(static_cast<std::int64_t>(std::stoll(reinterpret_cast<const char*>(value))));
        } catch (...) {
            // Not a number: names no mount path.
        }
        xmlFree(value);
    }
    xmlFreeDoc(doc);
    return true;
}

db::ProcedureResult updateSpaceInfoForSamePathMPs(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::set<std::int64_t> ids;
    if (!mountPathIds(db::asText(call.input(0)), ids)) {
        result.rc = 8114;
        result.error = "MMUpdateSpaceInfoForSamePathMPs: the mount-path list is not XML";
        return result;
    }
    std::set<std::int64_t> libraries;
    for (const std::int64_t id : ids) {
        std::vector<db::ResultRow> rows;
        result.rc = call.query("SELECT LibraryId FROM MMMountPath WHERE MountPathId = ?", {db::SqlValue{id}}, rows);
        if (result.rc != db::kOk) return result;
        for (const auto& row : rows) libraries.insert(db::asInt(row[0]));
    }
    std::string text;
    for (const std::int64_t library : libraries) text += (text.empty() ? "" : ",") + std::to_string(library);
    result.rows.push_back({text});
    return result;
}

db::ProcedureResult notifyMountPathChanges(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.exec("INSERT INTO AppMountPathChangeNotice (mountPathId, flag) VALUES (?, ?)",
                          {call.input(0), call.input(1)});
    return result;
}

db::ProcedureResult isMountPathSingleInstanced(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> paths;
    result.rc = call.query("SELECT MediaSideId FROM MMMountPath WHERE MountPathId = ?", {call.input(0)}, paths);
    if (result.rc != db::kOk || paths.empty()) return result;
    std::vector<db::ResultRow> stores;
    result.rc = call.query(
        "SELECT DISTINCT SIDBStoreId FROM MMVolume WHERE MediaSideId = ? AND SIDBStoreId > 0 ORDER BY SIDBStoreId",
        {paths[0][0]}, stores);
    if (result.rc != db::kOk) return result;
    std::string list;
    for (const auto& store : stores) list += (list.empty() ? "" : ",") + db::asText(store[0]);
    result.rows.push_back({std::int64_t{stores.empty() ? 0 : 1}, list, std::int64_t{0}});
    return result;
}

void install() {
    db::registerProcedureSql("MMS2GetMediaRsvdByWriters", kMediaReservedByWritersSql);
    db::registerProcedure("MMUpdateSpaceInfoForSamePathMPs", updateSpaceInfoForSamePathMPs);
    db::registerProcedure("AppNotifyMountPathChangesToClient", notifyMountPathChanges);
    db::registerProcedure("MMIsMountPathSingleInstanced", isMountPathSingleInstanced);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
