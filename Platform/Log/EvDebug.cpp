/*
 * Implements the debug logger. Each line method fills a LogLine with its kind, level and tags,
 * formats the printf arguments into its text, and hands it to the process-wide writeLogLine, which
 * filters by level and writes it. Set-up state lives on a file instance: the logger's own, unless
 * the caller lends one. The line methods never read that state.
 */
#include "Platform/Log/EvDebug.h"

#include <cstdarg>

#include "Platform/Log/FormatText.h"
#include "Platform/Log/LogSink.h"
#include "Platform/Util/SafeString.h"

using mmdb::log::LogKind;
using mmdb::log::LogLine;

EvDebug::EvDebug() : instance_(&ownInstance_) {}

// The lent instance must outlive this logger, which keeps only a pointer to it.
EvDebug::EvDebug(EvDebugFileInstance& instance) : instance_(&instance) {}

int EvDebug::initialize(int logId, int option, bool flag, const char* name) {
    instance_->initialized = true;
    instance_->logId = logId;
    instance_->option = option;
    instance_->flag = flag;
    // A null name is stored as empty text, and the copy is bounded by the size of the name array.
    mmdb::utf8BoundedCopy(instance_->name, name ? name : "", sizeof instance_->name);
    return 0;
}

void EvDebug::setDefaultMaxVersion(int versions) {
    if (!instance_->initialized) return;
    instance_->maxVersions = versions;
    // The count is process-wide: the last call from any logger decides how many versions the file
    // sink keeps, and a negative count becomes 0.
    mmdb::log::setMaxLogVersions(versions);
}

const char* EvDebug::getProcessName() { return mmdb::log::processName(); }

void EvDebug::emit(LogLine& line) { mmdb::log::writeLogLine(line); }

void EvDebug::Debug(const char* function, const char* format, ...) {
    LogLine line;
    line.level = 1;
    line.function = mmdb::textOrEmpty(function);
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

void EvDebug::DebugLvl(const char* function, int level, const char* format, ...) {
    LogLine line;
    line.level = level;
    line.function = mmdb::textOrEmpty(function);
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

void EvDebug::debug(const char* format, ...) {
    LogLine line;
    line.level = 1;
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

void EvDebug::DebugJob(const char* tag, long long jobId, const char* format, ...) {
    LogLine line;
    line.level = 1;
    line.module = mmdb::textOrEmpty(tag);
    line.jobId = jobId;
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

void EvDebug::Error(const char* function, const char* format, ...) {
    LogLine line;
    // Error lines keep level 0 and are never dropped by the level filter.
    line.kind = LogKind::Error;
    line.function = mmdb::textOrEmpty(function);
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

// Goes straight to writeLogLine, since it belongs to no logger object.
void log_error(const char* source, int sourceLine, const char* format, ...) {
    LogLine line;
    line.kind = LogKind::Error;
    line.source = mmdb::textOrEmpty(source);
    line.sourceLine = sourceLine;
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    mmdb::log::writeLogLine(line);
}
