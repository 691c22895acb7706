// Runs every pair and prints each pair's ratio against its goal, in two tables: the embedded
// database against raw SQLite, and the server against raw ODBC through the same driver (each
// raw side's own writers beside the library's, for reference). The server is the one
// MMDB_BENCH_POSTGRESQL_ENV names, or one started for the run (BenchServer.h). By default each benchmark runs
// thirty times (a tenth of a second each, for those that choose their own number of iterations)
// in a random interleaving, so a load change on a shared machine falls on both sides of a pair
// alike, and each side counts with its fastest run (other work on the machine only ever adds
// time); benchmark flags given on the command line win. Single-thread pairs compare
// the CPU time of the thread that does the work (the wall time is printed beside it: on a busy
// machine it also holds the time spent waiting for a core); the pairs with threads, and every
// pair on the server, compare wall time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "BenchThreads.h"
#include "FutexCount.h"

namespace {

struct Pair {
    const char* label;
    const char* library;
    const char* baseline;
    bool throughput;  // goal on baseline time / library time (at least), else library / baseline (at most)
    double goal;      // 0: printed for reference, no goal
};

struct Times {
    double wall = 0;
    double cpu = 0;
};

constexpr Pair kPairs[] = {
    {"one-row read by key", "ReadByKey_Library", "ReadByKey_Raw", false, 1.25},
    {"one-row read, formatted text", "ReadByName_Library", "ReadByName_Raw", false, 1.25},
    {"procedure, one row", "Procedure_Library", "Procedure_Raw", false, 1.25},
    {"list of 10,000 rows", "List10000_Library", "List10000_Raw", false, 1.25},
    {"10,000 inserts, one tran", "Insert10000_Library", "Insert10000_Raw", false, 1.25},
    {"update by key", "UpdateByKey_Library", "UpdateByKey_Raw", false, 1.25},
    {"8 readers (throughput)", "Readers8_Library", "Readers8_Raw", true, 0.8},
    {"4 writers vs 1 (throughput)", "Writers4_Library", "Writers1_Library", true, 0.8},
    {"raw SQLite: 4 writers vs 1", "Writers4_Raw", "Writers1_Raw", true, 0},
};

// Where the eight readers' pair is in both tables.
constexpr std::size_t kReadersPair = 6;

// The server's pairs: every one compares wall time, since the server's work and the round trips
// to it are no part of the calling thread's CPU time.
constexpr Pair kServerPairs[] = {
    {"one-row read by key", "ServerReadByKey_Library", "ServerReadByKey_Raw", false, 1.25},
    {"one-row read, formatted text", "ServerReadByName_Library", "ServerReadByName_Raw", false, 1.25},
    {"procedure, one row", "ServerProcedure_Library", "ServerProcedure_Raw", false, 1.25},
    {"list of 10,000 rows", "ServerList10000_Library", "ServerList10000_Raw", false, 1.25},
    {"10,000 inserts, one tran", "ServerInsert10000_Library", "ServerInsert10000_Raw", false, 1.25},
    {"update by key", "ServerUpdateByKey_Library", "ServerUpdateByKey_Raw", false, 1.25},
    {"8 readers (throughput)", "ServerReaders8_Library", "ServerReaders8_Raw", true, 0.8},
    {"4 writers vs 1 (throughput)", "ServerWriters4_Library", "ServerWriters1_Library", true, 2.5},
    {"raw ODBC: 4 writers vs 1", "ServerWriters4_Raw", "ServerWriters1_Raw", true, 0},
};

static_assert(std::string_view(kPairs[kReadersPair].library) == "Readers8_Library" &&
              std::string_view(kServerPairs[kReadersPair].library) == "ServerReaders8_Library");

// Keeps each benchmark's fastest time per iteration (wall and CPU) and the sum of its counters.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            auto [found, first] = times_.try_emplace(name, times);
            if (!first && times.wall < found->second.wall) found->second.wall = times.wall;
            if (!first && times.cpu < found->second.cpu) found->second.cpu = times.cpu;
            for (const auto& [counter, value] : run.counters) totals_[name + "/" + counter] += value.value;
        }
    }

    // Prints a table of pairs; `wallOnly`: single-thread pairs compare wall time too. Answers
    // whether any of its benchmarks ran. `readers` names the pair whose futex calls per
    // statement close the table.
    template <std::size_t N>
    bool printRatios(const char* heading, const Pair (&pairs)[N], bool wallOnly, const char* writers,
                     const Pair& readers) const {
        bool any = false;
        for (const Pair& pair : pairs) any = any || times_.contains(pair.library) || times_.contains(pair.baseline);
        if (!any) return false;
        std::printf("\n%s\n%-30s %8s %8s %8s\n", heading, "pair", "ratio", "goal", "wall");
        for (const Pair& pair : pairs) {
            const auto library = times_.find(pair.library);
            const auto baseline = times_.find(pair.baseline);
            if (library == times_.end() || baseline == times_.end()) continue;
            const Times& l = library->second;
            const Times& b = baseline->second;
            if (l.wall <= 0 || b.wall <= 0 || l.cpu <= 0 || b.cpu <= 0) continue;
            const double wall = pair.throughput ? b.wall / l.wall : l.wall / b.wall;
            const double ratio = pair.throughput || wallOnly ? wall : l.cpu / b.cpu;
            if (pair.goal == 0) {
                std::printf("%-30s %7.2fx %8s %7.2fx reference\n", pair.label, ratio, "", wall);
                continue;
            }
            const bool met = pair.throughput ? ratio >= pair.goal : ratio <= pair.goal;
            std::printf("%-30s %7.2fx %s%5.2fx %7.2fx %s\n", pair.label, ratio, pair.throughput ? ">=" : "<=", pair.goal,
                        wall, met ? "met" : "NOT MET");
        }
        const std::string name = writers;
        std::printf("4 writers, all runs: %.0f answers 1012, %.0f of them before the %s time-out had passed\n",
                    total(name + "/lock_timeouts"), total(name + "/early_lock_timeouts"),
                    wallOnly ? "lock" : "busy");
        if (times_.contains(readers.library) && !bench::runningForParent()) printFutexLine(readers);
        return true;
    }

    // Each side of the pair run again alone under strace: its futex calls per statement.
    static void printFutexLine(const Pair& pair) {
        const std::optional<double> library = bench::futexCallsPerStatement(pair.library);
        const std::optional<double> raw = bench::futexCallsPerStatement(pair.baseline);
        if (!library || !raw) {
            std::printf("%s, futex calls per statement: not counted (strace missing or the run failed)\n", pair.label);
            return;
        }
        std::printf("%s, futex calls per statement: library %.4f, raw %.4f\n", pair.label, *library, *raw);
    }

    void printTables() const {
        printRatios("Embedded database: library / raw SQLite (statements prepared once), CPU time of the thread",
                    kPairs, false, "Writers4_Library", kPairs[kReadersPair]);
        printRatios("Server (PostgreSQL through ODBC): library / raw ODBC through the same driver (statements "
                    "prepared once, parameters and columns bound once), wall time",
                    kServerPairs, true, "ServerWriters4_Library", kServerPairs[kReadersPair]);
    }

private:
    double total(const std::string& name) const {
        const auto found = totals_.find(name);
        return found == totals_.end() ? 0.0 : found->second;
    }

    std::map<std::string, Times> times_;
    std::map<std::string, double> totals_;  // "benchmark/counter": summed over every run
};

bool given(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=30";
    std::string minTime = "--benchmark_min_time=0.1";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!given(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions.data());
    if (!given(argc, argv, "--benchmark_min_time")) args.push_back(minTime.data());
    if (!given(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTables();
    bench::reportStatementsToParent(bench::itemsReported());
    bench::stopBenchServer();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(bench::databaseFile()).parent_path(), ignored);
    return 0;
}
