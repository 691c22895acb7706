#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Log/LogSink.h"

namespace mmdb::test {

// Captures every log line of the process while it lives: installs itself as the log sink on
// construction and puts the previous sink back on destruction. Thread-safe.
//
//   CaptureLog log;
//   runOperation();
//   EXPECT_TRUE(log.contains("Failed to start database transaction"));
class CaptureLog {
public:
    CaptureLog();
    ~CaptureLog();
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    std::vector<log::LogLine> lines() const;
    std::vector<log::LogLine> errors() const;  // lines of kind Error only
    // Whether any line's text contains the fragment.
    bool contains(const std::string& fragment) const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<log::LogSink> previous_;
};

}  // namespace mmdb::test
