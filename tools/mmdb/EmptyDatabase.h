#pragma once

// Whether a database is empty: the demo walks only an empty one, so that a second run on the
// same database says so instead of failing half-way.

#include <string>

namespace mmdb::tool {

struct TableWithRows {
    std::string table;   // the first declared table that holds a row; empty: none does
    int returnCode = 0;  // not 0: reading `table` failed, for the reason in `error`
    std::string error;
};

// Reads one row of each declared table of the open database, in the schema call's order.
TableWithRows firstTableWithRows();

}  // namespace mmdb::tool
