// The raw sides of the single-thread pairs on the server: raw ODBC through the same driver, on
// the same database and rows, as the fastest hand-written client does it: each statement
// prepared once, its parameters and result columns bound once to the variables and the record
// they fill, then only executed and fetched. The library's sides are RowOpsBench.cpp's bodies
// run on the server.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "Db/Proc/MMGetDataMoverType.h"

namespace bench {
namespace {

// Row count for the list and insert benchmarks; the list reports success only when exactly this
// many rows come back.
constexpr int kRows = 10'000;
// Row count the key and name reads cycle through: keys 1 to 1000 and names "store 0" to "store
// 999".
constexpr int kReadRows = 1000;

// The parameter is bound by address, so ODBC reads `value` again at each SQLExecute; callers
// change the variable between executions instead of binding anew.
void bindInt(SQLHSTMT stmt, SQLUSMALLINT index, int& value) {
    RawOdbc::check(SQLBindParameter(stmt, index, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, nullptr),
                   SQL_HANDLE_STMT, stmt, "binding a parameter");
}

// Runs a prepared statement and fetches its one row into the bound variables.
bool readOne(SQLHSTMT stmt) {
    // The && skips the fetch when the execute fails. For the insert with RETURNING, the fetch is
    // what puts the new serial value into the bound column.
    bool read = SQL_SUCCEEDED(SQLExecute(stmt)) && SQL_SUCCEEDED(SQLFetch(stmt));
    // Closing the cursor after every call, whether the read worked or not, lets the same prepared
    // statement execute again; its parameter and column bindings stay in place.
    SQLFreeStmt(stmt, SQL_CLOSE);
    return read;
}

// ---- One-row read by key ----------------------------------------------------------------------

void ServerReadByKey_Raw(benchmark::State& state) {
    resetServerTable(kReadRows);
    RawOdbc raw;
    // Prepared once here; the timed loop only changes `key` and executes.
    SQLHSTMT stmt = raw.prepare("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore WHERE SIDBStoreId = ?");
    IdxSIDBStore_t row;
    SQLLEN indicators[kRawColumns];
    bindRawRow(stmt, row, indicators);
    int key = 1;
    bindInt(stmt, 1, key);
    // One execution before the loop, so the first call's cost is not part of the measured
    // iterations.
    readOne(stmt);
    int id = 0;
    for (auto _ : state) {
        // Cycles the key through 1 to kReadRows: id 0 gives key 1, id 999 gives 1000, and id 1000
        // gives 1 again.
        key = 1 + (id++ % kReadRows);
        if (!readOne(stmt)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(row);
    }
}

// ---- One-row read by a text value that changes on every call ----------------------------------

void ServerReadByName_Raw(benchmark::State& state) {
    resetServerTable(kReadRows);
    RawOdbc raw;
    SQLHSTMT stmt = raw.prepare("SELECT " + std::string(kColumns) +
                                " FROM IdxSIDBStore WHERE SIDBStoreName = ? AND TarrovinId = ?");
    IdxSIDBStore_t row;
    SQLLEN indicators[kRawColumns];
    bindRawRow(stmt, row, indicators);
    char name[32] = "store 0";
    // SQL_NTS makes the driver measure the text up to its terminating zero at each execute, so
    // snprintf rewriting the buffer changes the name sent without rebinding.
    SQLLEN nameLength = SQL_NTS;
    int tarrovin = 2;
    RawOdbc::check(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof name, 0, name,
                                    sizeof name, &nameLength),
                   SQL_HANDLE_STMT, stmt, "binding the name");
    bindInt(stmt, 2, tarrovin);
    readOne(stmt);
    int i = 0;
    for (auto _ : state) {
        // i = 1234 writes "store 234"; snprintf never writes past the 32-byte buffer.
        std::snprintf(name, sizeof name, "store %d", i++ % kReadRows);
        if (!readOne(stmt)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(row);
    }
}

// ---- The procedure's one query ----------------------------------------------------------------

void ServerProcedure_Raw(benchmark::State& state) {
    resetServerTable(kReadRows);
    RawOdbc raw;
    SQLHSTMT stmt = raw.prepare("SELECT Status, SignatureType, flags FROM IdxSIDBStore WHERE SIDBStoreId = ?");
    MMGetDataMoverType_t row;
    SQLLEN indicators[3];
    // The three result columns go into the record's three output fields, in the order of the
    // select list.
    SQLBindCol(stmt, 1, SQL_C_SLONG, &row.o_DataMoverType, 0, &indicators[0]);
    SQLBindCol(stmt, 2, SQL_C_SLONG, &row.o_DrivePoolType, 0, &indicators[1]);
    SQLBindCol(stmt, 3, SQL_C_SLONG, &row.o_MMErrorCode, 0, &indicators[2]);
    int key = 1;
    bindInt(stmt, 1, key);
    readOne(stmt);
    int id = 0;
    for (auto _ : state) {
        key = 1 + (id++ % kReadRows);
        if (!readOne(stmt)) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(row.o_DrivePoolType);
    }
}

// ---- A list of 10,000 rows: counted, then read into a list of records -------------------------

void ServerList10000_Raw(benchmark::State& state) {
    resetServerTable(kRows);
    RawOdbc raw;
    // A second prepared statement on the same connection, so the count can size the list before
    // the rows are read.
    SQLHSTMT count = raw.prepare("SELECT COUNT(*) FROM IdxSIDBStore");
    SQLHSTMT stmt = raw.prepare("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore ORDER BY SIDBStoreId");
    int n = 0;
    SQLLEN countIndicator = 0;
    SQLBindCol(count, 1, SQL_C_SLONG, &n, 0, &countIndicator);
    IdxSIDBStore_t row;
    SQLLEN indicators[kRawColumns];
    bindRawRow(stmt, row, indicators);
    auto list = [&] {
        if (!readOne(count)) return false;
        // A fresh array on every call, sized by that call's count; with a count of zero the fetch
        // loop reads nothing.
        auto* rows = new IdxSIDBStore_t[static_cast<std::size_t>(n)];
        int read = 0;
        if (SQL_SUCCEEDED(SQLExecute(stmt)))
            for (; read < n && SQL_SUCCEEDED(SQLFetch(stmt)); ++read) rows[read] = row;
        SQLFreeStmt(stmt, SQL_CLOSE);
        delete[] rows;
        // Only a full read of kRows rows counts as success; a short count or an early fetch
        // failure makes the call false.
        return read == kRows;
    };
    // A first listing before the timed loop.
    list();
    for (auto _ : state)
        if (!list()) state.SkipWithError("list failed");
}

// ---- 10,000 inserts in one transaction, each handing back its serial value --------------------

void ServerInsert10000_Raw(benchmark::State& state) {
    RawOdbc raw;
    std::string columns = kColumns;
    // Cuts everything up to and including the first ", ", so the insert names one column fewer
    // than kColumns; the 38 markers built next must match what is left.
    columns = columns.substr(columns.find(", ") + 2);  // the serial column is the database's
    std::string marks = "?";
    // One marker plus 37 more: 38 in all, for parameters 1 to 38.
    for (int i = 1; i < 38; ++i) marks += ", ?";
    SQLHSTMT insert =
        raw.prepare("INSERT INTO IdxSIDBStore (" + columns + ") VALUES (" + marks + ") RETURNING SIDBStoreId");
    IdxSIDBStore_t row;
    // What addIdxSIDBStoreRow() writes: the texts, installation 2, the time made, zeros.
    SQLLEN textLength = SQL_NTS;
    // Every text shares the one length indicator set to SQL_NTS, so each is sent up to its
    // terminating zero; the buffer length given is the field's full size.
    auto text = [&](SQLUSMALLINT index, char* field, std::size_t size) {
        RawOdbc::check(SQLBindParameter(insert, index, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0, field,
                                        static_cast<SQLLEN>(size), &textLength),
                       SQL_HANDLE_STMT, insert, "binding a text");
    };
    long long zero = 0;
    // Binds every parameter from 3 to 38 to the one zero first; the bindings made after this
    // replace parameters 3, 16 and 20, so this loop must come before them.
    for (SQLUSMALLINT c = 3; c <= 38; ++c)
        RawOdbc::check(
            SQLBindParameter(insert, c, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &zero, 0, nullptr),
            SQL_HANDLE_STMT, insert, "binding a number");
    text(1, row.SIDBStoreName, sizeof row.SIDBStoreName);
    text(2, row.SIDBStoreAliasName, sizeof row.SIDBStoreAliasName);
    text(20, row.SIDBSnapPath, sizeof row.SIDBSnapPath);
    row.TarrovinId = 2;
    // Parameter 3 now reads row.TarrovinId, set to 2 just above, instead of the shared zero.
    bindInt(insert, 3, row.TarrovinId);
    bindInt(insert, 16, row.CreatedTime);
    SQLLEN idIndicator = 0;
    // The RETURNING column is bound into the record, so each insert's fetch in readOne stores the
    // new serial value in row.SIDBStoreId.
    SQLBindCol(insert, 1, SQL_C_SLONG, &row.SIDBStoreId, 0, &idIndicator);
    for (auto _ : state) {
        // Emptying the table is kept out of the timing, and every iteration inserts its rows into
        // an empty table.
        state.PauseTiming();
        resetServerTable(0);
        state.ResumeTiming();
        // With autocommit off, the 10,000 inserts form one transaction, committed once at the end.
        raw.setAutocommit(false);
        // Set once per iteration, so every row of a batch shares one created time.
        row.CreatedTime = static_cast<int>(std::time(nullptr));
        for (int i = 0; i < kRows; ++i) {
            // Only the name changes from row to row: "store 0" to "store 9999".
            std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
            if (!readOne(insert)) state.SkipWithError("insert failed");
        }
        if (!raw.commit()) state.SkipWithError("commit failed");
        // Autocommit is turned back on after each batch, leaving the connection as it was before
        // the iteration.
        raw.setAutocommit(true);
    }
}

// ---- Update by key ----------------------------------------------------------------------------

void ServerUpdateByKey_Raw(benchmark::State& state) {
    resetServerTable(kReadRows);
    RawOdbc raw;
    SQLHSTMT stmt = raw.prepare("UPDATE IdxSIDBStore SET Status = ? WHERE SIDBStoreId = ?");
    int status = 0;
    int key = 1;
    bindInt(stmt, 1, status);
    bindInt(stmt, 2, key);
    // One update before the loop; its result is not checked.
    SQLExecute(stmt);
    int i = 0;
    for (auto _ : state) {
        // status takes the counter before the increment, so the value written changes on every
        // call while the key cycles 1 to 1000.
        status = i;
        key = 1 + (i++ % kReadRows);
        if (!SQL_SUCCEEDED(SQLExecute(stmt))) state.SkipWithError("update failed");
    }
}

}  // namespace

BENCHMARK(ServerReadByKey_Raw);
BENCHMARK(ServerReadByName_Raw);
BENCHMARK(ServerProcedure_Raw);
// Millisecond units for the benchmark that handles 10,000 rows per call.
BENCHMARK(ServerList10000_Raw)->Unit(benchmark::kMillisecond);
// A single iteration, since each one empties the table and inserts 10,000 rows.
BENCHMARK(ServerInsert10000_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ServerUpdateByKey_Raw);

}  // namespace bench
