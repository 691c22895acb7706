#pragma once

// Turns an SQL text in SQL Server's dialect, as the data-access code builds it, into one that a
// target database runs with the same meaning: SQLite (the embedded database) or PostgreSQL (the
// server, reached through ODBC). Works on tokens, so literals and bracketed names are never
// rewritten by accident. Everything not listed passes unchanged. Pure functions; thread-safe.
//
//   std::string sqlite = mmdb::db::sql::translate("SELECT TOP 1 a FROM t WITH (NOLOCK)");
//   // "SELECT  a FROM t LIMIT 1  " (blanks are kept, not tidied)
//   std::string server = translate("x = ISNULL([Name], N'')", {}, Target::Postgres);
//   // "x = COALESCE(\"name\", '')"
//
// Both targets:
//   - table hints dropped: WITH (NOLOCK), with(READUNCOMMITTED), T(nolock), T (NOLOCK) alias,
//     ROWLOCK, UPDLOCK, HOLDLOCK, READPAST and the other lock hints, alone or in lists;
//   - SELECT [DISTINCT] TOP n / TOP (n)  ->  LIMIT n at the end of that same SELECT (before
//     its closing parenthesis when it is a sub-select);
//   - N'text' -> 'text'; a date-time literal that meets a time-stamp column -> the canonical
//     time-stamp text (SqlTimeColumns.h, SqlTimeLiteral.h), which PostgreSQL reads as a
//     timestamp too; every other literal stays as written;
//   - col += x, -=, *=, /=, %=, &=, |=  ->  col = col op (x);
//   - dbo. before a name dropped (functions are known under their bare names);
//   - a number glued to a keyword ("5WHERE") gets a blank.
//
//   - SCOPE_IDENTITY() -> the serial value the session's last insert drew: last_insert_rowid()
//     on SQLite, lastval() on PostgreSQL;
//
// SQLite only:
//   - ISNULL(a, b) -> ifnull(a, b);
//   - CONVERT(type, x [, style]) and CAST(x AS type) with SQL Server types -> CAST(x AS affinity);
//   - the value of a scalar sub-query, (SELECT x FROM ...), wrapped as mmdb_single_value(x), an
//     aggregate of the table layer that fails the statement when the sub-query gives several
//     rows, as the production server does (sub-queries with TOP or an aggregate, and those of
//     IN, EXISTS and FROM, are left alone);
//   - a compound member with TOP becomes SELECT * FROM (member LIMIT n).
//
// PostgreSQL only:
//   - ISNULL(a, b) -> COALESCE(a, b); LEN(x) -> char_length(rtrim(x)); LOG(x) -> ln(x) and
//     LOG(x, b) -> log(b, x);
//   - CONVERT(type, x) and CAST(x AS type) with SQL Server types -> the server's types:
//     varchar/nvarchar(n) -> varchar(n), (max) -> text, no length -> varchar(30) (SQL Server's
//     default in a conversion); char/nchar likewise as char(n); text, ntext, sysname, xml,
//     uniqueidentifier -> text; int -> integer; tinyint -> smallint; bit -> 0 or 1 as integer;
//     datetime, datetime2, smalldatetime -> timestamp; float -> double precision; decimal and
//     numeric kept (no precision -> numeric(18, 0)); money -> numeric(19, 4); binary -> bytea;
//   - a compound member with TOP is parenthesised: (SELECT ... LIMIT n) UNION ...;
//   - [name] and "name" -> "name" in lower case, and a name that PostgreSQL reserves but SQL
//     Server does not (limit, offset, true, only, ...) quoted the same way: the server schema
//     creates every name unquoted, so folded to lower case, and a quoted name must match that;
//   - a string written as an alias (AS 'x') -> "x";
//   - SQL Server's operator precedence kept where PostgreSQL's differs: ~x -> (~x), and a
//     chain that mixes + or - after &, | or ^ is grouped left to right, a & b + c -> (a & b) + c;
//   - a ^ b -> a # b (exclusive or); !< -> >=; !> -> <=;
//   - x LIKE p -> x ILIKE p ESCAPE '' (case-insensitive, as the production collation; no escape
//     character, as on SQL Server, where PostgreSQL's default is a backslash);
//   - a hexadecimal number -> its decimal value;
//   - the target of a compound assignment loses its qualifier (T.n += 1 -> n = T.n + (1)).
//   - GetUTCDate() in a text translated with placeholders -> CAST(? AS timestamp(3)), bound
//     with the table layer's clock (kClockParameter); NEWID() -> mmdb_newid(CAST(? AS bigint)),
//     bound with a draw of its random source (kRandomParameter);
//   Kept as written, for the server schema to provide: the functions GetUTCDate(), NEWID(),
//   GetUnixTime(), GetJobOption() and MMS2Func_GetLANFreeDataPaths() (created unquoted, so
//   under lower-case names), and `+` between texts. A scalar sub-query that gives several rows
//   fails on the server by itself. `rowid` of the table layer's own texts is left for the back
//   end to map.
//
// A text that PostgreSQL cannot run with its meaning translates to the unsupported marker
// (below) in place of SQL: CONVERT with a style argument, TOP with PERCENT or WITH TIES or
// outside a SELECT, a hexadecimal number beyond 31 bits, a LIKE whose pattern ends unclearly,
// and the functions DATEADD, DATEDIFF, DATEPART, DATENAME, GETDATE, SYSDATETIME, CHARINDEX and
// PATINDEX (none of which the data-access code uses).

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Sql/SqlTimeColumns.h"

namespace mmdb::db::sql {

enum class Target { Sqlite, Postgres };

// What a translation gives in place of SQL when the target cannot run the text with its
// meaning: "unsupported: <construct>". It is no SQL any database accepts, so a caller that
// prepares it anyway fails with the construct named in the statement text.
inline constexpr std::string_view kUnsupported = "unsupported: ";
inline bool isUnsupported(std::string_view translated) { return translated.starts_with(kUnsupported); }

std::string translate(std::string_view sqlServerText, const TimeColumns& columns = {});
std::string translate(std::string_view sqlServerText, const TimeColumns& columns, Target target);

// As translate(), for a text whose values are already `?` placeholders. `parameterOrder`
// receives, for each `?` of the result in order, the index of the placeholder in the input
// it came from: rewrites move placeholders (TOP ? becomes a trailing LIMIT ?) or drop them
// (a CONVERT style argument). Empty for an unsupported text.
std::string translateWithPlaceholders(std::string_view text, std::vector<int>& parameterOrder);
std::string translateWithPlaceholders(std::string_view text, std::vector<int>& parameterOrder, Target target);

// As translateWithPlaceholders(), for a statement written with its values as `?` and ?1…?n
// (inputs numbered from 1, each usable more than once): the result has only plain `?`, and
// `parameterOrder` gives the input index of each (N - 1 for ?N).
std::string translateStatement(std::string_view text, std::vector<int>& parameterOrder, Target target);

// In the parameter order of a PostgreSQL translation, a `?` whose value the table layer gives, as
// it gives the embedded database's own functions theirs: GetUTCDate() is its clock (so library
// and database agree on the time), and NEWID() draws from a generator seeded once per statement
// by its random source (so a test's fixed source gives the same order twice).
inline constexpr int kClockParameter = -2;
inline constexpr int kRandomParameter = -3;
inline bool isLayerValue(int parameter) { return parameter == kClockParameter || parameter == kRandomParameter; }

}  // namespace mmdb::db::sql
