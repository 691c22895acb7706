// The description procedure of the embedded database.
//
// MMS2SetDescription(table, id, text1, …, text6): writes text1 into the Descript column of the
// row of the named described table (MMDrive, MMDrivePool, MMMasterPool, MMHost, MMLibrary,
// MMMedia; without regard to case) and answers RetCode 0, also when no row has the id. An
// unknown table answers RetCode 1 and writes nothing. The other five texts are not stored.

#include <string>
#include <string_view>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/SafeString.h"

namespace mmdb::embedded {
namespace {

struct Described {
    const char* table;
    const char* key;
};

constexpr Described kDescribed[] = {
    {"MMDrive", "DriveId"},         {"MMDrivePool", "DrivePoolId"}, {"MMMasterPool", "MasterPoolId"},
    {"MMHost", "ClientId"},         {"MMLibrary", "LibraryId"},     {"MMMedia", "MediaId"},
};

db::ProcedureResult setDescription(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string table = db::asText(call.input(0));
    for (const Described& described : kDescribed) {
        if (_stricmp(table.c_str(), described.table) != 0) continue;
        // The table and column names come from the list above, never from the caller.
        result.rc = call.exec(std::string("UPDATE ") + described.table + " SET Descript = ? WHERE " + described.key +
                                  " = ?",
                              {call.input(2), call.input(1)});
        if (result.rc == db::kNoData) result.rc = db::kOk;
        if (result.rc == db::kOk) result.rows.push_back({std::int64_t{0}});
        return result;
    }
    result.rows.push_back({std::int64_t{1}});
    return result;
}

void install() { db::registerProcedure("MMS2SetDescription", setDescription); }

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
