#pragma once

// The sub-commands of the mmdb tool. Each answers the tool's exit status.

#include <string_view>

namespace mmdb::tool {

int schemaCreate();  // every table, in the database of the settings
// What the schema call makes, as SQL, for a back end: "embedded" or "odbc"; empty: the one the
// settings name (the embedded database without settings).
int schemaPrint(std::string_view backend);
int demo();          // a walk through the library: on the settings' (empty) database, or a fresh one

}  // namespace mmdb::tool
