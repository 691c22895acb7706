#pragma once

// The column value object of time stamp ("t") columns: a ZKTIMESTAMP_STRUCT, zero while unset.
// Setting it NULL keeps the time fields (as the base does).

#include "Platform/DB/Values/ZKDBCompositeType.h"

class ZKDB_datetime : public ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5> {
public:
    // A zeroed time stamp, NULL, not updated.
    ZKDB_datetime() = default;
    // The time given, not NULL, updated.
    ZKDB_datetime(const ZKTIMESTAMP_STRUCT& value) : ZKDBCompositeType(value) {}
};
