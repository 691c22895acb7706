/*
 * Collects the scan loop's tokens as views into the input, valid only while that text lives, and
 * turns string tokens back into their values.
 */
#include "Platform/DB/Sql/SqlTokenizer.h"

#include <algorithm>
#include <cctype>

#include "Platform/DB/Sql/SqlTokenScan.h"

namespace mmdb::db::sql {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string literalValue(const Token& token) {
    std::string_view t = token.text;
    if (token.kind == TokenKind::NString) t.remove_prefix(1);
    // A token that does not start with a quote comes back unchanged.
    if (t.empty() || t.front() != '\'') return std::string(t);
    t.remove_prefix(1);
    // An unterminated literal has no closing quote, so only the opening one is removed.
    if (!token.unterminated && !t.empty()) t.remove_suffix(1);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        out += t[i];
        // Skips the second quote of a doubled pair, so 'it''s' gives it's.
        if (t[i] == '\'' && i + 1 < t.size() && t[i + 1] == '\'') ++i;
    }
    return out;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    // A first guess at the token count, about one token per three bytes.
    out.reserve(s.size() / 3 + 1);
    tokenize(s, out);
    return out;
}

void tokenize(std::string_view s, std::vector<Token>& out) {
    out.clear();
    scan::tokens(s, [&](TokenKind kind, std::size_t begin, std::size_t end, bool unterminated) {
        out.push_back(Token{kind, s.substr(begin, end - begin), unterminated});
        return true;
    });
}

}  // namespace mmdb::db::sql
