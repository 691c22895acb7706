// The mixed load: processes x threads of the data-access classes' daily work on one database for a
// fixed time, on the embedded database and on the server (BenchServer.h), each started afresh.
// Every thread, in a random mix: reads a volume by key, writes one column of a volume by key,
// takes a reservation in a transaction of its own and releases it, draws a holder number, chooses
// a media group's current volume and writes a host's state history. The reads, the one-row
// writes and the draws are timed, each from its first try to its answer (retries included), so
// that a draw's tail shows beside a one-row write's in the same load; a thread connects before
// its first timed call. An answer of 1012 or 1025 is retried (and counted); any answer other
// than 0 and 100 fails the run, and so does a holder number handed out twice (the numbers drawn
// and the reservations' own are all collected).
//
//   mmdb-load [--seconds 20] [--processes 4] [--threads 4] [--backend both|embedded|server]
//
// The parent makes the schema and the rows, then starts the processes (this program again, with
// --worker), which report through files in the run's directory.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "OptionValue.h"
#include "Db/Embedded/Schema.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "MediaManager/DBInterface/MMRevevEzuzeStateHistoryDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/ServerDatabase.h"
#include "Platform/Log/LogSink.h"
#include "Platform/Log/MMDebug.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kMediaGroups = 50;
constexpr int kVolumesPerGroup = 20;
constexpr int kMostRetries = 50;

struct Options {
    double seconds = 20;
    int processes = 4;
    int threads = 4;
    std::vector<std::string> backends{"embedded", "server"};
};

// The operations whose times are kept, and the names of their reports.
enum Timed { kRead, kWrite, kDraw, kTimedKinds };
constexpr std::array<const char*, kTimedKinds> kTimedNames = {"read by key", "write by key", "draw"};
constexpr std::array<const char*, kTimedKinds> kTimedFiles = {"reads", "writes", "draws"};

// What one thread, then one process, then the run did.
struct Tally {
    std::map<std::string, long> operations;  // by kind
    long retried1012 = 0;
    long retried1025 = 0;
    long answers100 = 0;
    std::vector<std::string> otherAnswers;  // "operation: code text", the first few
    long otherCount = 0;
    std::array<std::vector<std::uint32_t>, kTimedKinds> micros;  // each answered call of a timed kind
    std::vector<int> numbers;                                   // holder numbers handed out

    void add(Tally&& other) {
        for (const auto& [kind, count] : other.operations) operations[kind] += count;
        retried1012 += other.retried1012;
        retried1025 += other.retried1025;
        answers100 += other.answers100;
        otherCount += other.otherCount;
        for (std::string& text : other.otherAnswers)
            if (otherAnswers.size() < 20) otherAnswers.push_back(std::move(text));
        for (int kind = 0; kind < kTimedKinds; ++kind)
            micros[kind].insert(micros[kind].end(), other.micros[kind].begin(), other.micros[kind].end());
        numbers.insert(numbers.end(), other.numbers.begin(), other.numbers.end());
    }
    long total() const {
        long sum = 0;
        for (const auto& [kind, count] : operations) sum += count;
        return sum;
    }
};

// The table layer's answer of a data-access call: 0, or its database code (the status code,
// above 100000, when the failure was none of the database's).
int answerOf(int status, const MMBaseDB& access) {
    if (status == 0) return 0;
    if (access.getDBError() != 0) return access.getDBError();
    return 100000 + access.getErrorCode();
}

// One thread's work on the database the process opened.
class Worker {
public:
    Worker(int process, int thread, unsigned seed) : process_(process), thread_(thread), random_(seed) {}

    void run(Clock::time_point until) {
        warmUp();
        while (Clock::now() < until) {
            const int pick = static_cast<int>(random_() % 100);
            if (pick < 35) readByKey();
            else if (pick < 45) writeByKey();
            else if (pick < 60) reserveAndRelease();
            else if (pick < 75) drawNumber();
            else if (pick < 90) chooseVolume();
            else writeStateHistory();
        }
    }

