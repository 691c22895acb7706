#include "Platform/DB/Format/SqlFormat.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sys/types.h>

#include "Platform/Util/SafeString.h"

namespace mmdb::db {
namespace {

// A conversion's length modifier, normalised for snprintf.
enum class Length : unsigned char { None, hh, h, l, ll, L, j, z, t };

const char* lengthText(Length length) {
    static constexpr const char* kTexts[] = {"", "hh", "h", "l", "ll", "L", "j", "z", "t"};
    return kTexts[static_cast<unsigned char>(length)];
}

// One parsed conversion: %[flags][width][.precision][length]conversion.
struct Conversion {
    std::string flags;
    int width = -1;       // -1: none
    int precision = -1;   // -1: none
    Length length = Length::None;
    char type = '\0';
    bool leftAlign() const { return flags.find('-') != std::string::npos; }

    // The printf directive with width and precision resolved to numbers.
    std::string directive() const {
        std::string s = "%" + flags;
        if (width >= 0) s += std::to_string(width);
        if (precision >= 0) s += "." + std::to_string(precision);
        return s + lengthText(length) + type;
    }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal width or precision, held below a bound so that no digit run overflows.
int readNumber(const char*& p) {
    constexpr int kLimit = 1 << 24;
    int n = 0;
    while (isDigit(*p)) n = std::min(n * 10 + (*p++ - '0'), kLimit);
    return n;
}

// Appends one value through snprintf with a directive this file built, sizing the text first
// so that no value is ever cut.
template <class T>
void appendPrintf(std::string& out, const std::string& directive, T value) {
    char small[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(n) + 1);
    std::snprintf(&out[old], static_cast<std::size_t>(n) + 1, directive.c_str(), value);
#pragma GCC diagnostic pop
    out.resize(old + static_cast<std::size_t>(n));
}

// Encodes a wide text (one code point per wchar_t) as UTF-8.
std::string wideToUtf8(const wchar_t* text) {
    std::string out;
    for (; *text != L'\0'; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

// Appends a text argument: cut to the precision, quotes doubled inside a literal, then
// padded to the width. %b and %8 never cut a UTF-8 character in two.
void appendText(std::string& out, const Conversion& c, const char* text, bool utf8, bool inLiteral) {
    if (text == nullptr) text = "(null)";
    std::size_t n = c.precision >= 0 ? strnlen(text, static_cast<std::size_t>(c.precision)) : std::strlen(text);
    if (utf8 && c.precision >= 0) n = mmdb::utf8PrefixLength(text, n);

    const std::string_view value(text, n);
    const std::size_t quotes = inLiteral ? static_cast<std::size_t>(std::count(value.begin(), value.end(), '\'')) : 0;
    const std::size_t written = n + quotes;
    const std::size_t pad =
        c.width > 0 && written < static_cast<std::size_t>(c.width) ? static_cast<std::size_t>(c.width) - written : 0;
    if (pad > 0 && !c.leftAlign()) out.append(pad, ' ');
    if (quotes == 0) {
        out.append(value);
    } else {
        out.reserve(out.size() + written);
        for (const char ch : value) {
            out += ch;
            if (ch == '\'') out += '\'';
        }
    }
    if (pad > 0 && c.leftAlign()) out.append(pad, ' ');
}

// Appends an integer in decimal, as "%d" (and its kin without flags, width or precision) writes it.
template <class T>
void appendDecimal(std::string& out, T value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Reads and appends an integer conversion with the argument type its length asks for. The
// plain decimal ones (%d, %i, %u, %ld, %lld, ... without flags, width or precision), which
// nearly every SQL text uses for its ids, are written directly; the others go through snprintf.
void appendInteger(std::string& out, const Conversion& c, va_list& args) {
    const bool isSigned = c.type == 'd' || c.type == 'i';
    const Length l = c.length;
    const bool plain = (isSigned || c.type == 'u') && c.flags.empty() && c.width < 0 && c.precision < 0 &&
                       l != Length::h && l != Length::hh;
    const std::string directive = plain ? std::string() : c.directive();
    auto append = [&](auto value) {
        if (plain) appendDecimal(out, value);
        else appendPrintf(out, directive, value);
    };
    if (l == Length::ll) {
        if (isSigned) append(va_arg(args, long long));
        else append(va_arg(args, unsigned long long));
    } else if (l == Length::l) {
        if (isSigned) append(va_arg(args, long));
        else append(va_arg(args, unsigned long));
    } else if (l == Length::j) {
        if (isSigned) append(va_arg(args, std::intmax_t));
        else append(va_arg(args, std::uintmax_t));
    } else if (l == Length::z) {
        if (isSigned) append(va_arg(args, ssize_t));
        else append(va_arg(args, std::size_t));
    } else if (l == Length::t) {
        const std::ptrdiff_t value = va_arg(args, std::ptrdiff_t);
        if (isSigned) append(value);
        else append(static_cast<std::size_t>(value));
    } else {  // none, h, hh: promoted to int; snprintf narrows
        if (isSigned) append(va_arg(args, int));
        else append(va_arg(args, unsigned int));
    }
}

// Parses the conversion that starts after a '%' at `p`. Reads `*` widths and precisions
// from `args`. Answers the character after the conversion, or null when it is not one
// this formatter knows (then nothing is read from `args` beyond the `*` values).
const char* parseConversion(const char* p, Conversion& c, va_list& args) {
    static constexpr const char* kTypes = "diouxXeEfFgGaAcsSpnb";
    // A conversion letter right after the '%' (none of them can start a flag, width, precision
    // or length): the common case, read at once.
    if (*p != '\0' && std::strchr(kTypes, *p)) {
        c.type = *p;
        return p + 1;
    }
    // "%8" followed by anything that cannot continue a printf directive is the UTF-8 text
    // conversion; "%8d", "%8s", "%8.2f" stay printf widths.
    if (p[0] == '8' && (p[1] == '\0' || !std::strchr("0123456789.hlLqjzZtI$diouxXeEfFgGaAcsSpnb", p[1]))) {
        c.type = '8';
        return p + 1;
    }
    while (*p != '\0' && std::strchr("-+ #0", *p)) c.flags += *p++;
    if (*p == '*') {
        c.width = va_arg(args, int);
        if (c.width < 0) {  // a negative width means left-aligned
            c.flags += '-';
            c.width = c.width == INT32_MIN ? INT32_MAX : -c.width;
        }
        ++p;
    } else {
        if (isDigit(*p)) c.width = readNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            c.precision = va_arg(args, int);
            if (c.precision < 0) c.precision = -1;  // as if none was given
            ++p;
        } else {
            c.precision = readNumber(p);
        }
    }
    if (std::strncmp(p, "I64", 3) == 0 || std::strncmp(p, "ll", 2) == 0) {
        c.length = Length::ll;
        p += *p == 'I' ? 3 : 2;
    } else if (std::strncmp(p, "I32", 3) == 0) {
        p += 3;
    } else if (std::strncmp(p, "hh", 2) == 0) {
        c.length = Length::hh;
        p += 2;
    } else if (*p == 'q') {
        c.length = Length::ll;
        ++p;
    } else if (*p == 'Z') {
        c.length = Length::z;
        ++p;
    } else if (*p != '\0' && std::strchr("hlLjzt", *p)) {
        static constexpr Length kSingle[] = {Length::h, Length::l, Length::L, Length::j, Length::z, Length::t};
        c.length = kSingle[std::strchr("hlLjzt", *p) - "hlLjzt"];
        ++p;
    }
    if (*p == '\0' || !std::strchr(kTypes, *p)) return nullptr;
    c.type = *p;
    return p + 1;
}

}  // namespace

void appendSql(std::string& out, const char* format, va_list source) {
    if (format == nullptr) return;
    va_list args;
    va_copy(args, source);
    bool inLiteral = false;
    const char* p = format;
    while (*p != '\0') {
        // The plain text up to the next '%', in one piece; its quotes open and close literals.
        const char* run = p;
        for (p += std::strcspn(p, "%'"); *p == '\''; p += std::strcspn(p, "%'")) {
            inLiteral = !inLiteral;
            ++p;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        if (*p == '\0') break;
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        if (p[1] == 'd') {  // the conversion of nearly every id in an SQL text: no parsing needed
            appendDecimal(out, va_arg(args, int));
            p += 2;
            continue;
        }
        Conversion c;
        const char* next = parseConversion(p + 1, c, args);
        if (next == nullptr) {  // not a conversion: a plain '%', scanning goes on after it
            out += *p++;
            continue;
        }
        p = next;
        switch (c.type) {
        case 's':
            if (c.length != Length::l) {
                appendText(out, c, va_arg(args, const char*), false, inLiteral);
                break;
            }
            [[fallthrough]];
        case 'S': {  // a wide text, written as UTF-8
            const wchar_t* wide = va_arg(args, const wchar_t*);
            appendText(out, c, wide ? wideToUtf8(wide).c_str() : nullptr, true, inLiteral);
            break;
        }
        case 'b':
        case '8':
            appendText(out, c, va_arg(args, const char*), true, inLiteral);
            break;
        case 'c': {  // a NUL character is left out: it would end the SQL text
            const char text[2] = {static_cast<char>(va_arg(args, int)), '\0'};
            Conversion asText = c;
            asText.precision = -1;
            appendText(out, asText, text, false, inLiteral);
            break;
        }
        case 'p':
            appendPrintf(out, c.directive(), va_arg(args, void*));
            break;
        case 'n':
            (void)va_arg(args, void*);  // never write through a pointer taken from a format
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            if (c.length == Length::L) appendPrintf(out, c.directive(), va_arg(args, long double));
            else {
                c.length = Length::None;
                appendPrintf(out, c.directive(), va_arg(args, double));
            }
            break;
        default:
            appendInteger(out, c, args);
            break;
        }
    }
    va_end(args);
}

std::string formatSql(const char* format, va_list args) {
    std::string out;
    appendSql(out, format, args);
    return out;
}

std::string formatSqlv(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = formatSql(format, args);
    va_end(args);
    return out;
}

}  // namespace mmdb::db
