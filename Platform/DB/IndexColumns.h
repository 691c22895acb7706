#pragma once

// The column names of an index's list ("MediaId, SideNumber"), read at compile time by the row
// model's checks and at run time by the schema (SecondaryIndex.h). Kept apart and light: every
// table header includes it.
//
// A list may end with `rowid`, the table's insertion order, for a newest-first read that breaks
// ties of its time column by the row inserted last ("StateChangeTime DESC, rowid DESC"): the
// index then gives that order with no sort on both back ends. The embedded database's indexes
// end with the row id already; the server's take its rowid column.

#include <cstddef>
#include <string_view>

namespace mmdb::db {

// The insertion-order column that the table layer breaks ties of an ORDER BY with.
inline constexpr std::string_view kInsertionOrderColumn = "rowid";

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
