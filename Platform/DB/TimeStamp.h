#pragma once

// The table layer's time stamp record. Row records hold time stamp columns in fields whose
// first members have exactly this layout (DB_DATETIME), so the layer reads and writes them
// through this record. The fraction holds milliseconds, as every writer of this system fills it.

#include <cstdint>

struct tagTIMESTAMP_STRUCT {
    std::int16_t year = 0;
    std::uint16_t month = 0;   // 1-12
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0;
};
