/*
 * Sets up the database every benchmark shares: one file in a fresh temporary directory, a stores
 * table filled through the library or on the server, and the raw SQLite and ODBC helpers a
 * hand-written client would use. databaseFile names the file once per process, and both resetTable
 * and every Raw connection open that path, so the library and the raw side read the same rows. The
 * column order of kColumns, prepareRawInsert, bindRawRow and readRaw has to stay the same:
 * SIDBStoreId first, then the other 38 columns in the record's order.
 */
#include "BenchDatabase.h"

#include <strings.h>

#include "BenchServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Log/MMDebug.h"

namespace bench {

// The path is built once, on first call, and every later call returns the same string. mkdtemp
// replaces the XXXXXX with unique characters in place, and any failure to make the directory
// aborts the run.
const std::string& databaseFile() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "mmdb-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return (std::filesystem::path(pattern) / "main.db").string();
    }();
    return path;
}

// Drops and recreates the table and its name index, then inserts `rows` stores under the one
// transaction committed at the end. For example, rows 3 gives "store 0" to "store 2" with
// TotalDataSizeBytes 0, 1024 and 2048, and rows 0 leaves the table empty.
void resetTable(int rows) {
    mmdb::db::DatabaseFiles files;
    files.main = databaseFile();
    mmdb::db::openDatabase(files);
    mmdb::db::executeSql("DROP TABLE IF EXISTS IdxSIDBStore");
    mmdb::db::createTable(IdxSIDBStore_t2::tableDesc());
    mmdb::db::executeSql("CREATE INDEX IdxSIDBStore_Name ON IdxSIDBStore (SIDBStoreName)");
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    DBtran tran(false);
    tran.startTran();
    for (int i = 0; i < rows; ++i) {
        IdxSIDBStore_t row;
        // snprintf cuts the name to the field's size and always ends it with a terminator.
        std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
        row.TotalDataSizeBytes = i * 1024LL;
        stores.addIdxSIDBStoreRow(row, &tran);
    }
    tran.commitTran(false);
}

namespace {

constexpr int kServerRows = 10'000;
// resetServerTable reads this to skip a refill when the table already holds kServerRows untouched
// stores.
int serverRows = -1;  // the stores resetServerTable() made and no benchmark changed since; -1: none

// Fills the server's table as resetTable() fills the file, in one statement: what
// addIdxSIDBStoreRow() writes for a fresh record.
std::string serverFill(int rows) {
    // kColumns begins with "SIDBStoreId, ", so cutting at the first ", " plus two drops exactly
    // that column and leaves the other 38.
    std::string columns = kColumns;
    columns = columns.substr(columns.find(", ") + 2);  // the serial column is the database's
    std::string values;
    // Splits on ", ". The last name has no separator, so find gives npos and min clamps end to the
    // size. For "a, b": "a" is taken from 0 to 1 and at becomes 3; "b" is taken from 3 to 4 and at
    // becomes 6, which ends the loop.
    for (std::size_t at = 0; at < columns.size();) {
        const std::size_t end = std::min(columns.find(", ", at), columns.size());
        const std::string column = columns.substr(at, end - at);
        if (!values.empty()) values += ", ";
        if (column == "SIDBStoreName") values += "'store ' || i";
        else if (column == "SIDBStoreAliasName" || column == "SIDBSnapPath") values += "''";
        else if (column == "TotalDataSizeBytes") values += "i * 1024::bigint";
        else if (column == "TarrovinId") values += "2";  // as addIdxSIDBStoreRow() writes them
        else if (column == "CreatedTime") values += "extract(epoch FROM now())::integer";
        else values += "0";
        at = end + 2;
    }
    // generate_series(0, rows - 1) gives one i per store. For example, rows 10,000 yields i from 0
    // to 9999 and names "store 0" to "store 9999".
    return "INSERT INTO IdxSIDBStore (" + columns + ") SELECT " + values + " FROM generate_series(0, " +
           std::to_string(rows - 1) + ") AS i ORDER BY i";
}

}  // namespace

// Opens the server database only when none is current, and creates the table and index once per
// process. Any positive count becomes kServerRows. For example, calling with 5 then 100 refills
// once and then returns early. Calling with 0 truncates the table and sets serverRows to -1, so
// the next positive call fills it again.
void resetServerTable(int rows) {
    const ServerSite& site = benchServer();
    if (!mmdb::db::currentServerDatabase()) mmdb::db::openServerDatabase(site.library());
    static bool made = false;
    if (!made) {
        mmdb::db::executeSql("DROP TABLE IF EXISTS IdxSIDBStore");
        mmdb::db::createTable(IdxSIDBStore_t2::tableDesc());
        mmdb::db::executeSql("CREATE INDEX IdxSIDBStore_Name ON IdxSIDBStore (SIDBStoreName)");
        made = true;
    }
    if (rows > 0) rows = kServerRows;
    if (rows > 0 && rows == serverRows) return;
    RawOdbc raw;
    // RESTART IDENTITY restarts the serial, so the refilled stores get the same ids each time.
    raw.execute("TRUNCATE IdxSIDBStore RESTART IDENTITY");
    if (rows > 0) raw.execute(serverFill(rows));
    // Refreshes the planner's statistics after the bulk change.
    raw.execute("VACUUM ANALYZE IdxSIDBStore");
    // An empty table is there to be written to.
    serverRows = rows > 0 ? rows : -1;
}

