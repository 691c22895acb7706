/*
 * Formats printf arguments into a string sized by a first measuring pass.
 */
#include "Platform/Log/FormatText.h"

#include <cstdio>

namespace mmdb {

std::string vformatText(const char* format, va_list args) {
    if (format == nullptr) return {};
    va_list measure;
    va_copy(measure, args);
    // A va_list is used up by each pass, so each vsnprintf gets its own copy; empty output or a
    // format error gives an empty string.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) return {};

    std::string text(static_cast<std::size_t>(length), '\0');
    va_list fill;
    va_copy(fill, args);
    std::vsnprintf(text.data(), text.size() + 1, format, fill);
    va_end(fill);
    return text;
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    return text;
}

}  // namespace mmdb
