#pragma once

// Two rules of the production server that the table layer holds on every back end:
//  - a text longer than its column's declared width is refused (the statement fails and writes
//    nothing), never stored whole or cut;
//  - a scalar sub-query that gives more than one row fails its statement.
// The schema states each width as a named check; a refused write names the check, and the
// layer turns that into kTextTooLong with a text naming the table and column.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// The most a text column takes: bytes for a plain text, characters for a Unicode one. One less
// than its field's array, which keeps the terminating NUL. 0: unbounded (an owned text) or not
// a text.
int declaredTextWidth(const ColumnDesc& column);

// The name of a column's width check in the schema: "width:<table>.<column>:<width>".
std::string widthCheckName(const TableDesc& table, const ColumnDesc& column);

// The column a width check names, found in a database's message about a failed check.
struct WidthCheck {
    std::string table;
    std::string column;
    int width = 0;
};
std::optional<WidthCheck> findWidthCheck(std::string_view message);

// The layer's text of a refused over-wide write.
std::string textTooLongMessage(const WidthCheck& check);

// The layer's text of a scalar sub-query that gave several rows.
inline constexpr std::string_view kSubqueryRowsMessage =
    "a sub-query used as a value returned more than one row";

}  // namespace mmdb::db