// 39 names, the count of kRawColumns; readRaw reads them by indices 0 to 38 in this order.
const char* const kColumns =
    "SIDBStoreId, SIDBStoreName, SIDBStoreAliasName, TarrovinId, IdxCacheId, IdxAccessPathId, ClientId, "
    "FirstBackupTime, MinObjSizeKB, oldestEligibleObjArchiveTime, SignatureType, flags, TotalDataSizeBytes, "
    "InstancedDataSizeBytes, Status, LastAccessTime, CreatedTime, SealedTime, origTRSIDBStoreId, Version, "
    "SIDBSnapPath, LastSnapTime, LastRecoveryTime, SealedReason, SIDBSiloedTime, SIDBSiloStatus, SIDBSiloJobId, "
    "SubStoreCount, MaxAllowedConnections, MaxNumOfAFsInSecFile, LastDDBVerificationTime, "
    "LastDataVerificationTime, DedupFactor, AppTypeGroupId, ExtendedFlags, FullReason, FullTime, SIDBGroupId, "
    "LastQuickDDBVerificationTime";

namespace {

// Trims trailing blanks from both sides, compares the shared prefix without regard to case, then
// sorts the shorter text first. For example, "Ab " and "aB" compare equal, and "ab" against "abc"
// gives -1.
int compareText(void*, int lengthA, const void* a, int lengthB, const void* b) {
    auto* x = static_cast<const char*>(a);
    auto* y = static_cast<const char*>(b);
    while (lengthA > 0 && x[lengthA - 1] == ' ') --lengthA;
    while (lengthB > 0 && y[lengthB - 1] == ' ') --lengthB;
    const int common = lengthA < lengthB ? lengthA : lengthB;
    const int order = ::strncasecmp(x, y, static_cast<std::size_t>(common));
    if (order != 0) return order;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

}  // namespace

void addTextCollation(sqlite3* db) { sqlite3_create_collation(db, "MMTEXT", SQLITE_UTF8, nullptr, compareText); }

// READWRITE without CREATE opens an existing file only, so resetTable must have made it first.
// NOMUTEX leaves the connection unserialized, so each Raw belongs to one thread at a time. The
// busy timeout makes a locked write wait up to 5000 ms, and the collation is added before any
// statement that names MMTEXT is prepared.
Raw::Raw() {
    sqlite3_open_v2(databaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    addTextCollation(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

Raw::~Raw() { sqlite3_close_v2(db); }

sqlite3_stmt* Raw::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare prints SQLite's message and aborts the run instead of returning.
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return stmt;
}

sqlite3_stmt* prepareRawInsert(Raw& raw) {
    std::string columns = kColumns;
    columns = columns.substr(columns.find(", ") + 2);  // the serial column is the database's
    std::string marks = "?";
    // One mark plus 37 more gives 38, one for each column left after the serial.
    for (int i = 1; i < 38; ++i) marks += ", ?";
    return raw.prepare("INSERT INTO IdxSIDBStore (" + columns + ") VALUES (" + marks + ")");
}

// Parameters 1 and 2 take the name and alias, copied by SQLITE_TRANSIENT. Every other parameter is
// zero except parameter 3 (TarrovinId), which is set to 2 after the loop, as serverFill writes it.
// Resetting lets the same statement run for the next row, and the result is true only on
// SQLITE_DONE.
bool insertRaw(sqlite3_stmt* insert, const IdxSIDBStore_t& row) {
    sqlite3_bind_text(insert, 1, row.SIDBStoreName, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, row.SIDBStoreAliasName, -1, SQLITE_TRANSIENT);
    for (int c = 3; c <= 38; ++c) sqlite3_bind_int64(insert, c, 0);
    sqlite3_bind_int(insert, 3, 2);
    const bool done = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    return done;
}

// Binds columns 1 to 39 in kColumns order, and each bind moves `indicators` on by one, so the
// caller passes kRawColumns of them. Each fetch writes into `row`, so it and the indicators must
// stay in place for as long as the statement fetches. Text sizes include room for the terminator.
void bindRawRow(SQLHSTMT stmt, IdxSIDBStore_t& row, SQLLEN* indicators) {
    SQLUSMALLINT column = 1;
    auto text = [&](char* field, std::size_t size) {
        RawOdbc::check(SQLBindCol(stmt, column, SQL_C_CHAR, field, static_cast<SQLLEN>(size), indicators++),
                       SQL_HANDLE_STMT, stmt, "binding a text column");
        ++column;
    };
    auto integer = [&](int& field) {
        SQLBindCol(stmt, column++, SQL_C_SLONG, &field, 0, indicators++);
    };
    auto big = [&](long long& field) {
        SQLBindCol(stmt, column++, SQL_C_SBIGINT, &field, 0, indicators++);
    };
    integer(row.SIDBStoreId);
    text(row.SIDBStoreName, sizeof row.SIDBStoreName);
    text(row.SIDBStoreAliasName, sizeof row.SIDBStoreAliasName);
    for (int* field : {&row.TarrovinId, &row.IdxCacheId, &row.IdxAccessPathId, &row.ClientId}) integer(*field);
    big(row.FirstBackupTime);
    big(row.MinObjSizeKB);
    big(row.oldestEligibleObjArchiveTime);
    integer(row.SignatureType);
    integer(row.flags);
    big(row.TotalDataSizeBytes);
    big(row.InstancedDataSizeBytes);
    for (int* field : {&row.Status, &row.LastAccessTime, &row.CreatedTime, &row.SealedTime, &row.origTRSIDBStoreId,
                       &row.Version})
        integer(*field);
    text(row.SIDBSnapPath, sizeof row.SIDBSnapPath);
    for (int* field : {&row.LastSnapTime, &row.LastRecoveryTime, &row.SealedReason, &row.SIDBSiloedTime,
                       &row.SIDBSiloStatus, &row.SIDBSiloJobId, &row.SubStoreCount, &row.MaxAllowedConnections,
                       &row.MaxNumOfAFsInSecFile})
        integer(*field);
    big(row.LastDDBVerificationTime);
    big(row.LastDataVerificationTime);
    integer(row.DedupFactor);
    integer(row.AppTypeGroupId);
    big(row.ExtendedFlags);
    integer(row.FullReason);
    big(row.FullTime);
    integer(row.SIDBGroupId);
    big(row.LastQuickDDBVerificationTime);
}

// Reads by fixed index, so the SELECT must list the columns in kColumns order. Texts are cut to
// the size of their fields.
void readRaw(sqlite3_stmt* stmt, IdxSIDBStore_t& row) {
    row.SIDBStoreId = sqlite3_column_int(stmt, 0);
    std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "%s", sqlite3_column_text(stmt, 1));
    std::snprintf(row.SIDBStoreAliasName, sizeof row.SIDBStoreAliasName, "%s", sqlite3_column_text(stmt, 2));
    int* ints[] = {&row.TarrovinId, &row.IdxCacheId, &row.IdxAccessPathId, &row.ClientId};
    for (int i = 0; i < 4; ++i) *ints[i] = sqlite3_column_int(stmt, 3 + i);
    row.FirstBackupTime = sqlite3_column_int64(stmt, 7);
    row.MinObjSizeKB = sqlite3_column_int64(stmt, 8);
    row.oldestEligibleObjArchiveTime = sqlite3_column_int64(stmt, 9);
    row.SignatureType = sqlite3_column_int(stmt, 10);
    row.flags = sqlite3_column_int(stmt, 11);
    row.TotalDataSizeBytes = sqlite3_column_int64(stmt, 12);
    row.InstancedDataSizeBytes = sqlite3_column_int64(stmt, 13);
    int* more[] = {&row.Status, &row.LastAccessTime, &row.CreatedTime, &row.SealedTime, &row.origTRSIDBStoreId, &row.Version};
    for (int i = 0; i < 6; ++i) *more[i] = sqlite3_column_int(stmt, 14 + i);
    std::snprintf(row.SIDBSnapPath, sizeof row.SIDBSnapPath, "%s", sqlite3_column_text(stmt, 20));
    int* rest[] = {&row.LastSnapTime, &row.LastRecoveryTime, &row.SealedReason, &row.SIDBSiloedTime, &row.SIDBSiloStatus,
                   &row.SIDBSiloJobId, &row.SubStoreCount, &row.MaxAllowedConnections, &row.MaxNumOfAFsInSecFile};
    for (int i = 0; i < 9; ++i) *rest[i] = sqlite3_column_int(stmt, 21 + i);
    row.LastDDBVerificationTime = sqlite3_column_int64(stmt, 30);
    row.LastDataVerificationTime = sqlite3_column_int64(stmt, 31);
    row.DedupFactor = sqlite3_column_int(stmt, 32);
    row.AppTypeGroupId = sqlite3_column_int(stmt, 33);
    row.ExtendedFlags = sqlite3_column_int64(stmt, 34);
    row.FullReason = sqlite3_column_int(stmt, 35);
    row.FullTime = sqlite3_column_int64(stmt, 36);
    row.SIDBGroupId = sqlite3_column_int(stmt, 37);
    row.LastQuickDDBVerificationTime = sqlite3_column_int64(stmt, 38);
}

}  // namespace bench
