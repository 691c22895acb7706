<<<<<<< HEAD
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
=======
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
>>>>>>> main

namespace mmdb::embedded {
namespace {

<<<<<<< HEAD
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
=======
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
>>>>>>> main
        if (result.rc == db::kNoData) result.rc = db::kOk;
        if (result.rc == db::kOk) result.rows.push_back({std::int64_t{0}});
        return result;
    }
    result.rows.push_back({std::int64_t{1}});
    return result;
}

void install() { db::registerProcedure("MMS2SetDescription", setDescription); }

}  // namespace
<<<<<<< HEAD

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
=======
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
>>>>>>> main
