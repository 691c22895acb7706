#pragma once

// The column names of an index's list ("MediaId, SideNumber"), read at compile time by the row
// model's checks and at run time by the schema (SecondaryIndex.h). Kept apart and light: every
// table header includes it.

#include <cstddef>
#include <string_view>

namespace mmdb::db {

// Steps through an index's list: the column that starts at `at`, blanks around it dropped, with
// `at` moved past its comma; false once the list is read. Usable at compile time (the row model
// checks each declared list against its table's columns).
constexpr bool nextIndexColumn(std::string_view list, std::size_t& at, std::string_view& column) {
    if (at > list.size()) return false;
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    column = list.substr(at, end - at);
    while (!column.empty() && column.front() == ' ') column.remove_prefix(1);
    while (!column.empty() && column.back() == ' ') column.remove_suffix(1);
    at = end + 1;
    return true;
}

}  // namespace mmdb::db
