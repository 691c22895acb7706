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
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view name = list.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        columns.emplace_back(name);
        start = end + 1;
    }
    return columns;
}

std::string indexName(std::string_view table, std::string_view list) {
    std::string name = std::string(table) + "_ix";
    for (const std::string& column : indexColumns(list)) name += "_" + column;
    if (name.size() <= kLongestName) return name;
    char hash[10];
    std::snprintf(hash, sizeof hash, "_%08x", stableHash(name));
    return name.substr(0, kLongestName - 9) + hash;
}

}  // namespace mmdb::db