    Tally tally;

private:
    // Runs `call` (answering the table layer's answer) again while it answers 1012 or 1025;
    // records its final answer, and for a timed kind the time to it when that was 0. True when
    // that was 0.
    template <class Call>
    bool attempt(const char* kind, Call&& call, const MMBaseDB& access, Timed timed = kTimedKinds) {
        int answer = 0;
        const auto start = Clock::now();
        for (int round = 0; round <= kMostRetries; ++round) {
            answer = call();
            if (answer == mmdb::db::kLockTimeout) ++tally.retried1012;
            else if (answer == mmdb::db::kDeadlock) ++tally.retried1025;
            else break;
        }
        ++tally.operations[kind];
        if (answer == 0 && timed != kTimedKinds) {
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            tally.micros[timed].push_back(static_cast<std::uint32_t>(std::min<long long>(took, UINT32_MAX)));
        }
        if (answer == 0) return true;
        if (answer == mmdb::db::kNoData) {
            ++tally.answers100;
            return false;
        }
        ++tally.otherCount;
        if (tally.otherAnswers.size() < 20)
            tally.otherAnswers.push_back(std::string(kind) + ": " + std::to_string(answer) + " " +
                                         access.getLastErrorText());
        return false;
    }

    // Opens the thread's connections (the main one and the counters' one) outside the times and
    // counts: a thread's first statement also connects, which under 128 threads would fill the
    // tails. Its number is kept with the others for the check.
    void warmUp() {
        MMVolume_t row;
        int value = 0;
        if (volumes_.getInfo(someVolume(), row, nullptr) == 0 && misc_.getNextRCIDCounter(value) == 0)
            tally.numbers.push_back(value);
    }

    int someVolume() {
        return 1 + static_cast<int>(random_() % (kMediaGroups * kVolumesPerGroup));
    }

    void readByKey() {
        MMVolume_t row;
        const int id = someVolume();
        attempt("read by key", [&] { return answerOf(volumes_.getInfo(id, row, nullptr), volumes_); }, volumes_, kRead);
    }

    // One column of one row, given no transaction: a write that commits on its own, as a draw does.
    void writeByKey() {
        const int id = someVolume();
        const int blockSizeKB = 64 + static_cast<int>(random_() % 64);
        attempt("write by key", [&] {
            return answerOf(volumes_.setVolumeBlockSize(id, blockSizeKB, nullptr), volumes_);
        }, volumes_, kWrite);
    }

    void reserveAndRelease() {
        const long long job = (static_cast<long long>(process_) * 100 + thread_) * 10'000'000LL + ++jobs_;
        MMResourceToJob_t holder;
        int rcid = 0;
        const bool taken = attempt("reservation taken", [&] {
            MMResource_t reservation;
            reservation.ReservationType = RESERVATION_TYPE_WRITE;
            holder = MMResourceToJob_t();
            const MMJobHalves halves(job);
            holder.JobId_h = halves.high;
            holder.JobId_l = halves.low;
            holder.Priority = 5;
            holder.PreEmptable = 1;
            holder.ReserveBitMask = RSV_BIT_DRIVE;
            holder.ReservationType = RESERVATION_TYPE_WRITE;
            bool copyManager = false;
            int reservationId = 0;
            DBtran tran(false);
            if (const int rc = tran.startTran(); rc != 0) return rc;
            const int answer = answerOf(
                holders_.reserveForJob(reservation, holder, false, copyManager, reservationId, rcid, &tran), holders_);
            if (answer != 0) {
                tran.rollbackTran();
                return answer;
            }
            return tran.commitTran(false);
        }, holders_);
        if (!taken) return;
        tally.numbers.push_back(rcid);
        attempt("reservation released", [&] {
            return answerOf(holders_.releaseByRCID(rcid, job, false, RSV_BIT_DRIVE, false, nullptr), holders_);
        }, holders_);
    }

    void drawNumber() {
        int value = 0;
        if (attempt("holder number drawn", [&] { return answerOf(misc_.getNextRCIDCounter(value), misc_); }, misc_,
                    kDraw))
            tally.numbers.push_back(value);
    }

