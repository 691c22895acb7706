/*
 * Serves the process's time, sleep and random numbers from an installed source, falling back to
 * one built on the system clock.
 */
#include "Platform/Util/TimeSource.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>

namespace mmdb {
namespace {

class RealTimeSource final : public TimeSource {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    int random() override {
        // Each thread has its own engine, seeded once from random_device, so no lock is taken; the
        // modulo keeps results in 0 to RAND_MAX.
        thread_local std::minstd_rand engine{std::random_device{}()};
        return static_cast<int>(engine() % (static_cast<unsigned>(RAND_MAX) + 1u));
    }
};

RealTimeSource& realSource() {
    static RealTimeSource source;
    return source;
}

// Release on store and acquire on load publish a fully built source to every thread that loads it.
std::atomic<TimeSource*> installed{nullptr};

}  // namespace

TimeSource& timeSource() {
    TimeSource* source = installed.load(std::memory_order_acquire);
    return source ? *source : realSource();
}

void setTimeSource(TimeSource* source) { installed.store(source, std::memory_order_release); }

std::time_t nowSeconds() { return std::chrono::system_clock::to_time_t(timeSource().now()); }

}  // namespace mmdb

void ZYSLEEP_InTeRnAl(unsigned long milliseconds, const char*, int) {
    mmdb::timeSource().sleep(std::chrono::milliseconds(milliseconds));
}
