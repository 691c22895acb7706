#pragma once

// The one call the table layer makes on every finished SQL text before it prepares it: the
// literals become `?` parameters, and the literal-free text is translated to the dialect of the
// database (SqlTranslator.h): toSqlite() for the embedded database, toPostgres() for the server.
// Because the same operation with other values gives the same SQL, the layer's per-connection
// statement cache reuses one prepared statement for it.
//
//   PreparedText p = mmdb::db::sql::toSqlite("MediaId = 5 AND Name = N'x'")  // in a statement
//   // p.sql == "MediaId = ? AND Name = ?", p.parameters == {5, "x"}
//   session.prepare(p.sql, statement);  then bind p.parameters[i] to ?(i+1)
//
//   PreparedText q = mmdb::db::sql::toPostgres("MediaId = 5 AND Name = N'x'")
//   // q.sql == "MediaId = CAST(? AS integer) AND Name = ?", q.parameters == {5, "x"}
//
// Order of work: literals are taken out first, on the SQL Server text, and turned into their
// values on the way (the N of N'x' is dropped; a date-time literal that meets a time-stamp
// column, and only such a one, becomes the canonical time-stamp text, see SqlTimeColumns.h,
// which the server also reads as a timestamp), so the parameter values are already right. Then
// the shape (the text with `?` in place of each literal) is translated; the translation depends
// only on the shape (and, for the server, on the kinds of the values), so it is cached by it,
// per target (bounded, least recently used out first).
//
// The server receives parameters untyped (the ODBC driver sends them so), and would compare two
// numbers as texts. So on the server a number's `?` carries its type, as SQL Server types the
// literal: CAST(? AS integer), CAST(? AS bigint) beyond 32 bits, CAST(? AS double precision)
// for a real; a number that meets a time-stamp column is days since 1900-01-01, as SQL Server
// converts it (mmdb_days() of the server's schema); a text's `?` stays untyped and takes the type of what it meets (a quoted number
// compared with an integer column is read as a number, as on SQL Server).
//
// A text the server cannot run with its meaning gives the unsupported marker as its SQL
// (isUnsupported(), SqlTranslator.h) and no parameters.
//
// Literals that stay in the text: numbers inside type lengths (nvarchar(50), decimal(10,2)),
// ORDER BY / GROUP BY column positions (ORDER BY 2), names written as strings after AS, hex
// numbers and integers beyond 64 bits. A text that already holds `?` placeholders, has an
// unterminated literal or more than kMaxParameters literals is translated as it stands, with
// no parameters.
//
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/DB/Sql/SqlTimeColumns.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/Sql/SqlTranslator.h"

namespace mmdb::db::sql {

// One value taken out of the text: bound as an integer, a real or a text.
struct SqlParameter {
    std::variant<std::int64_t, double, std::string> value;

    bool isInteger() const { return std::holds_alternative<std::int64_t>(value); }
    bool isReal() const { return std::holds_alternative<double>(value); }
    bool isText() const { return std::holds_alternative<std::string>(value); }
    std::int64_t integer() const { return std::get<std::int64_t>(value); }
    double real() const { return std::get<double>(value); }
    const std::string& text() const { return std::get<std::string>(value); }

