#pragma once

// The one text form of time stamps in the embedded database: "YYYY-MM-DD HH:MM:SS.mmm", zero
// padded, so texts sort and compare as the times do. The fraction is milliseconds.

#include <chrono>
#include <string>
#include <string_view>

#include "Platform/DB/TimeStamp.h"

namespace mmdb::db {

std::string timeText(const tagTIMESTAMP_STRUCT& stamp);
std::string timeText(std::chrono::system_clock::time_point utc);
// The time of the process's clock (timeSource()): GetUTCDate() of the database.
std::string clockText();

// Reads a time text (also without the fraction, or a bare date); false leaves stamp alone.
bool parseTimeText(std::string_view text, tagTIMESTAMP_STRUCT& stamp);

}  // namespace mmdb::db
