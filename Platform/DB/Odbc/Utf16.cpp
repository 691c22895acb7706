/*
 * Converts between UTF-8 and UTF-16 by appending to the caller's string: ASCII bytes and units are
 * copied one for one, and other characters are decoded to a code point and re-encoded, with
 * surrogate pairs above U+FFFF and U+FFFD for whatever cannot be decoded.
 */
#include "Platform/DB/Odbc/Utf16.h"

#include "Platform/Util/SafeString.h"
#include "Platform/Util/Utf8Sequence.h"

namespace mmdb::db::odbc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at text[at], advancing at; a malformed one (or one cut short by the
// end of the text) gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    const Utf8Sequence next = utf8SequenceAt(text, at);
    if (next.kind != Utf8Sequence::Character) {
        ++at;
        return kReplacement;
    }
    at += next.length;
    return next.code;
}

}  // namespace

void appendUtf16(std::u16string& out, std::string_view utf8) {
    // Each UTF-8 byte yields at most one UTF-16 unit (a four-byte sequence gives two), so this
    // reserve covers the whole output.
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
            // E.g. U+1F600: 0x1F600 - 0x10000 = 0xF600, whose high ten bits 0x3D give 0xD83D and
            // whose low ten bits 0x200 give 0xDE00.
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
            // A high surrogate without a following low one, or a stray low one, consumes one unit
            // and gives U+FFFD.
            mmdb::appendUtf8(out, kReplacement);
        } else {
            mmdb::appendUtf8(out, unit);
        }
    }
}

}  // namespace mmdb::db::odbc
