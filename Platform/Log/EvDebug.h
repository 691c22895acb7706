#pragma once

// The platform's debug logger. Every member writes one line to the process-wide log sink
// (Platform/Log/LogSink.h). A data-access object reaches it through its MMDebug, which is also
// an EvDebug; a short-lived logger can be made on its own file instance:
//
//   EvDebugFileInstance instance;
//   EvDebug debug(instance);
//   debug.initialize(211995092, 0, false, "");
//   debug.setDefaultMaxVersion(10);
//   debug.Debug("[allocateDBList]", ":%s:%s:%d", message, source, line);
//
// Error lines are always written; debug lines pass the process's level filter. The printf-style
// members are checked by the compiler against their arguments.
//
// Not thread-safe per object (one logger per data-access object, one thread at a time); lines of
// different objects and threads may be written concurrently.

namespace mmdb::log {
struct LogLine;
}

// What an initialised logger knows of its log: identity, options and kept versions.
class EvDebugFileInstance {
public:
    EvDebugFileInstance() = default;

    bool initialized = false;
    int logId = 0;
    int option = 0;
    bool flag = false;
    char name[256] = {};
    int maxVersions = 0;  // 0 until setDefaultMaxVersion
};

class EvDebug {
public:
    EvDebug();
    explicit EvDebug(EvDebugFileInstance& instance);
    virtual ~EvDebug() = default;
    EvDebug(const EvDebug&) = delete;
    EvDebug& operator=(const EvDebug&) = delete;

    // Set-up. initialize records the log identity and options on the file instance;
    // setDefaultMaxVersion, once initialised, sets how many older log versions are kept (for the
    // whole process's log file) and records the number on the instance. Before initialize it
    // does nothing.
    int initialize(int logId, int option, bool flag, const char* name);
    void setDefaultMaxVersion(int versions);
    bool isInitialized() const { return instance_->initialized; }
    const EvDebugFileInstance& fileInstance() const { return *instance_; }

    // Lines. Debug writes at level 1 under a function name or tag; DebugLvl at the given level;
    // debug with no function name; DebugJob under a tag for a job; Error writes an error line.
    void Debug(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void DebugLvl(const char* function, int level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DebugJob(const char* tag, long long jobId, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void Error(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The name of this process ("JobMgr", …): see mmdb::log::setProcessName.
    static const char* getProcessName();

protected:
    static void emit(mmdb::log::LogLine& line);

private:
    EvDebugFileInstance ownInstance_;
    EvDebugFileInstance* instance_;
};

// The platform's error log: one error line under a source name and line.
void log_error(const char* source, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
