// The scale table: each operation of ScaleOperations.h timed on a small site and on a large one
// (ScaleSite.h; the small one a hundredth of the large), on the embedded database and on the
// server, and the large site's time over the small one's against the goal of 3x. Each time is
// the fastest of --runs calls (each on another subject; fewer once an operation has taken 5 s,
// at least 3), wall time.
//
//   mmdb-scale [--scale 1] [--runs 10] [--backend both|embedded|server]
//
// --scale (or MMDB_SCALE) sizes the large site against the full one of 100,000 media,
// 1,000,000 volumes and 10,000,000 chunks: 0.01 makes a run of a minute. The server is the one
// MMDB_BENCH_POSTGRESQL_ENV names or one started for the run (BenchServer.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "OptionValue.h"
#include "Platform/DB/Database.h"
#include "Platform/Log/LogSink.h"
#include "ScaleDatabase.h"
#include "ScaleOperations.h"
#include "ScaleSite.h"

namespace {

using namespace bench::scale;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr long kFullMedia = 100'000;
// State-history rows of each mount path and each drive: a large site's are ten times as many as
// a small one's, since a newest-state read must not grow with the history.
constexpr long kSmallHistory = 100;
constexpr long kLargeHistory = 1'000;
constexpr double kGoal = 3.0;
constexpr double kOperationBudgetSeconds = 5.0;
constexpr int kLeastRuns = 3;

struct Options {
    double scale = 1.0;
    int runs = 10;
    std::vector<Backend> backends{Backend::Embedded, Backend::Server};
};

// One operation's best time on one site, in seconds; NaN when an answer was wrong.
using SiteTimes = std::vector<double>;

const char* backendName(Backend backend) { return backend == Backend::Embedded ? "embedded" : "server"; }

std::string count(long value) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string duration(double seconds) {
    char text[32];
    if (std::isnan(seconds)) return "WRONG";
    if (seconds < 1e-3) std::snprintf(text, sizeof text, "%.0f us", seconds * 1e6);
    else if (seconds < 1.0) std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string megabytes(long long bytes) {
    if (bytes < 0) return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

void printSite(const char* label, const SiteSize& s) {
    std::printf("%s site: %s media, %s sides, %s volumes, %s chunks, %s deleted files, %s mount paths and %s drives "
                "with %s state-history rows each (%s + %s), %s jobs, %s reservations and holders, %s stores with %s "
                "partitions, %s snapshots, %s hosts, %s alerts (%s rows)\n",
                label, count(s.media).c_str(), count(s.sides).c_str(), count(s.volumes).c_str(),
                count(s.chunks).c_str(), count(s.deletedFiles).c_str(), count(s.mountPaths).c_str(),
                count(s.drives).c_str(), count(s.stateHistoryDepth).c_str(), count(s.mountPathStates).c_str(),
                count(s.driveStates).c_str(),
                count(s.jobs).c_str(), count(s.reservations).c_str(), count(s.stores).c_str(),
                count(s.stores * kPartitionsPerStore).c_str(), count(s.snapshots).c_str(), count(s.hosts).c_str(),
                count(s.alerts).c_str(), count(s.totalRows()).c_str());
}

void printFill(const FillReport& r) {
    std::printf("  fill: %.1f s in one transaction (", r.fillSeconds);
    for (const auto& [table, seconds] : r.tableSeconds)
        std::printf("%s%s %.1f s", &table == &r.tableSeconds.front().first ? "" : ", ", table.c_str(), seconds);
    std::printf("), then %.1f s to settle\n", r.settleSeconds);
    std::printf("  space: database %s, indexes %s, of which not unique (secondary) %s\n",
                megabytes(r.databaseBytes).c_str(), megabytes(r.indexBytes).c_str(),
                megabytes(r.secondaryIndexBytes).c_str());
    std::fflush(stdout);
}

SiteTimes timeOperations(const ScaleOperations& operations, const SiteSize& site, int runs) {
    SiteTimes times;
    for (const ScaleOperation& op : operations.list()) {
        double best = std::numeric_limits<double>::infinity();
        bool right = true;
        const auto opStart = Clock::now();
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            right = op.call(site, run) && right;
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
            if (run + 1 >= kLeastRuns &&
                std::chrono::duration<double>(Clock::now() - opStart).count() > kOperationBudgetSeconds)
                break;
        }
        times.push_back(right ? best : std::nan(""));
        std::printf("  %-50s %12s\n", op.name, duration(times.back()).c_str());
        std::fflush(stdout);
    }
    return times;
}

// Both sites on one back end: the small one's times, then the large one's.
std::pair<SiteTimes, SiteTimes> runBackend(Backend backend, const SiteSize& small, const SiteSize& large,
                                           const ScaleOperations& operations, int runs, const fs::path& dir) {
    std::pair<SiteTimes, SiteTimes> times;
    for (const bool isLarge : {false, true}) {
        const SiteSize& site = isLarge ? large : small;
        const char* label = isLarge ? "large" : "small";
        std::printf("\n%s database, %s site\n", backendName(backend), label);
        std::fflush(stdout);
        const fs::path file = dir / (std::string(label) + ".db");
        const FillReport report =
            backend == Backend::Embedded ? makeEmbeddedSite(site, file) : makeServerSite(site);
        printFill(report);
        (isLarge ? times.second : times.first) = timeOperations(operations, site, runs);
        if (backend == Backend::Embedded) {
            // The next site opens a file of its own; this one's space is given back now.
            mmdb::db::closeDatabase();
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(dir, ignored))
                if (entry.path().filename().string().starts_with(label)) fs::remove(entry.path(), ignored);
        }
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const char* scale = std::getenv("MMDB_SCALE"); scale != nullptr && *scale != '\0')
        options.scale = std::atof(scale);
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (optionValue(i, argc, argv, "--scale", text)) options.scale = std::atof(text.c_str());
        else if (optionValue(i, argc, argv, "--runs", text)) options.runs = std::max(1, std::atoi(text.c_str()));
        else if (optionValue(i, argc, argv, "--backend", text) && (text == "both" || text == "embedded" || text == "server"))
            options.backends = text == "both"       ? options.backends
                               : text == "server" ? std::vector{Backend::Server}
                                                  : std::vector{Backend::Embedded};
        else {
            std::fprintf(stderr, "usage: %s [--scale 1] [--runs 10] [--backend both|embedded|server]\n", argv[0]);
            return 2;
        }
    }
    if (!(options.scale > 0)) {
        std::fprintf(stderr, "mmdb-scale: the scale must be above 0\n");
        return 2;
    }
    const SiteSize large = SiteSize::forMedia(std::lround(kFullMedia * options.scale), kLargeHistory);
    const SiteSize small = SiteSize::forMedia(large.media / 100, kSmallHistory);

