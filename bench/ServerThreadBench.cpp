// Pairs with threads on the server: eight readers by key, each on a connection of its own, the
// library's total throughput against raw ODBC's (statements prepared once); and four writers,
// each updating rows of its own in transactions of its own, against one writer alone, counting
// the lock time-outs (1012) they meet, with raw ODBC's writers doing the same for reference.
// Each benchmark runs its threads once per iteration and reports the wall time of the batch.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "BenchThreads.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Log/MMDebug.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReaders = 8;
constexpr int kReadsPerThread = 5'000;
constexpr int kReadRows = 1000;
constexpr int kTableRows = 10'000;
// Transactions of 50 updates: the driver runs each statement of a transaction in a savepoint of
// its own, and past 64 of them in one transaction the server's snapshots of every session must
// look the transaction's savepoints up (its cache of them overflows), which slows the other
// writers down as much as the transaction's own (at 100 per transaction, raw ODBC's 4 writers
// reached about 2.0x one writer's throughput on the README's machine instead of 2.5x).
constexpr int kWriteTransactions = 200;  // in all, shared out among the writers
constexpr int kRowsPerTransaction = 50;
constexpr Batch kReads{"read failed", "reads_per_s", kReaders * kReadsPerThread};
constexpr Batch kWrites{"write failed", "rows_per_s", kWriteTransactions * kRowsPerTransaction};

// The key of the i-th row writer `t` of `writers` updates: each writer has a block of rows of its
// own (rows of different writers share no page, so their updates do not wait on each other's).
int writerKey(int t, int writers, int i) {
    const int rows = kTableRows / writers;
    return 1 + t * rows + i % rows;
}

// Opens the calling thread's connection (on its first read) before the time starts.
void openConnection(int) {
    MMDebug logger;
    IDXSIDBStoreDB stores(logger);
    IdxSIDBStore_t row;
    stores.getInfo(1, row, nullptr);
}

void ServerReaders8_Library(benchmark::State& state) {
    resetServerTable(kReadRows);
    for (auto _ : state) {
        std::atomic<int> failures{0};
        const double seconds = runTogether(kReaders, openConnection, [&](int t) {
            MMDebug logger;
            IDXSIDBStoreDB stores(logger);
            IdxSIDBStore_t row;
            for (int i = 0; i < kReadsPerThread; ++i)
                if (stores.getInfo(1 + (i * 7 + t) % kReadRows, row, nullptr) != 0) ++failures;
        });
        report(state, kReads, failures, seconds);
    }
}

// A raw connection per thread with its one statement, its parameter and columns bound.
struct RawReader {
    RawOdbc connection;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    int key = 1;
    IdxSIDBStore_t row;
    SQLLEN indicators[kRawColumns];
};

void ServerReaders8_Raw(benchmark::State& state) {
    resetServerTable(kReadRows);
    const std::string sql = "SELECT " + std::string(kColumns) + " FROM IdxSIDBStore WHERE SIDBStoreId = ?";
    for (auto _ : state) {
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<RawReader>> readers(kReaders);
        const double seconds = runTogether(
            kReaders,
            [&](int t) {
                auto reader = std::make_unique<RawReader>();
                reader->stmt = reader->connection.prepare(sql);
                bindRawRow(reader->stmt, reader->row, reader->indicators);
                SQLBindParameter(reader->stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &reader->key, 0,
                                 nullptr);
                readers[t] = std::move(reader);
            },
            [&](int t) {
                RawReader& reader = *readers[t];
                for (int i = 0; i < kReadsPerThread; ++i) {
                    reader.key = 1 + (i * 7 + t) % kReadRows;
                    const bool read = SQL_SUCCEEDED(SQLExecute(reader.stmt)) && SQL_SUCCEEDED(SQLFetch(reader.stmt));
                    SQLFreeStmt(reader.stmt, SQL_CLOSE);
                    if (!read) ++failures;
                    benchmark::DoNotOptimize(reader.row);
                }
            });
        report(state, kReads, failures, seconds);
    }
}

