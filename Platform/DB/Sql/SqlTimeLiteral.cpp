/*
 * Parses a date-time literal left to right with one shared cursor: readNumber and expect advance
 * `pos` only over what they accept, and canonicalTimeStamp chains them over date, blanks, time and
 * optional fraction, giving nullopt at the first mismatch. Once the fields pass their range checks
 * they are printed zero-padded in one fixed format.
 */
#include "Platform/DB/Sql/SqlTimeLiteral.h"

#include <array>
#include <cstdio>

namespace mmdb::db::sql {
namespace {

// Reads up to `maxDigits` decimal digits; fails on none.
bool readNumber(std::string_view s, std::size_t& pos, std::size_t maxDigits, long& value, std::size_t& digits) {
    value = 0;
    digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    // A digit right after the cap makes the field too long, so "12345/1/5" fails instead of
    // splitting into 1234 and 5.
    return digits > 0 && !(pos < s.size() && s[pos] >= '0' && s[pos] <= '9');
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> canonicalTimeStamp(std::string_view s) {
    std::size_t pos = 0;
    std::array<long, 3> date{};
    std::array<std::size_t, 3> dateDigits{};
    if (!readNumber(s, pos, 4, date[0], dateDigits[0])) return std::nullopt;
    if (pos >= s.size() || (s[pos] != '/' && s[pos] != '-')) return std::nullopt;
    const char sep = s[pos++];
    if (!readNumber(s, pos, 2, date[1], dateDigits[1]) || !expect(s, pos, sep) ||
        !readNumber(s, pos, 4, date[2], dateDigits[2]))
        return std::nullopt;

    long year = date[0], month = date[1], day = date[2];
    // A four-digit last field after a short first field and '/' means month first: "1/5/2024"
    // gives month 1, day 5, year 2024. Any other last field longer than two digits is rejected.
    if (dateDigits[2] == 4 && dateDigits[0] <= 2 && sep == '/') {  // M/D/YYYY
        month = date[0];
        day = date[1];
        year = date[2];
    } else if (dateDigits[2] > 2) {
        return std::nullopt;
    }

    std::size_t blanks = 0;
    while (pos < s.size() && s[pos] == ' ') ++pos, ++blanks;
    // At least one blank must separate date and time.
    if (blanks == 0) return std::nullopt;

    long hour = 0, minute = 0, second = 0, fraction = 0;
    std::size_t d = 0;
    if (!readNumber(s, pos, 2, hour, d) || !expect(s, pos, ':') || !readNumber(s, pos, 2, minute, d) ||
        !expect(s, pos, ':') || !readNumber(s, pos, 2, second, d))
        return std::nullopt;
    if (expect(s, pos, '.')) {
        // Decimal digits of a second: ".1" is 100 ms, ".25" 250 ms; digits past the third
        // (below a millisecond) are dropped.
        if (!readNumber(s, pos, 9, fraction, d)) return std::nullopt;
        for (; d < 3; ++d) fraction *= 10;
        for (; d > 3; --d) fraction /= 10;
    }
    if (pos != s.size()) return std::nullopt;

    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // %04ld pads the year, so a two-digit year such as 24 prints as 0024.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%03ld", year, month, day, hour, minute,
                  second, fraction);
    return std::string(buf);
}

}  // namespace mmdb::db::sql
