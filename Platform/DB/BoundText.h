#pragma once

// The one rule for the texts the table layer hands a database, the same on every back end.
//
// Texts are UTF-8. The server keeps nothing else in a text column: its conversion turns a stray
// byte into U+FFFD (one byte becomes three, so a text that fits its column no longer does),
// while the embedded database keeps whatever bytes it is given. Neither may decide alone, so the
// layer decides before either sees the text:
//  - An incomplete character at the end of a text is dropped whole. That is what a byte-wise
//    cut into a fixed-width field leaves (a name copied into a record field cut at its width);
//    the text then stores, and finds, as the whole characters before the cut. Every bound text
//    is treated so, values compared in a WHERE as much as values written, so a row written from
//    a cut text is found again by the same cut text.
//  - Any other byte that is not part of a well-formed character, and a NUL (which no server
//    text holds), is refused: the statement fails with kInvalidText and a text naming the
//    parameter, the byte and its offset, and writes nothing. Storing the bytes exactly is not
//    open to the server (its text columns hold UTF-8 only; binary columns are not text
//    columns), and changing them would be silent.
// The rule holds for plain ('s') and Unicode ('u') columns alike: on both back ends both are
// UTF-8 texts; they differ only in what their width counts (bytes, characters).
//
//   const TextCheck check = checkText(text);
//   if (check.refusedAt != TextCheck::kNone) return refuse(...);
//   bind(text.substr(0, check.length));
//
// Pure functions; thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace mmdb::db {

struct TextCheck {
    static constexpr std::size_t kNone = std::string_view::npos;
    std::size_t length;     // the bytes to bind: the text without an incomplete character at its end
    std::size_t refusedAt;  // offset of the first byte the rule refuses, or kNone
};

TextCheck checkText(std::string_view text);

// Offset of the first byte of a statement's own text that the rule refuses, or kNone. A
// statement's text is never shortened: an incomplete character at its end is refused too.
std::size_t refusedStatementByte(std::string_view statement);

// The failure's text for a bound text the rule refused (`parameter` numbered from 1) and for a
// statement whose own text it refused; `statement` is shown through the log's redaction.
std::string refusedTextMessage(int parameter, std::string_view text, std::size_t at, std::string_view statement);
std::string refusedStatementMessage(std::string_view statement, std::size_t at);

}  // namespace mmdb::db
