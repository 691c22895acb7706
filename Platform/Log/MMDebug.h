#pragma once

// The logger every data-access object keeps. One MMDebug serves as all three of the platform's
// logging interfaces: its own levelled lines (mmDebug, DebugMM), the EvDebug lines (Error,
// Debug, …) and the EvEvent events, so an object holding an MMDebug* calls any of them on it.
//
//   MMDebug logger;
//   MMMediaDB media(logger);
//   logger.mmDebug(3, 0, "MMMediaDB::getInfo", ":%s:%d: %s", file, line, text);
//   logger.DebugMM(1, 0, "MEDIAGRP", jobId, -1, "picked volume %d", volumeId);
//
// Not thread-safe: one thread per logger (as the data-access object that holds it).

#include "Platform/Events/EvEvent.h"

class MMDebug : public EvEvent {
public:
    MMDebug() = default;

    // A line at the given level under a function name; category is kept with the line.
    void mmDebug(int level, int category, const char* function, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // A line at the given level under a module tag ("MEDIAGRP") for a job (-1: none).
    void DebugMM(int level, int category, const char* module, long long jobId, int extra, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
};
