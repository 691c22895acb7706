// The description procedure of the described tables.
//
// MMS2SetDescription(tableName, id, text1, …, text6): writes text1 into the Descript column of
// the row numbered id of one of six known tables (MMDrive by DriveId, MMDrivePool by
// DrivePoolId, MMMasterPool by MasterPoolId, MMHost by ClientId, MMLibrary by LibraryId, MMMedia
// by MediaId) and answers one row with RetCode 0; any other table name answers RetCode 1 and
// changes nothing. The table name only selects one of the six fixed statements: it never becomes
// part of SQL text. Every caller sends the same text in all six places, so the other five are
// not stored. A row number that matches no row changes nothing and still answers 0.

#include <array>
#include <cstdint>
#include <string>
#include <strings.h>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

struct DescribedTable {
    const char* name;
    const char* update;
};

constexpr std::array<DescribedTable, 6> kDescribedTables{{
    {"MMDrive", "UPDATE MMDrive SET Descript = ? WHERE DriveId = ?"},
    {"MMDrivePool", "UPDATE MMDrivePool SET Descript = ? WHERE DrivePoolId = ?"},
    {"MMMasterPool", "UPDATE MMMasterPool SET Descript = ? WHERE MasterPoolId = ?"},
    {"MMHost", "UPDATE MMHost SET Descript = ? WHERE ClientId = ?"},
    {"MMLibrary", "UPDATE MMLibrary SET Descript = ? WHERE LibraryId = ?"},
    {"MMMedia", "UPDATE MMMedia SET Descript = ? WHERE MediaId = ?"},
}};

db::ProcedureResult setDescription(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string tableName = db::asText(call.input(0));
    for (const DescribedTable& table : kDescribedTables) {
        // Table names compare as the database's identifiers do: without regard to case.
        if (strcasecmp(table.name, tableName.c_str()) != 0) continue;
        result.rc = call.exec(table.update, {call.input(2), call.input(1)});
        if (result.rc == db::kNoData) result.rc = db::kOk;
        if (result.rc == db::kOk) result.rows.push_back({std::int64_t{0}});
        return result;
    }
    result.rows.push_back({std::int64_t{1}});
    return result;
}

void install() { db::registerProcedure("MMS2SetDescription", setDescription); }

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
