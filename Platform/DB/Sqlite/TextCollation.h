#pragma once

// Text comparison as on the production server: case and trailing blanks ignored.

namespace mmdb::db {

// Letters are folded as the "C" locale folds them (A-Z only, whatever locale the program set):
// names and an index ordered by the collation must never see the order change under them.
constexpr int foldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The schema's MMTEXT collation, in the form SQLite calls it.
int compareText(void*, int lengthA, const void* a, int lengthB, const void* b);

}  // namespace mmdb::db
