// Single-thread pairs: the library against raw SQLite (statements prepared once, bound and
// stepped) on the same file and rows. Each pair's library and raw runs are in this process, and
// the ratio (library time / raw time) is printed at the end (BenchMain.cpp). The library's side
// of each pair is written once for both back ends (ServerRowOpsBench.cpp runs it on the server).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "BenchDatabase.h"
#include "Db/Proc/MMGetDataMoverType.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Log/MMDebug.h"

namespace bench {
namespace {

// Rows for the list and insert pairs; List10000_Library counts a run as failed unless exactly this
// many rows come back.
constexpr int kRows = 10'000;
// Table size for the read, procedure and update pairs; keys cycle as 1 + n % kReadRows, so n =
// 1000 wraps back to key 1 and every key stays in 1..1000.
constexpr int kReadRows = 1000;

// ---- One-row read by key, through a data-access operation ------------------------------------

void ReadByKey_Library(benchmark::State& state, ResetTable reset) {
    // `reset` is resetTable or resetServerTable, chosen at registration; it is the only thing that
    // differs between the embedded and server runs of this body.
    reset(kReadRows);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IdxSIDBStore_t row;
    stores.getInfo(1, row, nullptr);  // the connection and the statement are made before the time starts
    int id = 0;
    for (auto _ : state) {
        // A nonzero answer marks the run as failed instead of timing a read that found nothing.
        if (stores.getInfo(1 + (id++ % kReadRows), row, nullptr) != 0) state.SkipWithError("read failed");
        // Keeps the compiler from dropping the read, since `row` is never used otherwise.
        benchmark::DoNotOptimize(row);
    }
}

// The baseline: one statement prepared before the loop, so each iteration pays only for bind,
// step, column reads and reset.
void ReadByKey_Raw(benchmark::State& state) {
    resetTable(kReadRows);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore WHERE SIDBStoreId = ?");
    IdxSIDBStore_t row;
    int id = 0;
    for (auto _ : state) {
        // Rebinding on each iteration replaces the previous key; bindings outlive sqlite3_reset,
        // but the key changes every time anyway.
        sqlite3_bind_int(stmt, 1, 1 + (id++ % kReadRows));
        if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("read failed");
        readRaw(stmt, row);
        // Without this reset, the next step would continue the finished query and return
        // SQLITE_DONE instead of the next key's row.
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(row);
    }
    // Finalized before `raw` goes out of scope, so no statement is left open on its connection.
    sqlite3_finalize(stmt);
}

// ---- One-row read by a formatted text value: formatter, translation, literals made parameters,
// statement cache, all with a value that changes on every call --------------------------------

void ReadByName_Library(benchmark::State& state, ResetTable reset) {
    reset(kReadRows);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IdxSIDBStore_t row;
    char name[32];
    char where[4096];
    auto read = [&](int i) {
        // The text changes on every call, e.g. i = 1234 gives "store 234", so the formatted WHERE
        // clause is never the same twice in a row.
        std::snprintf(name, sizeof name, "store %d", i % kReadRows);
        // The size passed is one less than the buffer, leaving a spare byte after whatever the
        // formatter writes.
        stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                                 "SIDBStoreName = N'%s' AND TarrovinId = %d", name, 2);
        return stores.getRowForQuery(where, row, nullptr);
    };
    // One call before timing starts, so first-use costs land outside the loop, as with the key
    // read.
    read(0);
    int i = 0;
    for (auto _ : state) {
        if (read(i++) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(row);
    }
}

void ReadByName_Raw(benchmark::State& state) {
    resetTable(kReadRows);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare("SELECT " + std::string(kColumns) +
                                     " FROM IdxSIDBStore WHERE SIDBStoreName = ? AND TarrovinId = ?");
    IdxSIDBStore_t row;
    char name[32];
    int i = 0;
    for (auto _ : state) {
        // snprintf returns the length it wrote, which is passed to the bind so SQLite need not
        // scan for the terminator.
        const int length = std::snprintf(name, sizeof name, "store %d", i++ % kReadRows);
        // SQLITE_STATIC means SQLite does not copy `name`; the buffer is only rewritten in the
        // next iteration, after this step and reset are done.
        sqlite3_bind_text(stmt, 1, name, length, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 2);
        if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("read failed");
        readRaw(stmt, row);
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(row);
    }
    sqlite3_finalize(stmt);
}

// ---- A procedure call: one registered stand-in that answers one row ---------------------------

constexpr const char* kProcedureQuery = "SELECT Status, SignatureType, flags FROM IdxSIDBStore WHERE SIDBStoreId = ?";

// Registers a handler under the procedure's name, so the library's MMGetDataMoverType call runs
// kProcedureQuery with the call's first input as the key.
void Procedure_Library(benchmark::State& state, ResetTable reset) {
    reset(kReadRows);
    mmdb::db::registerProcedure("MMGetDataMoverType", [](mmdb::db::ProcedureCall& call) {
        mmdb::db::ProcedureResult result;
        result.rc = call.query(kProcedureQuery, {call.input(0)}, result.rows);
        return result;
    });
    auto callOnce = [](int id) {
        // A new call object every iteration, so building it is part of the timed cost.
        MMGetDataMoverType call(nullptr);
        // The first value is the key, cycling through 1..kReadRows like the other reads.
        call.setValues(1 + id % kReadRows, 0, 0, 0);
        const int rc = getOneRow(call, false, -1, 0);
        benchmark::DoNotOptimize(call.getDataPtr()->o_DrivePoolType);
        return rc;
    };
    callOnce(0);
    int id = 0;
    for (auto _ : state)
        if (callOnce(id++) != 0) state.SkipWithError("call failed");
}

void Procedure_Raw(benchmark::State& state) {
    resetTable(kReadRows);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare(kProcedureQuery);
    int id = 0;
    for (auto _ : state) {
        MMGetDataMoverType_t row;
        sqlite3_bind_int(stmt, 1, 1 + (id++ % kReadRows));
        if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("call failed");
        // Columns are mapped by position, in kProcedureQuery's order: Status to o_DataMoverType,
        // SignatureType to o_DrivePoolType, flags to o_MMErrorCode.
        row.o_DataMoverType = sqlite3_column_int(stmt, 0);
        row.o_DrivePoolType = sqlite3_column_int(stmt, 1);
        row.o_MMErrorCode = sqlite3_column_int(stmt, 2);
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(row.o_DrivePoolType);
    }
    sqlite3_finalize(stmt);
}

// ---- A list of 10,000 rows --------------------------------------------------------------------

void List10000_Library(benchmark::State& state, ResetTable reset) {
    // The table is filled with exactly kRows rows, which the count check below relies on.
    reset(kRows);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    auto list = [&] {
        IdxSIDBStore_t* rows = nullptr;
        int count = 0;
        // The list is freed with DeleteList whether or not the call succeeded; success needs rc 0
        // and a count of exactly kRows.
        const bool listed = stores.GetListForQuery(nullptr, nullptr, rows, count, nullptr, __FILE__, __LINE__) == 0;
        stores.DeleteList(rows, __FILE__, __LINE__);
        return listed && count == kRows;
    };
    list();
    for (auto _ : state)
        if (!list()) state.SkipWithError("list failed");
}

void List10000_Raw(benchmark::State& state) {
    resetTable(kRows);
    Raw raw;
    // The raw side counts first so it can allocate an array of exactly n rows; both statements are
    // prepared once and reset on every pass.
    sqlite3_stmt* count = raw.prepare("SELECT COUNT(*) FROM IdxSIDBStore");
    sqlite3_stmt* stmt = raw.prepare("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore ORDER BY SIDBStoreId");
    for (auto _ : state) {
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        // The allocation is inside the loop, so it is timed, like the library's list.
        auto* list = new IdxSIDBStore_t[static_cast<std::size_t>(n)];
        // Stops at n rows or at the end of the result, whichever comes first, so the array is
        // never overrun.
        for (int i = 0; i < n && sqlite3_step(stmt) == SQLITE_ROW; ++i) readRaw(stmt, list[i]);
        sqlite3_reset(stmt);
        delete[] list;
    }
    sqlite3_finalize(count);
    sqlite3_finalize(stmt);
}

// ---- 10,000 inserts in one transaction --------------------------------------------------------

void Insert10000_Library(benchmark::State& state, ResetTable reset) {
    for (auto _ : state) {
        // Setup runs with the clock paused: each iteration starts from an empty table and a new
        // store object, and only the inserts and the commit are timed.
        state.PauseTiming();
        reset(0);
        MMDebug logger;
        IDXSIDBStoreDB stores(logger);
        IdxSIDBStore_t row;
        state.ResumeTiming();
        DBtran tran(false);
        // Every insert is passed &tran, so all kRows rows go into one transaction, committed once
        // below.
        tran.startTran();
        for (int i = 0; i < kRows; ++i) {
            // Only the name changes between rows ("store 0" to "store 9999"); the row's other
            // fields keep whatever values the object already holds.
            std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
            if (stores.addIdxSIDBStoreRow(row, &tran) != 0) state.SkipWithError("insert failed");
        }
        tran.commitTran(false);
    }
}

void Insert10000_Raw(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        resetTable(0);
        Raw raw;
        sqlite3_stmt* stmt = prepareRawInsert(raw);
        IdxSIDBStore_t row;
        state.ResumeTiming();
        // BEGIN IMMEDIATE takes the write lock up front, and the single COMMIT below covers all
        // 10,000 inserts.
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
            if (!insertRaw(stmt, row)) state.SkipWithError("insert failed");
            // Reads back the new rowid after each insert, so this side also pays one extra call
            // per row.
            row.SIDBStoreId = static_cast<int>(sqlite3_last_insert_rowid(raw.db));
        }
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        // Finalized inside the loop because it is prepared inside the loop, while timing is
        // paused.
        sqlite3_finalize(stmt);
    }
}

