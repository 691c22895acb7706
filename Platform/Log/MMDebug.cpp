/*
 * Implements the data-access logger's levelled lines, filling a LogLine with level and category
 * and sending it through EvDebug's emit.
 */
#include "Platform/Log/MMDebug.h"

#include <cstdarg>

#include "Platform/Log/FormatText.h"
#include "Platform/Log/LogSink.h"

void MMDebug::mmDebug(int level, int category, const char* function, const char* format, ...) {
    mmdb::log::LogLine line;
    line.level = level;
    line.category = category;
    line.function = function ? function : "";
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}

// Unlike mmDebug, the line carries a module and a job id instead of a function name; the int
// argument reaches no part of it.
void MMDebug::DebugMM(int level, int category, const char* module, long long jobId, int /*extra: unused*/,
                      const char* format, ...) {
    mmdb::log::LogLine line;
    line.level = level;
    line.category = category;
    line.module = module ? module : "";
    line.jobId = jobId;
    va_list args;
    va_start(args, format);
    line.text = mmdb::vformatText(format, args);
    va_end(args);
    emit(line);
}
