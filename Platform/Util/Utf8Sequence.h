#pragma once

// Reads UTF-8 one character at a time, by the Unicode standard's table of well-formed
// sequences: no overlong form, no surrogate, nothing beyond U+10FFFF.
//
//   for (std::size_t at = 0; at < text.size();) {
//       const Utf8Sequence next = utf8SequenceAt(text, at);
//       if (next.kind != Utf8Sequence::Character) break;   // text[at] starts no character
//       at += next.length;
//   }
//
// Pure function; thread-safe.

#include <cstddef>
#include <string_view>

namespace mmdb {

struct Utf8Sequence {
    enum Kind {
        Character,  // a whole, well-formed character of `length` bytes
        Malformed,  // the byte at `at` starts no character (or its character is broken)
        CutShort,   // the text ends inside a character whose bytes so far are well-formed
    };
    Kind kind;
    std::size_t length;  // bytes of the character (Character), else 0
    char32_t code;       // the character (Character), else 0
};

// The character that starts at text[at] (at < text.size()).
Utf8Sequence utf8SequenceAt(std::string_view text, std::size_t at);

}  // namespace mmdb