// `writers` threads share out the transactions; each updates rows of its own in transactions of
// its own. A 1012 is counted (and early when it came before the lock time-out had passed).
void writeTogether(benchmark::State& state, int writers) {
    std::atomic<int> timeouts{0};
    std::atomic<int> earlyTimeouts{0};
    const int busyTimeoutMs = mmdb::db::ServerDatabase{}.busyTimeoutMs;
    for (auto _ : state) {
        resetServerTable(kTableRows);
        std::atomic<int> failures{0};
        const double seconds = runTogether(writers, openConnection, [&](int t) {
            MMDebug logger;
            IDXSIDBStoreDB stores(logger);
            char where[64];
            char set[64];
            int written = 0;
            for (int k = 0; k < kWriteTransactions / writers; ++k) {
                DBtran tran(false);
                const auto asked = Clock::now();
                int rc = tran.startTran();
                for (int i = 0; i < kRowsPerTransaction && rc == 0; ++i, ++written) {
                    stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d",
                                             writerKey(t, writers, written));
                    stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d", k);
                    if (stores.executeUpdateQuery(where, set, &tran) != 0) rc = stores.getDBError();
                }
                if (rc == 0) rc = tran.commitTran(false);
                else tran.rollbackTran();
                if (rc == mmdb::db::kLockTimeout) {
                    ++timeouts;
                    if (Clock::now() - asked < std::chrono::milliseconds(busyTimeoutMs)) ++earlyTimeouts;
                } else if (rc != 0) {
                    ++failures;
                }
            }
        });
        report(state, kWrites, failures, seconds);
    }
    state.counters["lock_timeouts"] = timeouts.load();
    state.counters["early_lock_timeouts"] = earlyTimeouts.load();
}

// The same with raw ODBC: a connection per thread, autocommit off, the update prepared once.
struct RawWriter {
    RawOdbc connection;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    int status = 0;
    int key = 1;
};

void writeTogetherRaw(benchmark::State& state, int writers) {
    for (auto _ : state) {
        resetServerTable(kTableRows);
        std::atomic<int> failures{0};
        std::vector<std::unique_ptr<RawWriter>> raw(writers);
        const double seconds = runTogether(
            writers,
            [&](int t) {
                auto writer = std::make_unique<RawWriter>();
                writer->stmt = writer->connection.prepare("UPDATE IdxSIDBStore SET Status = ? WHERE SIDBStoreId = ?");
                SQLBindParameter(writer->stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &writer->status, 0,
                                 nullptr);
                SQLBindParameter(writer->stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &writer->key, 0,
                                 nullptr);
                writer->connection.setAutocommit(false);
                raw[t] = std::move(writer);
            },
            [&](int t) {
                RawWriter& writer = *raw[t];
                int written = 0;
                for (int k = 0; k < kWriteTransactions / writers; ++k) {
                    writer.status = k;
                    for (int i = 0; i < kRowsPerTransaction; ++i) {
                        writer.key = writerKey(t, writers, written++);
                        if (!SQL_SUCCEEDED(SQLExecute(writer.stmt))) ++failures;
                    }
                    if (!writer.connection.commit()) ++failures;
                }
            });
        report(state, kWrites, failures, seconds);
    }
}

void ServerWriters4_Library(benchmark::State& state) { writeTogether(state, 4); }
void ServerWriters1_Library(benchmark::State& state) { writeTogether(state, 1); }
void ServerWriters4_Raw(benchmark::State& state) { writeTogetherRaw(state, 4); }
void ServerWriters1_Raw(benchmark::State& state) { writeTogetherRaw(state, 1); }

}  // namespace

BENCHMARK(ServerReaders8_Library)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerReaders8_Raw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerWriters4_Library)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerWriters1_Library)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerWriters4_Raw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerWriters1_Raw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace bench
