/*
 * Derives secondary-index names from a table and its column list, so the same inputs always give
 * the same name. A name longer than 63 bytes is cut and ends with a hash of the full name, which
 * keeps long names with a shared prefix apart.
 */
#include "Platform/DB/SecondaryIndex.h"

#include <cstdint>
#include <cstdio>

namespace mmdb::db {
namespace {

constexpr std::size_t kLongestName = 63;  // the server's identifiers

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint32_t stableHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace

std::vector<std::string> indexColumns(std::string_view list) {
    std::vector<std::string> columns;
    std::size_t at = 0;
    for (std::string_view column; nextIndexColumn(list, at, column);) columns.emplace_back(column);
    return columns;
}

std::string indexName(std::string_view table, std::string_view list) {
    std::string name = std::string(table) + "_ix";
    for (const std::string& column : indexColumns(list)) name += "_" + column;
    if (name.size() <= kLongestName) return name;
    char hash[10];
    std::snprintf(hash, sizeof hash, "_%08x", stableHash(name));
    // "_%08x" is 9 bytes (10 with the NUL in the buffer), so a 70-byte name keeps 54 bytes plus
    // the suffix: 63 in all.
    return name.substr(0, kLongestName - 9) + hash;
}

}  // namespace mmdb::db
