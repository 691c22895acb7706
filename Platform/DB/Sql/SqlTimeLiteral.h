#pragma once

// Recognises the date-time literals the data-access code writes into SQL texts and gives
// their canonical time-stamp text, the form the table layer stores every time-stamp column
// in ('YYYY-MM-DD HH:MM:SS.mmm', zero-padded), so that comparisons with stored values match.
//
//   canonicalTimeStamp("2024/1/5  3:4:5.250")  ->  "2024-01-05 03:04:05.250"
//
// Accepted: 'Y/M/D H:M:S[.F]' (any run of blanks between date and time, '-' also accepted as
// the date separator) and 'M/D/YYYY H:M:S[.F]'. F is decimal digits of a second, as the
// production server reads them: ".1" is 100 ms, ".25" 250 ms, ".250" 250 ms; digits below a
// millisecond are dropped. A text that is not such a literal, or whose fields are out of range
// (month 13, hour 24, ...), gives nullopt and is left alone. Whether a literal is a time stamp
// at all is decided by the column it meets (SqlTimeColumns.h). Pure function; thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace mmdb::db::sql {

std::optional<std::string> canonicalTimeStamp(std::string_view text);

}  // namespace mmdb::db::sql
