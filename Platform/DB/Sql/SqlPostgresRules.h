#pragma once

// The rewrites that only the PostgreSQL target of the translation makes (SqlTranslator.h lists
// them), on the pieces of a text. Internal to the translation module; not installed.
//
// Each pass that can meet a construct the server cannot run with its meaning names it in
// `unsupported` (left as it is when already set) and leaves the text otherwise alone.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/DB/Sql/SqlPieces.h"

namespace mmdb::db::sql::postgres {

// A SQL Server type as the server spells it. `truth`: the conversion gives 0 or 1 (bit), so
// CAST(x AS bit) becomes CAST((x) <> 0 AS integer).
struct Type {
    std::string name;
    bool truth = false;
};

// The server's type for the SQL Server type `name` whose parenthesised part reads `size`
// ("50", "max", "10, 2"; empty when there is none), or nullopt when `name` is no SQL Server type.
std::optional<Type> typeFor(std::string_view name, std::string_view size);

// LEN and LOG rewritten; the date and search functions that have no like on the server refused.
void rewriteFunctions(pieces::Pieces& v, std::string& unsupported);

// ORDER BY items sort NULL first ascending and last descending, as SQL Server and SQLite do
// (the server's default is the other way round): NULLS FIRST / NULLS LAST added where not written.
void orderNullsFirst(pieces::Pieces& v);

// GetUTCDate() and NEWID() -> placeholders for the values the table layer gives
// (kClockParameter, kRandomParameter).
void layerValuesAsParameters(pieces::Pieces& v);

// [name], "name", a string alias and a name the server reserves -> "name" in lower case.
void quoteNames(pieces::Pieces& v);

// SQL Server's precedence kept (~x, chains mixing + - with & | ^), ^ -> #, !< and !>, LIKE ->
// ILIKE ... ESCAPE '', hexadecimal numbers -> decimal.
void rewriteOperators(pieces::Pieces& v, std::string& unsupported);

}  // namespace mmdb::db::sql::postgres