    bool operator==(const SqlParameter&) const = default;
};

// SQLite text plus the values of its `?` parameters, in order.
struct PreparedText {
    std::string sql;
    std::vector<SqlParameter> parameters;
    // Places in `parameters` whose value the caller gives (kClockParameter, kRandomParameter),
    // each with which value it is.
    std::vector<std::pair<std::size_t, int>> layerValues;
};

// Above this many literals a text keeps them inline (SQLite's default limit on parameters is
// far higher; such texts are one-off id lists that no cached statement would serve anyway).
inline constexpr std::size_t kMaxParameters = 999;

// `columns` tells which columns hold time stamps; with none, no literal is a time stamp.
PreparedText toSqlite(std::string_view sqlServerText, const TimeColumns& columns = {});
PreparedText toPostgres(std::string_view sqlServerText, const TimeColumns& columns = {});

// The PostgreSQL text `sql` (a translation with placeholders, its `order` as
// translateWithPlaceholders() gives it) with each `?` typed by the kind of the value it takes:
// kinds[order[k]] is 'i' (32-bit integer), 'l' (wider integer), 'r' (real) or 'd' (a number
// that meets a time-stamp column: days since 1900-01-01, made a time stamp); any other kind
// leaves the `?` untyped, as the clock's placeholder (typed already).
std::string typedPlaceholders(std::string_view sql, const std::vector<int>& order, std::string_view kinds);

// ---- plans: what toSqlite() or toPostgres() does to a text, kept for texts that differ only
// in values ---------------------------------------------------------------------------------
//
// The literal key of a text is the text with each literal (string, N-string, number) replaced
// by a mark of its kind (a text, an integer of 32 bits, a wider one, a real); a number that
// could not become a parameter keeps its digits. Texts with one key differ only in their
// literals' values, and toSqlite() and toPostgres() treat them alike: the same SQL, each
// parameter taken from the literal in the same place. A plan records that once, per target, so
// the table layer can cache it per key and only read the literals of the next text:
//
//   std::string key; std::vector<Token> literals;
//   if (literalKey(text, key, literals)) {   // appends to both
//       LiteralPlan plan = planLiterals(text, columns, target);  // once per key (and time columns)
//       if (plan.fits(literals)) ... literalParameter(literals[source.literal], source.stamp)
//   }
//
// A literal can stay in the SQL where its place says so (ORDER BY 2, a type length, an alias
// written as a string): `kept` lists those, and a plan serves another text only when its
// literals there are written the same (fits()).

struct LiteralPlan {
    struct Source {
        std::uint32_t literal = 0;  // place among the text's literals
        bool stamp = false;         // meets a time-stamp column: read as a time stamp
        int layerValue = 0;         // no literal: a value the layer gives (kClockParameter, …)
    };
    std::string sql;                  // the target's text, `?` for each parameter
    std::vector<Source> sources;      // for each `?` in order, where its value comes from
    struct Kept {
        std::uint32_t literal = 0;
        std::string text;
    };
    std::vector<Kept> kept;           // literals written into `sql` as they stand
    std::uint32_t literals = 0;       // literals of the planned text
    bool parameterized = true;        // false: `sql` is the text translated as it stands (or
                                      // the unsupported marker)

    // Whether the plan serves a text of its key with these literals.
    bool fits(std::span<const Token> literalsOfText) const;
};

// Appends the key to `key` and the literal tokens (views into `text`) to `literals`. False for
// a text that toSqlite() translates as it stands (an unterminated literal, a `?`).
bool literalKey(std::string_view text, std::string& key, std::vector<Token>& literals);
LiteralPlan planLiterals(std::string_view text, const TimeColumns& columns = {}, Target target = Target::Sqlite);
// A literal's value as toSqlite() and toPostgres() bind it.
SqlParameter literalParameter(const Token& literal, bool stamp);
// The same for a string literal whose value is its own characters (no doubled quote, not read
// as a time stamp), without a copy: a view of them; none for any other literal.
std::optional<std::string_view> plainLiteralText(const Token& literal, bool stamp);
// The same for a number of up to 18 digits and nothing else (always a 64-bit integer): its
// value; none for any other literal.
std::optional<std::int64_t> plainLiteralInteger(const Token& literal);

// ---- the translation cache ---------------------------------------------------------------

struct TranslationCacheStats {
    std::size_t hits = 0;
    std::size_t misses = 0;
    std::size_t entries = 0;
    std::size_t capacity = 0;
};

TranslationCacheStats translationCacheStats(Target target = Target::Sqlite);
// Empties the caches of both targets and zeroes their counters (tests; never needed for
// correctness).
void clearTranslationCache();

}  // namespace mmdb::db::sql
