#include "Platform/DB/Odbc/Utf16.h"

#include "Platform/Util/SafeString.h"

namespace mmdb::db::odbc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at text[at], advancing at; a malformed one (bad lead or continuation
// byte, overlong form, surrogate, beyond U+10FFFF) gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, least = 0x10000;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, least = 0x80;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return code;
}

}  // namespace

void appendUtf16(std::u16string& out, std::string_view utf8) {
    out.reserve(out.size() + utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            out += static_cast<char16_t>(utf8[at++]);
            continue;
        }
        const char32_t code = decodeUtf8(utf8, at);
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
}

void appendUtf8(std::string& out, std::u16string_view utf16) {
    out.reserve(out.size() + utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        const char16_t unit = utf16[at];
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
                   utf16[at + 1] <= 0xDFFF) {
            mmdb::appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{utf16[++at]} - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            mmdb::appendUtf8(out, kReplacement);
        } else {
            mmdb::appendUtf8(out, unit);
        }
    }
}

}  // namespace mmdb::db::odbc
