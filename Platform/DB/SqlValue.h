#pragma once

// One value crossing the table layer: a statement parameter, a procedure argument or a column
// of a procedure's result row.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace mmdb::db {

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }

// Makes `v` the text given; a value that already holds a text keeps its room.
inline void setText(SqlValue& v, std::string_view text) {
    if (auto* kept = std::get_if<std::string>(&v)) kept->assign(text);
    else v.emplace<std::string>(text);
}

// Convenience readers: a value of another type converts as SQLite would (text to number and
// number to text); NULL reads as 0 or "". The numeric ones are inline: a result row's columns
// are read through them.
inline std::int64_t asInt(const SqlValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

inline double asReal(const SqlValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

std::string asText(const SqlValue& v);

}  // namespace mmdb::db
