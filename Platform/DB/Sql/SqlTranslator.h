#pragma once

// Turns an SQL text in SQL Server's dialect, as the data-access code builds it, into one that
// SQLite runs with the same meaning. Works on tokens, so literals and bracketed names are
// never rewritten by accident. Rewrites:
//   - table hints dropped: WITH (NOLOCK), with(READUNCOMMITTED), T(nolock), T (NOLOCK) alias,
//     ROWLOCK, UPDLOCK, HOLDLOCK, READPAST and the other lock hints, alone or in lists;
//   - SELECT [DISTINCT] TOP n / TOP (n)  ->  LIMIT n at the end of that same SELECT (before
//     its closing parenthesis when it is a sub-select);
//   - N'text' -> 'text'; a date-time literal that meets a time-stamp column -> the canonical
//     time-stamp text (SqlTimeColumns.h, SqlTimeLiteral.h); every other literal stays as written;
//   - ISNULL(a, b) -> ifnull(a, b);
//   - CONVERT(type, x [, style]) and CAST(x AS type) with SQL Server types -> CAST(x AS affinity);
//   - col += x, -=, *=, /=, %=, &=, |=  ->  col = col op (x);
//   - dbo. before a name dropped (functions are registered under their bare names);
//   - the value of a scalar sub-query, (SELECT x FROM ...), wrapped as mmdb_single_value(x), an
//     aggregate of the table layer that fails the statement when the sub-query gives several
//     rows, as the production server does (sub-queries with TOP or an aggregate, and those of
//     IN, EXISTS and FROM, are left alone);
//   - a number glued to a keyword ("5WHERE") gets a blank.
// Everything else passes unchanged. Pure function; thread-safe.
//
//   std::string sqlite = mmdb::db::sql::translate("SELECT TOP 1 a FROM t WITH (NOLOCK)");
//   // "SELECT  a FROM t LIMIT 1  " (blanks are kept, not tidied)

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Sql/SqlTimeColumns.h"

namespace mmdb::db::sql {

std::string translate(std::string_view sqlServerText, const TimeColumns& columns = {});

// As translate(), for a text whose values are already `?` placeholders. `parameterOrder`
// receives, for each `?` of the result in order, the index of the placeholder in the input
// it came from: rewrites move placeholders (TOP ? becomes a trailing LIMIT ?) or drop them
// (a CONVERT style argument).
std::string translateWithPlaceholders(std::string_view text, std::vector<int>& parameterOrder);

}  // namespace mmdb::db::sql
