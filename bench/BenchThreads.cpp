/*
 * Runs a batch of threads through a common start and reports the batch to Google Benchmark.
 * `report` also adds each batch's items to a process-wide total that `itemsReported` answers.
 */
#include "BenchThreads.h"

#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace bench {
namespace {

double reported = 0;  // items of every batch reported in this process

}  // namespace

// `ready` counts finished set-ups and `go` releases every thread at once. The clock runs from `go`
// until `done` reaches zero.
double runTogether(int threads, const std::function<void(int)>& setUp, const std::function<void(int)>& work) {
    std::latch ready(threads);
    std::latch go(1);
    std::latch done(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            setUp(t);
            ready.count_down();
            go.wait();
            work(t);
            done.count_down();
        });
    }
    ready.wait();
    const auto start = std::chrono::steady_clock::now();
    go.count_down();
    done.wait();
    const auto end = std::chrono::steady_clock::now();
    // The threads are joined after the end time is taken, so thread exit stays outside the
    // measured time.
    for (std::thread& thread : pool) thread.join();
    return std::chrono::duration<double>(end - start).count();
}

void report(benchmark::State& state, const Batch& batch, int failures, double seconds) {
    if (failures != 0) state.SkipWithError(batch.failure);
    state.SetIterationTime(seconds);
    // For example, 1000 items in 0.5 s gives 2000 per second.
    state.counters[batch.rate] = batch.items / seconds;
    reported += batch.items;
}

double itemsReported() { return reported; }

}  // namespace bench