    void chooseVolume() {
        MMVolume_t volume;
        const int group = 1 + static_cast<int>(random_() % kMediaGroups);
        attempt("volume chosen", [&] {
            return answerOf(volumes_.getCurrentVolumeByMediaGroupId(group, volume, 0, false, false, nullptr, 0), volumes_);
        }, volumes_);
    }

    void writeStateHistory() {
        MMMAStateHistory_t row;
        history_.setValues(row, 1000 + process_ * 100 + thread_, state_ ^= 1, HOST_OFFLINE_REASON_NONE);
        attempt("state history written", [&] { return answerOf(history_.updateState(row), history_); }, history_);
    }

    int process_;
    int thread_;
    std::mt19937 random_;
    long long jobs_ = 0;
    int state_ = 0;
    MMDebug logger_;
    MMVolumeDB volumes_{logger_};
    MMResourceToJobDB holders_{logger_};
    MMMiscDB misc_{logger_};
    MMRevevEzuzeStateHistoryDB history_{logger_};
};

// ---- Reports between the processes ------------------------------------------------------------

template <class T>
void writeList(const fs::path& file, const std::vector<T>& values) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

template <class T>
std::vector<T> readList(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

void writeTally(const fs::path& dir, int process, const Tally& tally) {
    const std::string stem = "process" + std::to_string(process);
    {
        std::ofstream out(dir / (stem + ".txt"));
        for (const auto& [kind, count] : tally.operations) out << "op " << count << ' ' << kind << '\n';
        out << "retried1012 " << tally.retried1012 << "\nretried1025 " << tally.retried1025 << "\nanswers100 "
            << tally.answers100 << "\nother " << tally.otherCount << '\n';
        for (const std::string& text : tally.otherAnswers) out << "answer " << text << '\n';
    }
    for (int kind = 0; kind < kTimedKinds; ++kind)
        writeList(dir / (stem + "." + kTimedFiles[kind]), tally.micros[kind]);
    writeList(dir / (stem + ".numbers"), tally.numbers);
}

Tally readTally(const fs::path& dir, int process) {
    const std::string stem = "process" + std::to_string(process);
    Tally tally;
    std::ifstream in(dir / (stem + ".txt"));
    for (std::string word; in >> word;) {
        if (word == "op") {
            long count = 0;
            std::string kind;
            in >> count;
            std::getline(in >> std::ws, kind);
            tally.operations[kind] += count;
        } else if (word == "answer") {
            std::string text;
            std::getline(in >> std::ws, text);
            tally.otherAnswers.push_back(text);
        } else {
            long value = 0;
            in >> value;
            if (word == "retried1012") tally.retried1012 = value;
            else if (word == "retried1025") tally.retried1025 = value;
            else if (word == "answers100") tally.answers100 = value;
            else if (word == "other") tally.otherCount = value;
        }
    }
    for (int kind = 0; kind < kTimedKinds; ++kind)
        tally.micros[kind] = readList<std::uint32_t>(dir / (stem + "." + kTimedFiles[kind]));
    tally.numbers = readList<int>(dir / (stem + ".numbers"));
    return tally;
}

// ---- The database of a run --------------------------------------------------------------------

// Opens the run's database in this process: the server's (its connection string and password
// file) or the embedded file.
void openRunDatabase(const std::string& backend, const std::string& where, const std::string& passwordFile) {
    if (backend == "server") {
        mmdb::db::openServerDatabase({where, passwordFile, 5000});
        return;
    }
    mmdb::db::DatabaseFiles files;
    files.main = where;
    mmdb::db::openDatabase(files);
}

// The schema and the rows the work reads: media groups with volumes, each group's lowest one active.
bool makeRunDatabase() {
    if (const int rc = mmdb::embedded::createSchema(); rc != 0) {
        std::fprintf(stderr, "mmdb-load: the schema call answered %d\n", rc);
        return false;
    }
    int id = 0;
    for (int group = 1; group <= kMediaGroups; ++group)
        for (int v = 0; v < kVolumesPerGroup; ++v) {
            ++id;
            const std::string sql = "INSERT INTO MMVolume (VolumeId, MediaGroupId, VolumeFlags, VolumeName) VALUES (" +
                                    std::to_string(id) + ", " + std::to_string(group) + ", " + (v < 2 ? "1" : "3") +
                                    ", 'load_" + std::to_string(group) + "_V" + std::to_string(v) + "')";
            if (const int rc = mmdb::db::executeSql(sql); rc != 0) {
                std::fprintf(stderr, "mmdb-load: seeding the volumes answered %d\n", rc);
                return false;
            }
        }
    return true;
}

int runWorker(int process, int threads, double seconds, const std::string& backend, const std::string& where,
              const std::string& passwordFile, const fs::path& dir) {
    // The data-access classes' log lines go to a file of the process's, as a service's would.
    mmdb::log::setLogFile((dir / ("process" + std::to_string(process) + ".log")).string());
    openRunDatabase(backend, where, passwordFile);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t)
        workers.push_back(std::make_unique<Worker>(process, t, static_cast<unsigned>(process * 7919 + t * 104729 + 1)));
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> pool;
    for (auto& worker : workers) pool.emplace_back([&worker, until] { worker->run(until); });
    for (std::thread& thread : pool) thread.join();
    Tally tally;
    for (auto& worker : workers) tally.add(std::move(worker->tally));
    writeTally(dir, process, tally);
    return 0;
}

