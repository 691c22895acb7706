#pragma once

// The field type of time stamp ("t") columns in row records. Its first seven members have
// exactly the layout of the table layer's tagTIMESTAMP_STRUCT (checked below), so the layer
// reads and writes the time through them; the text and the flag byte follow.
//
// Copying a DB_DATETIME copies the time and the flag byte and empties the text: the text is
// scratch space of its holder, never part of the value.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Platform/DB/TimeStamp.h"

struct DB_DATETIME {
    std::int16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint32_t fraction;
    char text[40];
    unsigned char flag;

    DB_DATETIME() { clear(); }
    DB_DATETIME(const DB_DATETIME& other) : DB_DATETIME() { *this = other; }
    ~DB_DATETIME() = default;

    // Every time field zero, empty text, flag byte 0.
    void clear() {
        setTime(tagTIMESTAMP_STRUCT{});
        text[0] = '\0';
        flag = 0;
    }

    // Copies the time; empties the text and clears the flag byte.
    DB_DATETIME& operator=(const tagTIMESTAMP_STRUCT& ts) {
        setTime(ts);
        text[0] = '\0';
        flag = 0;
        return *this;
    }

    // As from the other's time, then takes over its flag byte (the text stays empty).
    DB_DATETIME& operator=(const DB_DATETIME& other) {
        *this = other.timestamp();
        flag = other.flag;
        return *this;
    }

    tagTIMESTAMP_STRUCT timestamp() const {
        return tagTIMESTAMP_STRUCT{year, month, day, hour, minute, second, fraction};
    }

private:
    void setTime(const tagTIMESTAMP_STRUCT& ts) {
        year = ts.year;
        month = ts.month;
        day = ts.day;
        hour = ts.hour;
        minute = ts.minute;
        second = ts.second;
        fraction = ts.fraction;
    }
};

// The table layer relies on the common leading layout.
static_assert(std::is_standard_layout_v<DB_DATETIME> && std::is_standard_layout_v<tagTIMESTAMP_STRUCT>);
static_assert(offsetof(DB_DATETIME, year) == offsetof(tagTIMESTAMP_STRUCT, year));
static_assert(offsetof(DB_DATETIME, month) == offsetof(tagTIMESTAMP_STRUCT, month));
static_assert(offsetof(DB_DATETIME, day) == offsetof(tagTIMESTAMP_STRUCT, day));
static_assert(offsetof(DB_DATETIME, hour) == offsetof(tagTIMESTAMP_STRUCT, hour));
static_assert(offsetof(DB_DATETIME, minute) == offsetof(tagTIMESTAMP_STRUCT, minute));
static_assert(offsetof(DB_DATETIME, second) == offsetof(tagTIMESTAMP_STRUCT, second));
static_assert(offsetof(DB_DATETIME, fraction) == offsetof(tagTIMESTAMP_STRUCT, fraction));
static_assert(sizeof(DB_DATETIME::fraction) == sizeof(tagTIMESTAMP_STRUCT::fraction));
static_assert(offsetof(DB_DATETIME, text) >= sizeof(tagTIMESTAMP_STRUCT));
