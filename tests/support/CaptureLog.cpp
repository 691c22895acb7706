/*
 * Routes every log line into an in-memory Sink for the life of a CaptureLog. The constructor
 * installs the Sink and keeps the sink that installLogSink returns, and the destructor installs
 * that one again. Each reader works on a copy taken under the sink's mutex, so logging threads can
 * go on writing while a test filters the lines.
 */
#include "tests/support/CaptureLog.h"

namespace mmdb::test {

class CaptureLog::Sink final : public log::LogSink {
public:
    void write(const log::LogLine& line) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    mutable std::mutex mutex;
    std::vector<log::LogLine> lines;
};

// sink_ is declared before previous_, so it exists when installLogSink receives it.
CaptureLog::CaptureLog() : sink_(std::make_shared<Sink>()), previous_(log::installLogSink(sink_)) {}

CaptureLog::~CaptureLog() { log::installLogSink(previous_); }

std::vector<log::LogLine> CaptureLog::lines() const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->lines;
}

std::vector<log::LogLine> CaptureLog::errors() const {
    std::vector<log::LogLine> out;
    // Walks the copy that lines() returns, so moving lines out of it leaves the stored lines
    // intact.
    for (log::LogLine& line : lines())
        if (line.kind == log::LogKind::Error) out.push_back(std::move(line));
    return out;
}

bool CaptureLog::contains(const std::string& fragment) const {
    for (const log::LogLine& line : lines())
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

void CaptureLog::clear() {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->lines.clear();
}

}  // namespace mmdb::test
