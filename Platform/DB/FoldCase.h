#pragma once

// Case folding for names and texts that compare without regard to case.

namespace mmdb::db {

// Letters are folded as the "C" locale folds them (A-Z only, whatever locale the program set):
// names and an index ordered by the collation must never see the order change under them.
constexpr int foldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace mmdb::db
