#pragma once

// Tables (and views over owned tables) that no data-access class owns but the system's SQL texts and the embedded procedures
// read or write: jobs, tasks, notifications, index caches and the like, kept by other services
// of the product. Each is declared once here, with the columns the texts use, in SQLite's
// dialect (text columns compare as the production server does: collation MMTEXT).

#include <array>
#include <span>

namespace mmdb::embedded {

struct UnownedTable {
    const char* name;
    const char* ddl;  // CREATE TABLE IF NOT EXISTS …
    // Secondary indexes, column lists as TableDesc::indexes has them; unused entries null.
    std::array<const char*, 3> indexes{};
};

std::span<const UnownedTable> unownedTables();

}  // namespace mmdb::embedded
