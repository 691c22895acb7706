#pragma once

// The tokenizer's scanning loop (SqlTokenizer.h), for callers that act on tokens as they are
// found instead of collecting them: tokenize() collects every token; the literal key of a text
// (SqlToSqlite.h) only needs its literals, and copies the bytes between them in one go.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/DB/Sql/SqlTokenizer.h"

namespace mmdb::db::sql::scan {

// ASCII classes, the same under every locale (bytes from 0x80 up are parts of names).
enum CharClass : std::uint8_t {
    kDigit = 1,
    kLetter = 2,
    kHexDigit = 4,
    kSpace = 8,
    kIdentStart = 16,
    kIdentChar = 32,
    kOperatorChar = 64,  // an operator or punctuation of its own (the rest are "other" bytes)
    kSpecialStart = 128, // starts a token only by what follows it, or one of a kind of its own
};

inline constexpr std::string_view kOperatorChars = "(),.;+-*/%&|^~=<>!:";
inline constexpr std::string_view kSpecialStarts = "-/Nn'[\"`.?";

constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t k = 0;
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (digit) k |= kDigit;
        if (letter) k |= kLetter;
        if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) k |= kHexDigit;
        if (c == ' ' || (c >= '\t' && c <= '\r')) k |= kSpace;
        if (letter || c == '_' || c == '@' || c == '#' || c >= 0x80) k |= kIdentStart;
        if (letter || digit || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80) k |= kIdentChar;
        if (c != 0 && kOperatorChars.find(static_cast<char>(c)) != std::string_view::npos) k |= kOperatorChar;
        if (c != 0 && kSpecialStarts.find(static_cast<char>(c)) != std::string_view::npos) k |= kSpecialStart;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}();

inline bool is(char c, CharClass k) { return (kClasses[static_cast<unsigned char>(c)] & k) != 0; }

// Scans a quoted run starting at `pos` (the opening quote); a doubled closing quote is an
// escaped one. Returns the end position; `closed` tells whether the closing quote was found.
inline std::size_t quoted(std::string_view s, std::size_t pos, char close, bool& closed) {
    std::size_t i = pos + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            closed = true;
            return i + 1;
        }
        ++i;
    }
    closed = false;
    return s.size();
}

inline std::size_t number(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    if (s[i] == '0' && i + 2 < n && (s[i + 1] == 'x' || s[i + 1] == 'X') && is(s[i + 2], kHexDigit)) {
        i += 2;
        while (i < n && is(s[i], kHexDigit)) ++i;
        return i;
    }
    while (i < n && is(s[i], kDigit)) ++i;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is(s[i], kDigit)) ++i;
    }
    // An exponent only when digits follow, so "5END" stays a number followed by a keyword.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && is(s[j], kDigit)) {
            while (j < n && is(s[j], kDigit)) ++j;
            i = j;
        }
    }
    return i;
}

// The end of the operator (or other byte) at `i`, and its kind. Compound assignments (+=, |=,
// ...) are single tokens: SQLite has none of them, so no valid SQLite text is split differently.
// The two-character operators: <> <= >= != !< !> == || << >> += -= *= /= %= &= |= ^=.
inline std::size_t punctuation(std::string_view s, std::size_t i, TokenKind& kind) {
    kind = TokenKind::Operator;
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    bool pair = false;
    switch (c) {
        case '<': pair = next == '>' || next == '=' || next == '<'; break;
        case '>': pair = next == '=' || next == '>'; break;
        case '!': pair = next == '=' || next == '<' || next == '>'; break;
        case '|': pair = next == '|' || next == '='; break;
        case '=': case '+': case '-': case '*': case '/': case '%': case '&': case '^': pair = next == '='; break;
        default: break;
    }
    if (pair) return i + 2;
    if (!is(c, kOperatorChar)) kind = TokenKind::Other;
    return i + 1;
}

// Calls `on(kind, begin, end, unterminated)` for each token of `s` in order (every byte lands
// in exactly one token); stops as soon as `on` answers false, and answers whether it ran to
// the end.
template <class OnToken>
bool tokens(std::string_view s, OnToken&& on) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    TokenKind last = TokenKind::Whitespace;  // of the previous token; none yet
    bool any = false;
    while (i < n) {
        const char c = s[i];
        const std::uint8_t classes = kClasses[static_cast<unsigned char>(c)];
        // The byte after this one is read only by the starts that depend on it.
        auto followedBy = [&](char wanted) { return i + 1 < n && s[i + 1] == wanted; };
        TokenKind kind;
        std::size_t end;
        bool unterminated = false;
        // Names and plain operators first, the most common starts: a name start is a name unless
        // it is the 'N' of a national text; a byte that is no space, digit or special start is
        // an operator or other byte. The rest are told apart in order below.
        if ((classes & kIdentStart) != 0 && !((c == 'N' || c == 'n') && followedBy('\''))) {
            end = i + 1;
            while (end < n && is(s[end], kIdentChar)) ++end;
            kind = TokenKind::Identifier;
        } else if ((classes & (kSpace | kDigit | kSpecialStart)) == 0) {
            end = punctuation(s, i, kind);
        } else if (is(c, kSpace)) {
            end = i + 1;
            while (end < n && is(s[end], kSpace)) ++end;
            kind = TokenKind::Whitespace;
        } else if (c == '-' && followedBy('-')) {
            end = s.find('\n', i);
            if (end == std::string_view::npos) end = n;
            kind = TokenKind::Comment;
        } else if (c == '/' && followedBy('*')) {
            end = s.find("*/", i + 2);
            unterminated = end == std::string_view::npos;
            end = unterminated ? n : end + 2;
            kind = TokenKind::Comment;
        } else if ((c == 'N' || c == 'n') && followedBy('\'')) {
            bool closed = false;
            end = quoted(s, i + 1, '\'', closed);
            unterminated = !closed;
            kind = TokenKind::NString;
        } else if (c == '\'') {
            bool closed = false;
            end = quoted(s, i, '\'', closed);
            unterminated = !closed;
            kind = TokenKind::String;
        } else if (c == '[' || c == '"' || c == '`') {
            bool closed = false;
            end = quoted(s, i, c == '[' ? ']' : c, closed);
            unterminated = !closed;
            kind = TokenKind::QuotedIdentifier;
        } else if (is(c, kDigit) || (c == '.' && i + 1 < n && is(s[i + 1], kDigit) &&
                                     !(any && (last == TokenKind::Identifier || last == TokenKind::QuotedIdentifier)))) {
            end = number(s, i);
            kind = TokenKind::Number;
        } else if (c == '?') {
            end = i + 1;
            while (end < n && is(s[end], kDigit)) ++end;
            kind = TokenKind::Parameter;
        } else {
            end = punctuation(s, i, kind);
        }
        if (!on(kind, i, end, unterminated)) return false;
        last = kind;
        any = true;
        i = end;
    }
    return true;
}

}  // namespace mmdb::db::sql::scan
