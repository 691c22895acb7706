#pragma once

// The value of a bound procedure input (a column value object) as the layer passes it on.

#include "Platform/DB/SqlValue.h"

class ZKDBDataTypeBase;

namespace mmdb::db {

SqlValue inputValue(const ZKDBDataTypeBase& value);

}  // namespace mmdb::db
