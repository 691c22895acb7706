/*
 * Converts time stamps to and from the fixed "YYYY-MM-DD HH:MM:SS.mmm" text. A record is formatted
 * directly. A clock time is split into UTC calendar parts with gmtime_r and then formatted through
 * the record overload. A text is read back with sscanf. clockText() formats the process's time
 * source.
 */
#include "Platform/DB/TimeText.h"

#include <cstdio>
#include <ctime>

#include "Platform/Util/TimeSource.h"

namespace mmdb::db {

std::string timeText(const tagTIMESTAMP_STRUCT& s) {
    char text[48];
    // Only the last three digits of the fraction are printed, so 1234 comes out as 234.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", s.year, unsigned{s.month},
                  unsigned{s.day}, unsigned{s.hour}, unsigned{s.minute}, unsigned{s.second},
                  static_cast<unsigned>(s.fraction % 1000));
    return text;
}

std::string timeText(std::chrono::system_clock::time_point utc) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(utc.time_since_epoch()).count();
    // Floor division, so times before 1970 keep a fraction of 0 to 999.
    const auto wholeSeconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
    // For -1500 ms: -1500 / 1000 is -1 and the remainder -500 is negative, so the whole seconds
    // are -2 and the fraction is 500.
    const auto fraction = millis - wholeSeconds * 1000;
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    tagTIMESTAMP_STRUCT stamp;
    stamp.year = static_cast<std::int16_t>(parts.tm_year + 1900);
    stamp.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    stamp.day = static_cast<std::uint16_t>(parts.tm_mday);
    stamp.hour = static_cast<std::uint16_t>(parts.tm_hour);
    stamp.minute = static_cast<std::uint16_t>(parts.tm_min);
    stamp.second = static_cast<std::uint16_t>(parts.tm_sec);
    stamp.fraction = static_cast<std::uint32_t>(fraction);
    return timeText(stamp);
}

bool parseTimeText(std::string_view text, tagTIMESTAMP_STRUCT& stamp) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    // sscanf needs a terminated string, and the view need not end in one.
    const std::string copy(text);
    const int fields = std::sscanf(copy.c_str(), "%u-%u-%u %u:%u:%u.%u", &year, &month, &day, &hour, &minute,
                                   &second, &fraction);
    // With fewer than year, month and day read, the stamp is left untouched. For a bare date,
    // hour, minute, second and fraction become 0.
    if (fields < 3) return false;
    stamp.year = static_cast<std::int16_t>(year);
    stamp.month = static_cast<std::uint16_t>(month);
    stamp.day = static_cast<std::uint16_t>(day);
    stamp.hour = static_cast<std::uint16_t>(fields > 3 ? hour : 0);
    stamp.minute = static_cast<std::uint16_t>(fields > 4 ? minute : 0);
    stamp.second = static_cast<std::uint16_t>(fields > 5 ? second : 0);
    stamp.fraction = fields > 6 ? fraction : 0;
    return true;
}

std::string clockText() { return timeText(timeSource().now()); }

}  // namespace mmdb::db
