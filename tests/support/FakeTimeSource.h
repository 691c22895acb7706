#pragma once

#include <chrono>
#include <vector>

#include "Platform/Util/TimeSource.h"

namespace mmdb::test {

// A clock that stands still until told to move, a sleep that only records and advances the
// clock, and a random source that answers a fixed value. Installed for the object's lifetime.
class FakeTimeSource final : public TimeSource {
public:
    explicit FakeTimeSource(std::time_t start = 1'700'000'000)
        : now_(std::chrono::system_clock::from_time_t(start)) { setTimeSource(this); }
    ~FakeTimeSource() override { setTimeSource(nullptr); }

    std::chrono::system_clock::time_point now() override { return now_; }
    void sleep(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        now_ += duration;
    }
    int random() override { return randomValue; }

    void advance(std::chrono::milliseconds by) { now_ += by; }
    void set(std::chrono::system_clock::time_point to) { now_ = to; }

    std::vector<std::chrono::milliseconds> sleeps;
    int randomValue = 0;

private:
    std::chrono::system_clock::time_point now_;
};

}  // namespace mmdb::test