// ---- Update by key ----------------------------------------------------------------------------

void UpdateByKey_Library(benchmark::State& state, ResetTable reset) {
    reset(kReadRows);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    char where[4096];
    char set[4096];
    auto update = [&](int i) {
        // Two formatted texts per update: the key cycles through 1..kReadRows, and Status is set
        // to i, so the written value changes on every call.
        stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", 1 + (i % kReadRows));
        stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d", i);
        return stores.executeUpdateQuery(where, set, nullptr);
    };
    update(0);
    int i = 0;
    for (auto _ : state)
        if (update(i++) != 0) state.SkipWithError("update failed");
}

void UpdateByKey_Raw(benchmark::State& state) {
    resetTable(kReadRows);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare("UPDATE IdxSIDBStore SET Status = ? WHERE SIDBStoreId = ?");
    int i = 0;
    for (auto _ : state) {
        // Status gets i and the key uses the same i before it is incremented, e.g. i = 1500 sets
        // Status 1500 on key 501.
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, 1 + (i++ % kReadRows));
        // An UPDATE produces no rows, so success here is SQLITE_DONE, not SQLITE_ROW.
        if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("update failed");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

}  // namespace

// The library's side on each back end; the raw sides are each back end's own (the server's in
// ServerRowOpsBench.cpp).
[[maybe_unused]] const bool registered = [] {
    using Body = void (*)(benchmark::State&, ResetTable);
    // One library body, with its unit and its fixed iteration count, to be registered on both back
    // ends.
    struct Entry {
        const char* name;
        Body body;
        benchmark::TimeUnit unit;
        int iterations;  // 0: chosen by the run
    };
    const Entry entries[] = {
        {"ReadByKey_Library", ReadByKey_Library, benchmark::kNanosecond, 0},
        {"ReadByName_Library", ReadByName_Library, benchmark::kNanosecond, 0},
        {"Procedure_Library", Procedure_Library, benchmark::kNanosecond, 0},
        {"List10000_Library", List10000_Library, benchmark::kMillisecond, 0},
        {"Insert10000_Library", Insert10000_Library, benchmark::kMillisecond, 5},
        {"UpdateByKey_Library", UpdateByKey_Library, benchmark::kNanosecond, 0},
    };
    // Each body is registered twice: under its own name with resetTable, and under "Server" plus
    // the name with resetServerTable.
    for (const Entry& entry : entries) {
        auto* embedded = benchmark::RegisterBenchmark(entry.name, entry.body, resetTable)->Unit(entry.unit);
        auto* server = benchmark::RegisterBenchmark(("Server" + std::string(entry.name)).c_str(), entry.body,
                                                    resetServerTable)->Unit(entry.unit);
        // Only entries with a fixed count (Insert10000_Library's 5) are pinned; the server copy
        // gets one iteration. The comma joins both calls into one statement.
        if (entry.iterations != 0) embedded->Iterations(entry.iterations), server->Iterations(1);
    }
    // The lambda runs during static initialization, so these benchmarks are registered before main
    // runs, as the BENCHMARK lines below are.
    return true;
}();

// The raw sides are registered only once here; they have no server copy.
BENCHMARK(ReadByKey_Raw);
BENCHMARK(ReadByName_Raw);
BENCHMARK(Procedure_Raw);
BENCHMARK(List10000_Raw)->Unit(benchmark::kMillisecond);
// Five iterations, matching Insert10000_Library's count on the embedded side.
BENCHMARK(Insert10000_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UpdateByKey_Raw);

}  // namespace bench