// What the side-by-side summary shows of a run.
struct Figures {
    std::string backend;
    double seconds = 0;
    double perSecond = 0;
    std::array<double, kTimedKinds> p50Us{};
    std::array<double, kTimedKinds> p99Us{};
    long retried1012 = 0;
    long retried1025 = 0;
    bool passed = false;
};

double percentileUs(std::vector<std::uint32_t>& micros, double fraction) {
    if (micros.empty()) return 0;
    const auto at = std::min(micros.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(micros.size())));
    std::nth_element(micros.begin(), micros.begin() + static_cast<long>(at), micros.end());
    return micros[at];
}

Figures runBackend(const Options& options, const std::string& backend, const char* self) {
    Figures figures{backend};
    char pattern[] = "/tmp/mmdb-load-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return figures;
    const fs::path dir = pattern;
    // The named locks of the run's processes are the run's own (their directory follows TMPDIR).
    ::setenv("TMPDIR", dir.c_str(), 1);
    std::string where, passwordFile;
    if (backend == "server") {
        const bench::ServerSite& site = bench::benchServer();
        where = site.connectionString;
        passwordFile = site.passwordFile.string();
    } else {
        where = (dir / "main.db").string();
    }
    mmdb::log::setLogFile((dir / "setup.log").string());
    openRunDatabase(backend, where, passwordFile);
    if (!makeRunDatabase()) return figures;
    mmdb::db::closeDatabase();

    std::printf("\nmixed load on the %s database: %d processes x %d threads, %.0f s\n", backend.c_str(),
                options.processes, options.threads, options.seconds);
    std::fflush(stdout);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < options.processes; ++p) {
        const std::string process = std::to_string(p), threads = std::to_string(options.threads),
                          seconds = std::to_string(options.seconds);
        std::vector<const char*> args = {self, "--worker", process.c_str(), "--threads", threads.c_str(),
                                         "--seconds", seconds.c_str(), "--backend", backend.c_str(),
                                         "--where", where.c_str(), "--password-file", passwordFile.c_str(),
                                         "--dir", dir.c_str(), nullptr};
        pid_t child = 0;
        if (::posix_spawn(&child, self, nullptr, nullptr, const_cast<char* const*>(args.data()), environ) != 0) {
            std::fprintf(stderr, "mmdb-load: cannot start a process\n");
            continue;
        }
        children.push_back(child);
    }
    bool allExited = static_cast<int>(children.size()) == options.processes;
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allExited = false;
    }
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();

    Tally run;
    for (int p = 0; p < options.processes; ++p) run.add(readTally(dir, p));
    std::vector<int> numbers = run.numbers;
    std::sort(numbers.begin(), numbers.end());
    const long repeated = static_cast<long>(numbers.size()) -
                          static_cast<long>(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
    figures.perSecond = static_cast<double>(run.total()) / options.seconds;
    for (int kind = 0; kind < kTimedKinds; ++kind) {
        figures.p50Us[kind] = percentileUs(run.micros[kind], 0.50);
        figures.p99Us[kind] = percentileUs(run.micros[kind], 0.99);
    }
    figures.retried1012 = run.retried1012;
    figures.retried1025 = run.retried1025;
    figures.passed = allExited && run.otherCount == 0 && repeated == 0 && run.total() > 0;

    std::printf("  operations: %ld, %.0f per second\n", run.total(), figures.perSecond);
    for (const auto& [kind, count] : run.operations) std::printf("    %-24s %8ld\n", kind.c_str(), count);
    for (int kind = 0; kind < kTimedKinds; ++kind)
        std::printf("  %s: p50 %.0f us, p99 %.0f us (%zu answered)\n", kTimedNames[kind], figures.p50Us[kind],
                    figures.p99Us[kind], run.micros[kind].size());
    std::printf("  answers: 1012 retried %ld times, 1025 retried %ld times, 100 %ld times, others %ld\n",
                run.retried1012, run.retried1025, run.answers100, run.otherCount);
    for (const std::string& text : run.otherAnswers) std::printf("    %s\n", text.c_str());
    std::printf("  holder numbers: %zu handed out, %ld of them more than once\n", run.numbers.size(), repeated);
    if (!allExited) std::printf("  a process did not end well\n");
    std::printf("  %s\n", figures.passed ? "passed" : "FAILED");
    std::fflush(stdout);  // before the next run's messages on stderr
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string worker, backend, where, passwordFile, dir, value;
    for (int i = 1; i < argc; ++i) {
        if (optionValue(i, argc, argv, "--seconds", value)) options.seconds = std::atof(value.c_str());
        else if (optionValue(i, argc, argv, "--processes", value)) options.processes = std::atoi(value.c_str());
        else if (optionValue(i, argc, argv, "--threads", value)) options.threads = std::atoi(value.c_str());
        else if (optionValue(i, argc, argv, "--backend", backend)) continue;
        else if (optionValue(i, argc, argv, "--worker", worker)) continue;
        else if (optionValue(i, argc, argv, "--where", where)) continue;
        else if (optionValue(i, argc, argv, "--password-file", passwordFile)) continue;
        else if (optionValue(i, argc, argv, "--dir", dir)) continue;
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds 20] [--processes 4] [--threads 4] [--backend both|embedded|server]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!worker.empty())
        return runWorker(std::atoi(worker.c_str()), options.threads, options.seconds, backend, where, passwordFile, dir);
    if (!backend.empty() && backend != "both") options.backends = {backend};

    std::vector<Figures> all;
    for (const std::string& name : options.backends) all.push_back(runBackend(options, name, "/proc/self/exe"));
    bench::stopBenchServer();

    std::printf("\nmixed load, %d processes x %d threads, %.0f s each", options.processes, options.threads,
                options.seconds);
    std::printf("\n%-28s", "");
    for (const Figures& f : all) std::printf(" %12s", f.backend.c_str());
    std::printf("\n%-28s", "operations per second");
    for (const Figures& f : all) std::printf(" %12.0f", f.perSecond);
    for (int kind = 0; kind < kTimedKinds; ++kind)
        for (const bool tail : {false, true}) {
            std::printf("\n%-28s", (std::string(kTimedNames[kind]) + (tail ? " p99 (us)" : " p50 (us)")).c_str());
            for (const Figures& f : all) std::printf(" %12.0f", tail ? f.p99Us[kind] : f.p50Us[kind]);
        }
    std::printf("\n%-28s", "1012 / 1025 retried");
    for (const Figures& f : all) std::printf(" %5ld / %-4ld", f.retried1012, f.retried1025);
    std::printf("\n%-28s", "checks");
    for (const Figures& f : all) std::printf(" %12s", f.passed ? "passed" : "FAILED");
    std::printf("\n");
    bool passed = true;
    for (const Figures& f : all) passed = passed && f.passed;
    return passed ? 0 : 1;
}
