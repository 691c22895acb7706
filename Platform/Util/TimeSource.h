#pragma once

// The process's clock, sleep and random source. Everything in the library that asks for the
// time, waits or draws a random number goes through timeSource(), and so does the database's
// GetUTCDate(), so library and database never disagree on the time. Tests install their own
// source (see tests/support/FakeTimeSource.h) and never really sleep.

#include <chrono>
#include <ctime>

namespace mmdb {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    virtual int random() = 0;  // 0 to RAND_MAX, as rand()
};

// The source in force: the real one unless a test installed another.
TimeSource& timeSource();

// Installs a source for the whole process; nullptr restores the real one. The caller keeps
// the source alive while it is installed.
void setTimeSource(TimeSource* source);

// Seconds since 1970 from the source in force (as time()).
std::time_t nowSeconds();

}  // namespace mmdb

// The platform's sleep call, used between retries.
void ZYSLEEP_InTeRnAl(unsigned long milliseconds, const char* source, int line);
