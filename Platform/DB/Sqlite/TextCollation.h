#pragma once

// Text comparison as on the production server: case and trailing blanks ignored.

#include "Platform/DB/FoldCase.h"

namespace mmdb::db {

// The schema's MMTEXT collation, in the form SQLite calls it.
int compareText(void*, int lengthA, const void* a, int lengthB, const void* b);

}  // namespace mmdb::db
