#pragma once

// The table descriptions the layer can find by name (without regard to case), so that a
// statement over tables other than its binding's knows their columns (which hold time stamps):
//  - the tables the row model declares, handed over once at load time by a look-up function;
//  - the tables created through createTable() in this process (tables described by hand).
// Thread-safe.

#include <cstdint>
#include <string_view>

#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

using DeclaredTableLookup = const TableDesc* (*)(std::string_view name);

// Installs the row model's look-up of its declared tables.
void setDeclaredTables(DeclaredTableLookup lookup);
// Remembers a description (kept by pointer: it must outlive the process's use of the layer).
void noteTable(const TableDesc& desc);
// The description of a table, or null when the layer knows none.
const TableDesc* findTable(std::string_view name);
// Changes whenever findTable() may answer differently; what is derived from its answers (the
// statements planned per connection) is kept only while it stays the same.
std::uint64_t tableDirectoryVersion();

}  // namespace mmdb::db
