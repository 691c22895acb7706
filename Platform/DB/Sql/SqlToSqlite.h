#pragma once

// The one call the table layer makes on every finished SQL text before it prepares it on
// SQLite: the literals become `?` parameters, and the literal-free text is translated to
// SQLite's dialect (SqlTranslator.h). Because the same operation with other values gives the
// same SQL, the layer's per-connection statement cache reuses one prepared statement for it.
//
//   PreparedText p = mmdb::db::sql::toSqlite("MediaId = 5 AND Name = N'x'")  // in a statement
//   // p.sql == "MediaId = ? AND Name = ?", p.parameters == {5, "x"}
//   sqlite3_prepare_v2(db, p.sql.c_str(), ...);  then bind p.parameters[i] to ?(i+1)
//
// Order of work: literals are taken out first, on the SQL Server text, and turned into their
// SQLite values on the way (the N of N'x' is dropped; a date-time literal that meets a
// time-stamp column, and only such a one, becomes the canonical time-stamp text, see
// SqlTimeColumns.h), so the parameter values are already right. Then the shape
// (the text with `?` in place of each literal) is translated; the translation depends only on
// the shape, so it is cached by it (bounded, least recently used out first).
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
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/DB/Sql/SqlTimeColumns.h"

namespace mmdb::db::sql {

// One value taken out of the text: bind as sqlite3_bind_int64, _double or _text.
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
};

// Above this many literals a text keeps them inline (SQLite's default limit on parameters is
// far higher; such texts are one-off id lists that no cached statement would serve anyway).
inline constexpr std::size_t kMaxParameters = 999;

// `columns` tells which columns hold time stamps; with none, no literal is a time stamp.
PreparedText toSqlite(std::string_view sqlServerText, const TimeColumns& columns = {});

// ---- the translation cache ---------------------------------------------------------------

struct TranslationCacheStats {
    std::size_t hits = 0;
    std::size_t misses = 0;
    std::size_t entries = 0;
    std::size_t capacity = 0;
};

TranslationCacheStats translationCacheStats();
// Empties the cache and zeroes its counters (tests; never needed for correctness).
void clearTranslationCache();

}  // namespace mmdb::db::sql
