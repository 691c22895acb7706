#pragma once

// The time stamp held by a ZKDB_datetime column value: the broken-down time with the fraction
// in milliseconds, all zero when constructed.

#include <cstdint>

struct ZKTIMESTAMP_STRUCT {
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0;

    friend bool operator==(const ZKTIMESTAMP_STRUCT&, const ZKTIMESTAMP_STRUCT&) = default;
};