    char pattern[] = "/tmp/mmdb-scale-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 2;
    const fs::path dir = pattern;
    // The data-access classes' log lines go to a file, as a service's would.
    mmdb::log::setLogFile((dir / "scale.log").string());

    std::printf("scale table: the large site at %g of the full one, best of %d runs per operation\n", options.scale,
                options.runs);
    printSite("small", small);
    printSite("large", large);
    ScaleOperations operations;
    std::vector<std::pair<SiteTimes, SiteTimes>> results;
    for (const Backend backend : options.backends)
        results.push_back(runBackend(backend, small, large, operations, options.runs, dir));
    bench::stopBenchServer();

    std::printf("\n| operation |");
    for (const Backend backend : options.backends)
        std::printf(" %s small | %s large | ratio |", backendName(backend), backendName(backend));
    std::printf(" goal %gx met? |\n|---|", kGoal);
    for (std::size_t b = 0; b < options.backends.size(); ++b) std::printf("---|---|---|");
    std::printf("---|\n");
    bool allRight = true;
    for (std::size_t op = 0; op < operations.list().size(); ++op) {
        std::printf("| %s |", operations.list()[op].name);
        bool met = true;
        for (const auto& [smallTimes, largeTimes] : results) {
            const double ratio = largeTimes[op] / smallTimes[op];
            met = met && ratio <= kGoal;  // false for a wrong answer (NaN)
            allRight = allRight && !std::isnan(ratio);
            std::printf(" %s | %s | %.1fx |", duration(smallTimes[op]).c_str(), duration(largeTimes[op]).c_str(), ratio);
        }
        std::printf(" %s |\n", met ? "yes" : "no");
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return allRight ? 0 : 1;
}
