#pragma once

// printf-style formatting into a std::string of the exact length, shared by the logger, the
// event messages and the alerts. The caller's va_list is left untouched (a copy is used).

#include <cstdarg>
#include <string>

namespace mmdb {

std::string vformatText(const char* format, va_list args);

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace mmdb
