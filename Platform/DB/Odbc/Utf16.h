#pragma once

// UTF-8 to UTF-16 and back, for the ODBC driver's wide-character calls. Every valid UTF-8 text
// round-trips exactly (characters beyond the Basic Multilingual Plane as surrogate pairs).
// The output's capacity is reused, so a caller that keeps its buffer allocates only when a
// longer text comes.
//
//   std::u16string wide;
//   appendUtf16(wide, "Täpe 01 🎞");
//
// Pure functions; thread-safe.

#include <string>
#include <string_view>

namespace mmdb::db::odbc {

// Appends the UTF-16 form of `utf8`. A byte that starts no valid sequence becomes U+FFFD (the
// table layer never hands such a text on: BoundText.h refuses it first).
void appendUtf16(std::u16string& out, std::string_view utf8);

// Appends the UTF-8 form of `utf16`. An unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view utf16);

}  // namespace mmdb::db::odbc
