/*
 * Renders a value as text, reading NULL as an empty string.
 */
#include "Platform/DB/SqlValue.h"

namespace mmdb::db {

std::string asText(const SqlValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    // A double prints six decimals: 1.5 gives 1.500000.
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

}  // namespace mmdb::db
