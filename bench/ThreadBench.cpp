// Pairs with threads: readers by key on a connection each, the library's total throughput against
// raw SQLite's; and competing writers, each in transactions of its own, against one writer
// alone, counting the lock time-outs (1012) they meet, with raw SQLite's writers doing the same
// for reference. Each benchmark runs its threads once per
// iteration and reports the wall time of the whole batch; both sides of a pair do the same work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchDatabase.h"
#include "BenchThreads.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReaders = 8;
constexpr int kReadsPerThread = 20'000;
constexpr int kReadRows = 1000;
constexpr int kWriteTransactions = 100;  // in all, shared out among the writers
constexpr int kRowsPerTransaction = 100;
constexpr Batch kReads{"read failed", "reads_per_s", kReaders * kReadsPerThread};
constexpr Batch kWrites{"write failed", "rows_per_s", kWriteTransactions * kRowsPerTransaction};

// A raw connection for each thread of a batch, each with its one prepared statement.
class RawThreads {
public:
    explicit RawThreads(int threads) : connections_(threads), statements_(threads) {}
    ~RawThreads() {
        for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
    }
    RawThreads(const RawThreads&) = delete;
    RawThreads& operator=(const RawThreads&) = delete;

    // Opens thread `t`'s connection and prepares its statement; called on that thread.
    void open(int t, const std::function<sqlite3_stmt*(Raw&)>& prepare) {
        connections_[t] = std::make_unique<Raw>();
        statements_[t] = prepare(*connections_[t]);
    }
    sqlite3* db(int t) const { return connections_[t]->db; }
    sqlite3_stmt* statement(int t) const { return statements_[t]; }

private:
    std::vector<std::unique_ptr<Raw>> connections_;
    std::vector<sqlite3_stmt*> statements_;
};

// Opens the calling thread's connection (on its first read) before the time starts, so that a
// pair compares the work itself: four writers would otherwise open four connections to one.
void openConnection(int) {
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IdxSIDBStore_t row;
    stores.getInfo(1, row, nullptr);
}

void Readers8_Library(benchmark::State& state) {
    resetTable(kReadRows);
    for (auto _ : state) {
        std::atomic<int> failures{0};
        const double seconds = runTogether(
            kReaders,
            openConnection,
            [&](int t) {
                MMDebug logger;
                IDXSIDBStoreDB stores(logger);
                IdxSIDBStore_t row;
                for (int i = 0; i < kReadsPerThread; ++i)
                    if (stores.getInfo(1 + (i * 7 + t) % kReadRows, row, nullptr) != 0) ++failures;
            });
        report(state, kReads, failures, seconds);
    }
}

void Readers8_Raw(benchmark::State& state) {
    resetTable(kReadRows);
    const std::string sql = "SELECT " + std::string(kColumns) + " FROM IdxSIDBStore WHERE SIDBStoreId = ?";
    for (auto _ : state) {
        std::atomic<int> failures{0};
        RawThreads raw(kReaders);
        const double seconds = runTogether(
            kReaders,
            [&](int t) { raw.open(t, [&](Raw& connection) { return connection.prepare(sql); }); },
            [&](int t) {
                sqlite3_stmt* stmt = raw.statement(t);
                IdxSIDBStore_t row;
                for (int i = 0; i < kReadsPerThread; ++i) {
                    sqlite3_bind_int(stmt, 1, 1 + (i * 7 + t) % kReadRows);
                    if (sqlite3_step(stmt) != SQLITE_ROW) ++failures;
                    readRaw(stmt, row);
                    sqlite3_reset(stmt);
                    benchmark::DoNotOptimize(row);
                }
            });
        report(state, kReads, failures, seconds);
    }
}

// `writers` threads share out the transactions; each inserts its rows in transactions of its own.
void writeTogether(benchmark::State& state, int writers) {
    std::atomic<int> timeouts{0};       // 1012 answers
    std::atomic<int> earlyTimeouts{0};  // 1012 answers before the busy time-out had passed
    for (auto _ : state) {
        resetTable(0);
        const int busyTimeoutMs = mmdb::db::currentDatabase()->busyTimeoutMs;
        std::atomic<int> failures{0};
        const double seconds = runTogether(
            writers,
            openConnection,
            [&](int) {
                MMDebug logger;
                IDXSIDBStoreDB stores(logger);
                IdxSIDBStore_t row;
                for (int k = 0; k < kWriteTransactions / writers; ++k) {
                    DBtran tran(false);
                    const auto asked = Clock::now();
                    const int rc = tran.startTran();
                    if (rc == mmdb::db::kLockTimeout) {
                        ++timeouts;
                        if (Clock::now() - asked < std::chrono::milliseconds(busyTimeoutMs)) ++earlyTimeouts;
                        continue;
                    }
                    if (rc != 0) {
                        ++failures;
                        continue;
                    }
                    for (int i = 0; i < kRowsPerTransaction; ++i)
                        if (stores.addIdxSIDBStoreRow(row, &tran) != 0) ++failures;
                    if (tran.commitTran(false) != 0) ++failures;
                }
            });
        report(state, kWrites, failures, seconds);
    }
    state.counters["lock_timeouts"] = timeouts.load();
    state.counters["early_lock_timeouts"] = earlyTimeouts.load();
}

// The same with raw SQLite as a user would write it: a connection per thread, its busy handler
// waiting for the write lock.
void writeTogetherRaw(benchmark::State& state, int writers) {
    for (auto _ : state) {
        resetTable(0);
        std::atomic<int> failures{0};
        RawThreads raw(writers);
        const double seconds = runTogether(
            writers,
            [&](int t) { raw.open(t, prepareRawInsert); },
            [&](int t) {
                sqlite3* db = raw.db(t);
                IdxSIDBStore_t row;
                for (int k = 0; k < kWriteTransactions / writers; ++k) {
                    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                        ++failures;
                        continue;
                    }
                    for (int i = 0; i < kRowsPerTransaction; ++i)
                        if (!insertRaw(raw.statement(t), row)) ++failures;
                    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) ++failures;
                }
            });
        report(state, kWrites, failures, seconds);
    }
}

void Writers4_Library(benchmark::State& state) { writeTogether(state, 4); }
void Writers1_Library(benchmark::State& state) { writeTogether(state, 1); }
void Writers4_Raw(benchmark::State& state) { writeTogetherRaw(state, 4); }
void Writers1_Raw(benchmark::State& state) { writeTogetherRaw(state, 1); }

}  // namespace

BENCHMARK(Readers8_Library)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Readers8_Raw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Writers4_Library)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Writers1_Library)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Writers4_Raw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Writers1_Raw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace bench
