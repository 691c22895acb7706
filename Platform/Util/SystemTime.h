/*
 * Holds a calendar time split into 16-bit fields and fills one from seconds since 1970 through
 * gmtime_r, so the result is UTC whatever the process's time zone.
 */
#pragma once

// The platform's system-time record.

#include <cstdint>
#include <ctime>

struct _SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// The UTC time of `seconds` since 1970, whole seconds (milliseconds 0).
inline _SYSTEMTIME utcSystemTime(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    _SYSTEMTIME system;
    // Example: seconds 0 gives wYear 1970 (tm_year 70 + 1900), wMonth 1 (tm_mon 0 + 1), wDay 1 and
    // wDayOfWeek 4, as tm counts weekdays from Sunday as 0; wMilliseconds stays 0.
    system.wYear = static_cast<std::uint16_t>(utc.tm_year + 1900);
    system.wMonth = static_cast<std::uint16_t>(utc.tm_mon + 1);
    system.wDayOfWeek = static_cast<std::uint16_t>(utc.tm_wday);
    system.wDay = static_cast<std::uint16_t>(utc.tm_mday);
    system.wHour = static_cast<std::uint16_t>(utc.tm_hour);
    system.wMinute = static_cast<std::uint16_t>(utc.tm_min);
    system.wSecond = static_cast<std::uint16_t>(utc.tm_sec);
    return system;
}
