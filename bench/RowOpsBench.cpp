// The library against raw SQLite (statements prepared once, bound and stepped) on the same
// file and rows: one-row read by key, a list of 10,000 rows, 10,000 inserts in one transaction,
// and an update by key. Prints each pair's ratio (library time / raw time) at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kRows = 10'000;

std::filesystem::path databaseFile() {
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "mmdb-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern) / "main.db";
    }();
    return path;
}

// A fresh IdxSIDBStore table with `rows` stores, made through the library.
void resetTable(int rows) {
    mmdb::db::DatabaseFiles files;
    files.main = databaseFile();
    mmdb::db::openDatabase(files);
    mmdb::db::executeSql("DROP TABLE IF EXISTS IdxSIDBStore");
    mmdb::db::createTable(IdxSIDBStore_t2::tableDesc());
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    DBtran tran(false);
    tran.startTran();
    for (int i = 0; i < rows; ++i) {
        IdxSIDBStore_t row;
        std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
        row.TotalDataSizeBytes = i * 1024LL;
        stores.addIdxSIDBStoreRow(row, &tran);
    }
    tran.commitTran(false);
}

// Raw SQLite on the same file.
struct Raw {
    sqlite3* db = nullptr;
    Raw() {
        sqlite3_open(databaseFile().c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) std::abort();
        return stmt;
    }
};

constexpr const char* kColumns =
    "SIDBStoreId, SIDBStoreName, SIDBStoreAliasName, TarrovinId, IdxCacheId, IdxAccessPathId, ClientId, "
    "FirstBackupTime, MinObjSizeKB, oldestEligibleObjArchiveTime, SignatureType, flags, TotalDataSizeBytes, "
    "InstancedDataSizeBytes, Status, LastAccessTime, CreatedTime, SealedTime, origTRSIDBStoreId, Version, "
    "SIDBSnapPath, LastSnapTime, LastRecoveryTime, SealedReason, SIDBSiloedTime, SIDBSiloStatus, SIDBSiloJobId, "
    "SubStoreCount, MaxAllowedConnections, MaxNumOfAFsInSecFile, LastDDBVerificationTime, "
    "LastDataVerificationTime, DedupFactor, AppTypeGroupId, ExtendedFlags, FullReason, FullTime, SIDBGroupId, "
    "LastQuickDDBVerificationTime";

// What a hand-written reader does with a row: every column into the record.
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

void ReadByKey_Library(benchmark::State& state) {
    resetTable(1000);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IdxSIDBStore_t row;
    int id = 0;
    for (auto _ : state) {
        if (stores.getInfo(1 + (id++ % 1000), row, nullptr) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(row);
    }
}

void ReadByKey_Raw(benchmark::State& state) {
    resetTable(1000);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare(("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore WHERE SIDBStoreId = ?").c_str());
    IdxSIDBStore_t row;
    int id = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, 1 + (id++ % 1000));
        if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("read failed");
        readRaw(stmt, row);
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(row);
    }
    sqlite3_finalize(stmt);
}

void List10000_Library(benchmark::State& state) {
    resetTable(kRows);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    for (auto _ : state) {
        IdxSIDBStore_t* list = nullptr;
        int count = 0;
        if (stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0 || count != kRows)
            state.SkipWithError("list failed");
        stores.DeleteList(list, __FILE__, __LINE__);
    }
}

void List10000_Raw(benchmark::State& state) {
    resetTable(kRows);
    Raw raw;
    sqlite3_stmt* count = raw.prepare("SELECT COUNT(*) FROM IdxSIDBStore");
    sqlite3_stmt* stmt = raw.prepare(("SELECT " + std::string(kColumns) + " FROM IdxSIDBStore ORDER BY SIDBStoreId").c_str());
    for (auto _ : state) {
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        auto* list = new IdxSIDBStore_t[static_cast<std::size_t>(n)];
        for (int i = 0; i < n && sqlite3_step(stmt) == SQLITE_ROW; ++i) readRaw(stmt, list[i]);
        sqlite3_reset(stmt);
        delete[] list;
    }
    sqlite3_finalize(count);
    sqlite3_finalize(stmt);
}

void Insert10000_Library(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        resetTable(0);
        MMDebug logger;
        IDXSIDBStoreDB stores(logger);
        IdxSIDBStore_t row;
        state.ResumeTiming();
        DBtran tran(false);
        tran.startTran();
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
            if (stores.addIdxSIDBStoreRow(row, &tran) != 0) state.SkipWithError("insert failed");
        }
        tran.commitTran(false);
    }
}

void Insert10000_Raw(benchmark::State& state) {
    std::string columns = kColumns;
    columns = columns.substr(columns.find(", ") + 2);  // the serial column is the database's
    std::string marks = "?";
    for (int i = 1; i < 38; ++i) marks += ", ?";
    for (auto _ : state) {
        state.PauseTiming();
        resetTable(0);
        Raw raw;
        sqlite3_stmt* stmt = raw.prepare(("INSERT INTO IdxSIDBStore (" + columns + ") VALUES (" + marks + ")").c_str());
        IdxSIDBStore_t row;
        state.ResumeTiming();
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "store %d", i);
            sqlite3_bind_text(stmt, 1, row.SIDBStoreName, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, row.SIDBStoreAliasName, -1, SQLITE_TRANSIENT);
            for (int c = 3; c <= 38; ++c) sqlite3_bind_int64(stmt, c, 0);
            sqlite3_bind_int(stmt, 3, 2);
            if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("insert failed");
            row.SIDBStoreId = static_cast<int>(sqlite3_last_insert_rowid(raw.db));
            sqlite3_reset(stmt);
        }
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(stmt);
    }
}

void UpdateByKey_Library(benchmark::State& state) {
    resetTable(1000);
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    char where[4096];
    char set[4096];
    int i = 0;
    for (auto _ : state) {
        stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", 1 + (i % 1000));
        stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d", i++);
        if (stores.executeUpdateQuery(where, set, nullptr) != 0) state.SkipWithError("update failed");
    }
}

void UpdateByKey_Raw(benchmark::State& state) {
    resetTable(1000);
    Raw raw;
    sqlite3_stmt* stmt = raw.prepare("UPDATE IdxSIDBStore SET Status = ? WHERE SIDBStoreId = ?");
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, 1 + (i++ % 1000));
        if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("update failed");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

BENCHMARK(ReadByKey_Library);
BENCHMARK(ReadByKey_Raw);
BENCHMARK(List10000_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(List10000_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Insert10000_Library)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Insert10000_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UpdateByKey_Library);
BENCHMARK(UpdateByKey_Raw);

// Keeps every run's time per iteration, to print the library/raw ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void printRatios() const {
        std::printf("\nlibrary / raw SQLite:\n");
        for (const auto& [name, time] : times_) {
            const auto split = name.find("_Library");
            if (split == std::string::npos) continue;
            const auto raw = times_.find(name.substr(0, split) + "_Raw");
            if (raw != times_.end() && raw->second > 0)
                std::printf("  %-14s %5.2fx\n", name.substr(0, split).c_str(), time / raw->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    std::error_code ignored;
    std::filesystem::remove_all(databaseFile().parent_path(), ignored);
    return 0;
}
