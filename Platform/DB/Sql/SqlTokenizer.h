#pragma once

// Splits an SQL text (SQL Server's dialect, as the data-access code builds it) into tokens, so
// that translation, parameterisation and log redaction never look inside a literal or a
// bracketed name by accident. Every byte of the input lands in exactly one token, so joining
// the token texts gives the input back.
//
//   for (const Token& t : tokenize("SELECT a FROM t WITH (NOLOCK) WHERE b = N'x'"))
//       if (t.kind == TokenKind::NString) ...
//
// Pure function; thread-safe.

#include <string>
#include <string_view>
#include <vector>

namespace mmdb::db::sql {

enum class TokenKind {
    Whitespace,        // blanks, tabs, line breaks
    Comment,           // -- to end of line, or /* ... */
    Identifier,        // names and keywords (also @var, #temp)
    QuotedIdentifier,  // [name], "name" or `name`
    String,            // 'text' with '' as an escaped quote
    NString,           // N'text' (the N glued to the quote)
    Number,            // 12, 1.5, .5, 1e3, 0x1F
    Parameter,         // ? or ?NNN
    Operator,          // operators and punctuation: ( ) , . ; = <> += ...
    Other,             // any byte that starts no other token
};

struct Token {
    TokenKind kind = TokenKind::Other;
    std::string_view text;     // a view into the tokenized input
    bool unterminated = false; // literal, quoted name or comment that runs to the end of the text
};

std::vector<Token> tokenize(std::string_view sql);
// The same into `out` (cleared first), reusing its room.
void tokenize(std::string_view sql, std::vector<Token>& out);

// Case-insensitive comparison of ASCII words (SQL keywords and names).
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// The text of a 'string' or N'string' token without its quotes, with '' turned back into '.
std::string literalValue(const Token& token);

// True for tokens that carry no meaning for the statement (whitespace, comments).
inline bool isTrivia(const Token& t) { return t.kind == TokenKind::Whitespace || t.kind == TokenKind::Comment; }

}  // namespace mmdb::db::sql
