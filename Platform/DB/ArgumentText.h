#pragma once

// Reads the argument text of an old-layer procedure call ("5,'a''b',N'name',-12,NULL") into
// values, so both layer modes reach the stand-ins with the same inputs.

#include <string_view>
#include <vector>

#include "Platform/DB/SqlValue.h"

namespace mmdb::db {

// False when the text is malformed (an open quote); values then holds what was read.
bool parseArgumentText(std::string_view text, std::vector<SqlValue>& values);

}  // namespace mmdb::db
