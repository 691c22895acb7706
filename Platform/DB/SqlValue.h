#pragma once

// One value crossing the table layer: a statement parameter, a procedure argument or a column
// of a procedure's result row.

#include <cstdint>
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
// number to text); NULL reads as 0 or "".
std::int64_t asInt(const SqlValue& v);
double asReal(const SqlValue& v);
std::string asText(const SqlValue& v);

}  // namespace mmdb::db
