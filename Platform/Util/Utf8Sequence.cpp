#include "Platform/Util/Utf8Sequence.h"

namespace mmdb {
namespace {

// What a lead byte starts: the character's length and the range its second byte must lie in
// (the narrower ranges after E0, ED, F0 and F4 rule out overlong forms, surrogates and values
// beyond U+10FFFF). Length 0: not a lead byte.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

Lead leadOf(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

Utf8Sequence utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const Lead lead = leadOf(first);
    if (lead.length == 0) return {Utf8Sequence::Malformed, 0, 0};
    if (lead.length == 1) return {Utf8Sequence::Character, 1, first};
    char32_t code = first & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (at + i >= text.size()) return {Utf8Sequence::CutShort, 0, 0};
        const unsigned char next = byte(at + i);
        const bool fits = i == 1 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
        if (!fits) return {Utf8Sequence::Malformed, 0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    return {Utf8Sequence::Character, lead.length, code};
}

}  // namespace mmdb
