#pragma once

// The default log sink: appends one text line per LogLine to a file (or stderr), flushed at
// once so that a crash loses nothing. Control characters of the message (a newline in a name,
// say) are written escaped, so one call can never forge a second log line.
//
// When the file grows beyond maxBytes it is rotated: path.1 … path.N keep the older versions,
// N being mmdb::log::maxLogVersions() at the time of rotation.
//
// Thread-safe: writes of all threads are serialised.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/Log/LogSink.h"

namespace mmdb::log {

class FileLogSink final : public LogSink {
public:
    // An empty path writes to stderr.
    explicit FileLogSink(std::string path, std::uintmax_t maxBytes = 64u * 1024u * 1024u);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    void write(const LogLine& line) override;

    const std::string& path() const { return path_; }

    // The text written for a line, without the time stamp and process prefix and without the
    // final newline (exposed for tests).
    static std::string body(const LogLine& line);

private:
    void openLocked();
    void rotateLocked();

    std::string path_;
    std::uintmax_t maxBytes_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace mmdb::log
