#pragma once

// The process-wide destination of every log line. Loggers (EvDebug, MMDebug, log_error) build a
// LogLine and hand it to writeLogLine(), which filters by level and passes it to the sink in
// force: by default a FileLogSink on the file named with setLogFile() (stderr when none).
//
//   mmdb::log::setLogFile("/var/log/mmdb.log");   // from the settings, at start-up
//   auto previous = mmdb::log::installLogSink(mySink);  // tests: tests/support/CaptureLog.h
//
// Thread-safe: any thread may write while another installs a sink; a line already handed to
// the old sink finishes there.

#include <memory>
#include <string>

namespace mmdb::log {

enum class LogKind {
    Debug,  // levelled debug lines (Debug, DebugLvl, mmDebug, DebugMM, …)
    Error,  // error lines (Error, log_error): never filtered by level
};

struct LogLine {
    LogKind kind = LogKind::Debug;
    int level = 0;           // 0 is the most important; higher levels are more verbose
    int category = 0;        // second argument of mmDebug/DebugMM
    std::string function;    // function name or tag ("MMBaseDB::MMCallMMDBsprintf"), may be empty
    std::string module;      // module tag of DebugMM/DebugJob ("MEDIAGRP"), may be empty
    long long jobId = -1;    // -1 when the line belongs to no job
    std::string source;      // log_error: source name
    int sourceLine = 0;      // log_error: line in the source
    std::string text;        // the formatted message
};

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called from any thread; implementations serialise themselves.
    virtual void write(const LogLine& line) = 0;
};

// Installs a sink for the whole process and answers the one it replaces; nullptr restores the
// default file sink.
std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> sink);

// Names the file of the default sink; an empty path writes to stderr. Lines are appended.
void setLogFile(const std::string& path);

// Debug lines above this level are dropped before they reach the sink (error lines never are).
// Default: every level.
void setMaxLogLevel(int level);
int maxLogLevel();

// Hands a line to the sink in force, unless its level is filtered out.
void writeLogLine(const LogLine& line);

// Number of older versions the default file sink keeps when it rotates (see FileLogSink).
void setMaxLogVersions(int versions);
int maxLogVersions();

// The name of this process, as EvDebug::getProcessName() reports it: set by the program
// (for example "JobMgr"), else the executable's short name. The pointer stays valid for the
// life of the process.
void setProcessName(const std::string& name);
const char* processName();

}  // namespace mmdb::log
