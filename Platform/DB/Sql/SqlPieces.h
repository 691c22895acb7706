#pragma once

// The working form of a text under translation (SqlTranslator.h): its tokens as pieces that
// rewrites replace, insert and drop, with the helpers that find their way around them. Internal
// to the translation module; not installed.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Sql/SqlTokenizer.h"

namespace mmdb::db::sql::pieces {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A token of the text being rewritten. Rewrites insert pieces of their own text (kind Other,
// which the structure helpers below do not read: a parenthesis inserted as Other is invisible
// to them, one inserted as Operator is not).
struct Piece {
    TokenKind kind = TokenKind::Other;
    std::string text;
    int parameter = -1;  // index of a `?` placeholder in the input, or -1
};

using Pieces = std::vector<Piece>;

inline bool isWord(const Piece& p, std::string_view word) {
    return p.kind == TokenKind::Identifier && equalsIgnoreCase(p.text, word);
}
inline bool isOp(const Piece& p, std::string_view op) { return p.kind == TokenKind::Operator && p.text == op; }
inline bool isTrivia(const Piece& p) { return p.kind == TokenKind::Whitespace || p.kind == TokenKind::Comment; }
inline bool isOneOf(const Piece& p, std::initializer_list<std::string_view> words) {
    return p.kind == TokenKind::Identifier &&
           std::any_of(words.begin(), words.end(), [&](std::string_view w) { return equalsIgnoreCase(p.text, w); });
}

inline std::size_t nextSig(const Pieces& v, std::size_t i) {
    for (std::size_t j = i + 1; j < v.size(); ++j)
        if (!isTrivia(v[j])) return j;
    return npos;
}

inline std::size_t prevSig(const Pieces& v, std::size_t i) {
    for (std::size_t j = i; j-- > 0;)
        if (!isTrivia(v[j])) return j;
    return npos;
}

// Index of the ')' matching the '(' at `open`, or npos when the text ends first.
inline std::size_t matchParen(const Pieces& v, std::size_t open) {
    int depth = 0;
    for (std::size_t j = open; j < v.size(); ++j) {
        if (isOp(v[j], "(")) ++depth;
        if (isOp(v[j], ")") && --depth == 0) return j;
    }
    return npos;
}

// First index in [from, to) of a ',' at the nesting level of `from`, or `to`.
inline std::size_t topLevelComma(const Pieces& v, std::size_t from, std::size_t to) {
    int depth = 0;
    for (std::size_t j = from; j < to; ++j) {
        if (isOp(v[j], "(")) ++depth;
        if (isOp(v[j], ")")) --depth;
        if (depth == 0 && isOp(v[j], ",")) return j;
    }
    return to;
}

inline Piece text(std::string s) { return Piece{TokenKind::Other, std::move(s), -1}; }
inline Piece op(std::string s) { return Piece{TokenKind::Operator, std::move(s), -1}; }

inline Pieces slice(Pieces& v, std::size_t from, std::size_t to) {
    return Pieces(std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(from)),
                  std::make_move_iterator(v.begin() + static_cast<std::ptrdiff_t>(to)));
}

inline void replaceRange(Pieces& v, std::size_t from, std::size_t toInclusive, Pieces replacement) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(toInclusive) + 1);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(replacement.begin()),
             std::make_move_iterator(replacement.end()));
}

inline void insertAt(Pieces& v, std::size_t at, Piece p) {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
}

}  // namespace mmdb::db::sql::pieces
