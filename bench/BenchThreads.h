#pragma once

// What the pairs with threads share: running a batch of threads together and reporting it.

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// Runs `work(thread)` on `threads` threads started together, after each ran `setUp(thread)`;
// answers the seconds from the common start to the end of the last one's work. Setting up and
// ending a thread (opening and closing its connections) stay outside the time, so that a side
// with more threads pays only for its work.
double runTogether(int threads, const std::function<void(int)>& setUp, const std::function<void(int)>& work);

// What a batch of one kind does, for its report.
struct Batch {
    const char* failure;
    const char* rate;  // counter of the items per second
    double items;
};

// Reports a batch's time and throughput, or that an item of it failed.
void report(benchmark::State& state, const Batch& batch, int failures, double seconds);

// The items of every batch reported so far in this process.
double itemsReported();

}  // namespace bench
