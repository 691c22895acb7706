/*
 * Implements the bounded copies on one helper that measures a text without reading past a given
 * number of bytes, and cuts UTF-8 texts back to the last whole character.
 */
#include "Platform/Util/SafeString.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

// memchr looks at no more than max bytes, so an unterminated src is read no further; a null src
// measures 0.
std::size_t boundedLength(const char* src, std::size_t max) {
    if (src == nullptr) return 0;
    const void* end = std::memchr(src, '\0', max);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - src) : max;
}

}  // namespace

int strncpy_s(char* dst, std::size_t size, const char* src, std::size_t count) {
    if (dst == nullptr || size == 0) return EINVAL;
    // The bound is the smaller of count and size - 1, leaving room for the terminator: size 4 and
    // count 10 copy at most 3 bytes.
    const std::size_t n = boundedLength(src, count < size - 1 ? count : size - 1);
    // memmove also tolerates dst and src overlapping.
    if (n > 0) std::memmove(dst, src, n);
    dst[n] = '\0';
    return 0;
}

int strcpy_s(char* dst, std::size_t size, const char* src) {
    // Passing count = size makes the bound size - 1.
    return strncpy_s(dst, size, src, size);
}

char* zkstrcpy(char* dst, const char* src, std::size_t size) {
    strncpy_s(dst, size, src, size);
    return dst;
}

int _stricmp(const char* a, const char* b) { return ::strcasecmp(a, b); }

namespace mmdb {

std::size_t utf8PrefixLength(const char* text, std::size_t limit) {
    const std::size_t n = boundedLength(text, limit);
    if (n == 0 || text[n] == '\0') return n;  // nothing was cut
    // Step back over continuation bytes to the lead byte of the last character and keep it
    // only if the whole character fits.
    std::size_t lead = n;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return n;  // not UTF-8 at all: a plain byte cut
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    std::size_t width = 1;
    if (first >= 0xF0) width = 4;
    else if (first >= 0xE0) width = 3;
    else if (first >= 0xC0) width = 2;
    // Example: for bytes 61 C3 A9 with limit 2, n is 2 and text[2] is A9, so the cut falls inside
    // a character; lead stops at 2, lead byte C3 wants width 2, only 1 byte fits, and the answer
    // is 1.
    return (n - (lead - 1) >= width) ? n : lead - 1;
}

char* utf8BoundedCopy(char* dst, const char* src, std::size_t size) {
    if (dst == nullptr || size == 0) return dst;
    const std::size_t n = src ? utf8PrefixLength(src, size - 1) : 0;
    if (n > 0) std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace mmdb
