/*
 * Formats each LogLine as one text line, prefixed with local time to the millisecond, the process
 * id and a short thread number, and appends it to the log file under a mutex. The file is opened
 * on the first write, falling back to stderr. After each write its size is checked, and once it
 * reaches maxBytes the versions are shifted so that the next write opens a new file.
 */
#include "Platform/Log/FileLogSink.h"

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace mmdb::log {
namespace {

// Newlines, tabs and other control bytes become visible escapes; UTF-8 passes unchanged.
void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                // Other control bytes and DEL become \xHH, while bytes 0x80 and above pass
                // unchanged so UTF-8 text stays readable; for example, byte 0x1b is written as
                // \x1b.
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

std::string timeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The millisecond part of now, 0 to 999, which to_time_t drops.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace

FileLogSink::FileLogSink(std::string path, std::uintmax_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

FileLogSink::~FileLogSink() {
    if (file_ != nullptr && file_ != stderr) std::fclose(file_);
}

std::string FileLogSink::body(const LogLine& line) {
    std::string out;
    out += line.kind == LogKind::Error ? "ERR " : "DBG ";
    out += std::to_string(line.level);
    if (!line.function.empty()) {
        out += ' ';
        appendEscaped(out, line.function);
    }
    if (!line.module.empty()) {
        out += " [";
        appendEscaped(out, line.module);
        out += ']';
    }
    if (line.jobId != -1) out += " job " + std::to_string(line.jobId);
    if (!line.source.empty()) {
        out += ' ';
        appendEscaped(out, line.source);
        out += ':' + std::to_string(line.sourceLine);
    }
    out += ": ";
    appendEscaped(out, line.text);
    return out;
}

void FileLogSink::openLocked() {
    if (file_ != nullptr) return;
    if (path_.empty()) {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(path_.c_str(), "a");
    // A log file that cannot be opened must not lose the lines nor fail the caller.
    if (file_ == nullptr) file_ = stderr;
}

void FileLogSink::rotateLocked() {
    if (file_ == nullptr || file_ == stderr) return;
    const long size = std::ftell(file_);  // append mode: the end of the file
    // A failing ftell skips rotation, so the file keeps growing rather than being lost.
    if (size < 0 || static_cast<std::uintmax_t>(size) < maxBytes_) return;

    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    const int versions = maxLogVersions();
    // When no versions are kept, the full file is simply deleted.
    if (versions <= 0) {
        std::filesystem::remove(path_, ec);
        return;
    }
    // Oldest first: with 3 versions, path.3 is removed, path.2 becomes path.3, path.1 becomes
    // path.2, then path becomes path.1; errors such as a missing version are ignored.
    std::filesystem::remove(path_ + "." + std::to_string(versions), ec);
    for (int v = versions - 1; v >= 1; --v) {
        std::filesystem::rename(path_ + "." + std::to_string(v), path_ + "." + std::to_string(v + 1), ec);
    }
    std::filesystem::rename(path_, path_ + ".1", ec);
}

void FileLogSink::write(const LogLine& line) {
    const pid_t pid = getpid();  // not cached: a forked child logs its own id
    // Only the low 24 bits of the thread id's hash are written, so the number is at most 16777215.
    const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xffffff;
    std::string text = timeStamp();
    text += ' ' + std::to_string(pid) + ':' + std::to_string(thread) + ' ';
    text += body(line);
    text += '\n';

    // The line is built before the mutex is taken, so only the write, flush and rotation run under
    // it.
    std::lock_guard<std::mutex> lock(mutex_);
    openLocked();
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    // A rotation leaves file_ null, so the next write reopens path as a new file.
    rotateLocked();
}

}  // namespace mmdb::log
