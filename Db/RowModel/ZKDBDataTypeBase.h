#pragma once

// The column value types belong to the table layer, which binds them; this name stays for the
// row model and the code above it.
#include "Platform/DB/Values/ZKDBDataTypeBase.h"
