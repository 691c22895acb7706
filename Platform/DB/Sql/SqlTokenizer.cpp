#include "Platform/DB/Sql/SqlTokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace mmdb::db::sql {
namespace {

// ASCII classes, the same under every locale (bytes from 0x80 up are parts of names).
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isIdentStart(unsigned char c) { return isLetter(c) || c == '_' || c == '@' || c == '#' || c >= 0x80; }
bool isIdentChar(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80; }

// Longest operators first within each leading character. Compound assignments (+=, |=, ...)
// are single tokens: SQLite has none of them, so no valid SQLite text is split differently.
constexpr std::array<std::string_view, 18> kTwoCharOperators = {
    "<>", "<=", ">=", "!=", "!<", "!>", "==", "||", "<<", ">>",
    "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=",
};

// Scans a quoted run starting at `pos` (the opening quote); a doubled closing quote is an
// escaped one. Returns the end position; `closed` tells whether the closing quote was found.
std::size_t scanQuoted(std::string_view s, std::size_t pos, char close, bool& closed) {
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

std::size_t scanNumber(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    if (s[i] == '0' && i + 2 < n && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        isHexDigit(static_cast<unsigned char>(s[i + 2]))) {
        i += 2;
        while (i < n && isHexDigit(static_cast<unsigned char>(s[i]))) ++i;
        return i;
    }
    while (i < n && isDigit(s[i])) ++i;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i;
    }
    // An exponent only when digits follow, so "5END" stays a number followed by a keyword.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && isDigit(s[j])) {
            while (j < n && isDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string literalValue(const Token& token) {
    std::string_view t = token.text;
    if (token.kind == TokenKind::NString) t.remove_prefix(1);
    if (t.empty() || t.front() != '\'') return std::string(t);
    t.remove_prefix(1);
    if (!token.unterminated && !t.empty()) t.remove_suffix(1);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        out += t[i];
        if (t[i] == '\'' && i + 1 < t.size() && t[i + 1] == '\'') ++i;
    }
    return out;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    out.reserve(s.size() / 3 + 1);
    tokenize(s, out);
    return out;
}

void tokenize(std::string_view s, std::vector<Token>& out) {
    out.clear();
    const std::size_t n = s.size();
    std::size_t i = 0;
    auto push = [&](TokenKind kind, std::size_t end, bool unterminated = false) {
        out.push_back(Token{kind, s.substr(i, end - i), unterminated});
        i = end;
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const char next = i + 1 < n ? s[i + 1] : '\0';
        if (isSpace(c)) {
            std::size_t j = i;
            while (j < n && isSpace(static_cast<unsigned char>(s[j]))) ++j;
            push(TokenKind::Whitespace, j);
        } else if (c == '-' && next == '-') {
            std::size_t j = s.find('\n', i);
            push(TokenKind::Comment, j == std::string_view::npos ? n : j);
        } else if (c == '/' && next == '*') {
            std::size_t j = s.find("*/", i + 2);
            if (j == std::string_view::npos)
                push(TokenKind::Comment, n, true);
            else
                push(TokenKind::Comment, j + 2);
        } else if ((c == 'N' || c == 'n') && next == '\'') {
            bool closed = false;
            std::size_t j = scanQuoted(s, i + 1, '\'', closed);
            push(TokenKind::NString, j, !closed);
        } else if (c == '\'') {
            bool closed = false;
            std::size_t j = scanQuoted(s, i, '\'', closed);
            push(TokenKind::String, j, !closed);
        } else if (c == '[' || c == '"' || c == '`') {
            bool closed = false;
            std::size_t j = scanQuoted(s, i, c == '[' ? ']' : static_cast<char>(c), closed);
            push(TokenKind::QuotedIdentifier, j, !closed);
        } else if (isDigit(c) || (c == '.' && isDigit(static_cast<unsigned char>(next)) &&
                                  (out.empty() || (out.back().kind != TokenKind::Identifier &&
                                                   out.back().kind != TokenKind::QuotedIdentifier)))) {
            push(TokenKind::Number, scanNumber(s, i));
        } else if (isIdentStart(c)) {
            std::size_t j = i + 1;
            while (j < n && isIdentChar(static_cast<unsigned char>(s[j]))) ++j;
            push(TokenKind::Identifier, j);
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < n && isDigit(s[j])) ++j;
            push(TokenKind::Parameter, j);
        } else {
            const std::string_view two = s.substr(i, 2);
            bool matched = false;
            if (two.size() == 2)
                for (std::string_view op : kTwoCharOperators)
                    if (two == op) {
                        push(TokenKind::Operator, i + 2);
                        matched = true;
                        break;
                    }
            if (!matched) {
                static constexpr std::string_view kSingles = "(),.;+-*/%&|^~=<>!:";
                push(kSingles.find(static_cast<char>(c)) != std::string_view::npos ? TokenKind::Operator
                                                                                    : TokenKind::Other,
                     i + 1);
            }
        }
    }
}

}  // namespace mmdb::db::sql
