#include "Platform/DB/Sql/SqlTranslator.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>

#include "Platform/DB/Sql/SqlPieces.h"
#include "Platform/DB/Sql/SqlPostgresRules.h"
#include "Platform/DB/Sql/SqlTimeLiteral.h"
#include "Platform/DB/Sql/SqlTokenizer.h"

namespace mmdb::db::sql {
namespace {

using namespace pieces;

// The input's index of a numbered placeholder ?N (N - 1), or -1 for a plain `?`.
int numberedPlaceholder(std::string_view token) {
    int number = 0;
    if (token.size() < 2 || token.size() > 4) return -1;
    for (const char c : token.substr(1)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number > 0 ? number - 1 : -1;
}

// `numbered`: ?N placeholders become plain ones that carry their input's index N - 1.
Pieces toPieces(std::string_view sql, const TimeColumns& columns, bool numbered = false) {
    Pieces out;
    int parameter = 0;
    const std::vector<Token> tokens = tokenize(sql);
    const std::vector<bool> stamps = timeLiterals(tokens, columns);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        Piece p{t.kind, std::string(t.text), -1};
        if (t.kind == TokenKind::Parameter) {
            const int number = numbered ? numberedPlaceholder(t.text) : -1;
            if (number >= 0) p.text = "?";
            p.parameter = number >= 0 ? number : parameter++;
        }
        if ((t.kind == TokenKind::String || t.kind == TokenKind::NString) && !t.unterminated) {
            // N'x' is plain 'x' for both targets (texts are UTF-8 either way).
            if (t.kind == TokenKind::NString) p.text.erase(0, 1);
            p.kind = TokenKind::String;
            if (stamps[i])
                if (auto stamp = canonicalTimeStamp(literalValue(t))) p.text = "'" + *stamp + "'";
        }
        out.push_back(std::move(p));
    }
    return out;
}

// ---- dbo. prefix -------------------------------------------------------------------------

void dropSchemaPrefix(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool dbo = isWord(v[i], "dbo") ||
                         (v[i].kind == TokenKind::QuotedIdentifier && v[i].text.size() == 5 &&
                          equalsIgnoreCase(std::string_view(v[i].text).substr(1, 3), "dbo"));
        if (!dbo) continue;
        const std::size_t dot = nextSig(v, i);
        if (dot == npos || !isOp(v[dot], ".")) continue;
        const std::size_t before = prevSig(v, i);
        if (before != npos && isOp(v[before], ".")) continue;  // db.dbo.name: leave three-part names
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(dot) + 1);
    }
}

// ---- table hints -------------------------------------------------------------------------

bool isTableHint(const Piece& p) {
    static constexpr std::array<std::string_view, 19> kHints = {
        "NOLOCK",   "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD",
        "SERIALIZABLE", "HOLDLOCK",    "UPDLOCK",       "XLOCK",             "ROWLOCK",
        "PAGLOCK",  "TABLOCK",         "TABLOCKX",      "READPAST",          "NOWAIT",
        "NOEXPAND", "FORCESEEK",       "FORCESCAN",     "SNAPSHOT",
    };
    return p.kind == TokenKind::Identifier &&
           std::any_of(kHints.begin(), kHints.end(), [&](std::string_view h) { return equalsIgnoreCase(p.text, h); });
}

// Words after which a parenthesis opens an expression or a list, not a table hint.
bool isKeyword(const Piece& p) {
    static constexpr std::array<std::string_view, 18> kWords = {
        "IN",  "EXISTS", "VALUES", "AND",  "OR",     "NOT",   "ON",   "WHERE", "SELECT",
        "SET", "AS",     "FROM",   "JOIN", "HAVING", "WHEN",  "THEN", "ELSE",  "BY",
    };
    return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return equalsIgnoreCase(p.text, w); });
}

void dropTableHints(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isOp(v[i], "(")) continue;
        // The parenthesis must hold only hint words separated by commas or blanks.
        std::size_t j = nextSig(v, i);
        bool sawHint = false;
        while (j != npos && isTableHint(v[j])) {
            sawHint = true;
            j = nextSig(v, j);
            if (j != npos && isOp(v[j], ",")) j = nextSig(v, j);
        }
        if (!sawHint || j == npos || !isOp(v[j], ")")) continue;
        const std::size_t before = prevSig(v, i);
        if (before == npos) continue;
        std::size_t start = i;
        if (isWord(v[before], "WITH"))
            start = before;
        else if (!(v[before].kind == TokenKind::QuotedIdentifier ||
                   (v[before].kind == TokenKind::Identifier && !isKeyword(v[before]))))
            continue;  // a bare hint follows a table name or alias, never an operator word (x IN (...))
        // One blank in place of the hint, so "WITH (NOLOCK)INNER JOIN" keeps its words apart.
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(start) + 1, v.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        v[start] = Piece{TokenKind::Whitespace, " ", -1};
    }
}

// ---- ISNULL, CONVERT, CAST -----------------------------------------------------------------

// ISNULL(a, b) and SCOPE_IDENTITY(), the serial value the session's last insert drew.
void renameFunctions(Pieces& v, Target target) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t next = nextSig(v, i);
        if (next == npos || !isOp(v[next], "(")) continue;
        if (isWord(v[i], "ISNULL")) v[i].text = target == Target::Sqlite ? "ifnull" : "COALESCE";
        else if (isWord(v[i], "SCOPE_IDENTITY")) v[i].text = target == Target::Sqlite ? "last_insert_rowid" : "lastval";
    }
}

// SQLite's affinity for a SQL Server type name, or nullopt when the name is not a type.
std::optional<std::string_view> sqliteType(std::string_view name) {
    struct Mapping {
        std::string_view from, to;
    };
    static constexpr std::array<Mapping, 27> kTypes = {{
        {"char", "TEXT"},        {"nchar", "TEXT"},     {"varchar", "TEXT"},     {"nvarchar", "TEXT"},
        {"text", "TEXT"},        {"ntext", "TEXT"},     {"sysname", "TEXT"},     {"uniqueidentifier", "TEXT"},
        {"xml", "TEXT"},         {"datetime", "TEXT"},  {"datetime2", "TEXT"},   {"smalldatetime", "TEXT"},
        {"date", "TEXT"},        {"int", "INTEGER"},    {"integer", "INTEGER"},  {"bigint", "INTEGER"},
        {"smallint", "INTEGER"}, {"tinyint", "INTEGER"}, {"bit", "INTEGER"},     {"float", "REAL"},
        {"real", "REAL"},        {"decimal", "NUMERIC"}, {"numeric", "NUMERIC"}, {"money", "NUMERIC"},
        {"smallmoney", "NUMERIC"}, {"binary", "BLOB"},  {"varbinary", "BLOB"},
    }};
    for (const Mapping& m : kTypes)
        if (equalsIgnoreCase(name, m.from)) return m.to;
    return std::nullopt;
}

// The type written in [from, to): a name and an optional parenthesised part, or npos.
struct TypeAt {
    std::size_t name = npos;
    std::size_t open = npos;  // its '(' or npos
};

TypeAt typeAt(const Pieces& v, std::size_t from, std::size_t to) {
    std::size_t name = from;
    while (name < to && isTrivia(v[name])) ++name;
    if (name >= to || v[name].kind != TokenKind::Identifier) return {};
    const std::size_t after = nextSig(v, name);
    if (after == npos || after >= to) return TypeAt{name, npos};
    if (isOp(v[after], "(") && matchParen(v, after) != npos && nextSig(v, matchParen(v, after)) >= to)
        return TypeAt{name, after};
    return {};
}

// The affinity of the type written in [from, to): a name and an optional (length) part.
std::optional<std::string_view> typeIn(const Pieces& v, std::size_t from, std::size_t to) {
    const TypeAt at = typeAt(v, from, to);
    if (at.name == npos) return std::nullopt;
    return sqliteType(v[at.name].text);
}

// The server's type written in [from, to), or nullopt when it is no SQL Server type.
std::optional<postgres::Type> postgresTypeIn(const Pieces& v, std::size_t from, std::size_t to) {
    const TypeAt at = typeAt(v, from, to);
    if (at.name == npos) return std::nullopt;
    std::string size;
    if (at.open != npos) {
        const std::size_t close = matchParen(v, at.open);
        for (std::size_t j = at.open + 1; j < close; ++j) {
            if (isTrivia(v[j])) continue;
            size += v[j].text;
            if (isOp(v[j], ",")) size += ' ';
        }
    }
    return postgres::typeFor(v[at.name].text, size);
}

// CAST(expression AS type) on the server, as pieces that keep the call's parentheses visible.
Pieces postgresCast(Pieces expression, const postgres::Type& type) {
    Pieces out;
    out.push_back(Piece{TokenKind::Identifier, "CAST", -1});
    out.push_back(op("("));
    if (type.truth) out.push_back(op("("));
    out.insert(out.end(), std::make_move_iterator(expression.begin()), std::make_move_iterator(expression.end()));
    if (type.truth) {
        out.push_back(op(")"));
        out.push_back(text(" <> 0"));
    }
    out.push_back(text(" AS " + type.name));
    out.push_back(op(")"));
    return out;
}

void rewriteConversions(Pieces& v, Target target, std::string& unsupported) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool convert = isWord(v[i], "CONVERT");
        if (!convert && !isWord(v[i], "CAST")) continue;
        const std::size_t open = nextSig(v, i);
        if (open == npos || !isOp(v[open], "(")) continue;
        const std::size_t close = matchParen(v, open);
        if (close == npos) continue;
        if (convert) {
            // CONVERT(type, expression [, style]): the style only formats dates and is dropped
            // on SQLite, whose dates are texts already; the server would need its meaning.
            const std::size_t comma = topLevelComma(v, open + 1, close);
            if (comma == close) continue;
            std::size_t exprStart = comma + 1;
            while (exprStart < close && isTrivia(v[exprStart])) ++exprStart;
            const std::size_t exprEnd = topLevelComma(v, exprStart, close);
            if (target == Target::Postgres) {
                const auto type = postgresTypeIn(v, open + 1, comma);
                if (!type) {
                    const TypeAt at = typeAt(v, open + 1, comma);
                    if (unsupported.empty())
                        unsupported = "CONVERT to " + (at.name == npos ? std::string("this type") : v[at.name].text);
                    continue;
                }
                if (exprEnd != close) {
                    if (unsupported.empty()) unsupported = "CONVERT with a style";
                    continue;
                }
                replaceRange(v, i, close, postgresCast(slice(v, exprStart, exprEnd), *type));
                continue;
            }
            const auto type = typeIn(v, open + 1, comma);
            if (!type) continue;
            Pieces out;
            out.push_back(text("CAST("));
            Pieces expr = slice(v, exprStart, exprEnd);
            out.insert(out.end(), std::make_move_iterator(expr.begin()), std::make_move_iterator(expr.end()));
            out.push_back(text(" AS " + std::string(*type) + ")"));
            replaceRange(v, i, close, std::move(out));
        } else {
            // CAST(expression AS type): only the type changes.
            std::size_t as = npos;
            int depth = 0;
            for (std::size_t j = open; j < close; ++j) {
                if (isOp(v[j], "(")) ++depth;
                if (isOp(v[j], ")")) --depth;
                if (depth == 1 && isWord(v[j], "AS")) as = j;
            }
            if (as == npos) continue;
            if (target == Target::Postgres) {
                const auto type = postgresTypeIn(v, as + 1, close);
                if (!type) continue;  // a type of the server's own, or one it reports
                std::size_t exprStart = open + 1;
                while (exprStart < as && isTrivia(v[exprStart])) ++exprStart;
                std::size_t exprEnd = as;
                while (exprEnd > exprStart && isTrivia(v[exprEnd - 1])) --exprEnd;
                replaceRange(v, i, close, postgresCast(slice(v, exprStart, exprEnd), *type));
                continue;
            }
            const auto type = typeIn(v, as + 1, close);
            if (!type) continue;
            Pieces out;
            out.push_back(text(" " + std::string(*type)));
            replaceRange(v, as + 1, close - 1, std::move(out));
        }
    }
}

// ---- compound assignment -----------------------------------------------------------------

// col op= x -> col = col op (x). The server takes no qualifier on an assignment's target, and
// writes SQL Server's ^ (exclusive or) as #.
void expandCompoundAssignments(Pieces& v, Target target) {
    static constexpr std::array<std::string_view, 8> kOps = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
    const auto ops = target == Target::Sqlite ? std::span(kOps).first(7) : std::span(kOps);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].kind != TokenKind::Operator || std::find(ops.begin(), ops.end(), v[i].text) == ops.end())
            continue;
        // The target: a column, possibly qualified (t.col).
        std::size_t first = prevSig(v, i);
        if (first == npos || (v[first].kind != TokenKind::Identifier && v[first].kind != TokenKind::QuotedIdentifier))
            continue;
        const std::size_t column = first;
        for (;;) {
            const std::size_t dot = prevSig(v, first);
            if (dot == npos || !isOp(v[dot], ".")) break;
            const std::size_t owner = prevSig(v, dot);
            if (owner == npos) break;
            first = owner;
        }
        std::string targetText;
        for (std::size_t j = first; j < i; ++j)
            if (!isTrivia(v[j])) targetText += v[j].text;

        // The value runs to the next comma or the end of the SET list.
        std::size_t end = i + 1;
        int depth = 0;
        for (; end < v.size(); ++end) {
            if (isOp(v[end], "(")) ++depth;
            if (isOp(v[end], ")") && --depth < 0) break;
            if (depth == 0 && (isOp(v[end], ",") || isOp(v[end], ";") || isWord(v[end], "WHERE") ||
                               isWord(v[end], "FROM") || isWord(v[end], "RETURNING")))
                break;
        }
        std::size_t last = end;  // one past the value's last significant piece
        while (last > i + 1 && isTrivia(v[last - 1])) --last;
        if (last == i + 1) continue;  // no value: leave the text for SQLite to report
        const std::string op = v[i].text[0] == '^' ? "#" : v[i].text.substr(0, 1);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(last), text(")"));
        v[i] = text("= " + targetText + " " + op + " (");
        // Drop the blanks between the operator and the value, the piece above ends in "(".
        while (i + 1 < v.size() && v[i + 1].kind == TokenKind::Whitespace)
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (target == Target::Postgres && column != first) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(column));
            i -= column - first;
        }
    }
}

// ---- TOP n -> LIMIT n --------------------------------------------------------------------

bool isCompoundWord(const Piece& p) {
    return isWord(p, "UNION") || isWord(p, "INTERSECT") || isWord(p, "EXCEPT");
}

// ---- scalar sub-queries -------------------------------------------------------------------
//
// The production server fails a statement whose sub-query, used as a value, gives more than
// one row; SQLite would take the first. Such a sub-query's value is wrapped in the aggregate
// mmdb_single_value(), which gives the one value (NULL for none) and fails on a second row.
// Sub-queries that cannot give several rows or are not values are left alone: TOP, aggregates,
// no FROM; IN, EXISTS, ANY/ALL, derived tables and compound members.

// The clause a piece at `at` belongs to: the nearest clause word before it at its own depth,
// or null when an enclosing parenthesis comes first.
const Piece* clauseOf(const Pieces& v, std::size_t at) {
    int depth = 0;
    for (std::size_t j = at; j-- > 0;) {
        if (isOp(v[j], ")")) ++depth;
        if (isOp(v[j], "(") && depth-- == 0) return nullptr;
        if (depth == 0 && isOneOf(v[j], {"SELECT", "FROM", "JOIN", "WHERE", "SET", "VALUES", "ON", "HAVING", "BY"}))
            return &v[j];
    }
    return nullptr;
}

// Whether the '(' at `open` starts a sub-query used as a value.
bool opensValueSubquery(const Pieces& v, std::size_t open) {
    const std::size_t before = prevSig(v, open);
    if (before == npos) return false;
    const Piece& p = v[before];
    if (p.kind == TokenKind::Operator) {
        if (isOp(p, ")")) return false;  // INSERT INTO t (a, b) (SELECT ...)
        if (!isOp(p, ",")) return true;
        const Piece* clause = clauseOf(v, before);
        return clause == nullptr || !isOneOf(*clause, {"FROM", "JOIN", "ON"});  // a FROM list
    }
    return isOneOf(p, {"SELECT", "WHERE", "AND", "OR", "NOT", "SET", "THEN", "ELSE", "WHEN", "CASE", "BETWEEN", "IS",
                       "ON", "HAVING", "LIKE", "RETURN"});
}

bool isAggregateName(const Piece& p) {
    return isOneOf(p, {"COUNT", "COUNT_BIG", "SUM", "MIN", "MAX", "AVG", "STDEV", "STDEVP", "VAR", "VARP",
                       "GROUP_CONCAT", "STRING_AGG", "CHECKSUM_AGG", "mmdb_single_value"});
}

// Wraps the value of the sub-query whose SELECT is at `select` and whose ')' is at `close`.
void guardSubquery(Pieces& v, std::size_t select, std::size_t close) {
    std::size_t first = nextSig(v, select);
    const bool distinct = first != npos && isWord(v[first], "DISTINCT");
    if (distinct || (first != npos && isWord(v[first], "ALL"))) first = nextSig(v, first);
    if (first == npos || first >= close || isWord(v[first], "TOP") || isOp(v[first], "*")) return;
    std::size_t from = npos;
    int depth = 0;
    for (std::size_t j = first; j < close; ++j) {
        if (isOp(v[j], "(")) ++depth;
        if (isOp(v[j], ")")) --depth;
        if (depth != 0) continue;
        if (isCompoundWord(v[j]) || isWord(v[j], "GROUP")) return;
        if (from == npos && isWord(v[j], "FROM")) from = j;
        if (from == npos && isOp(v[j], ",")) return;  // not one value
    }
    if (from == npos) return;
    std::size_t end = prevSig(v, from);  // the value's last piece, before any alias
    for (std::size_t j = first; j <= end; ++j)
        if (isAggregateName(v[j]) && nextSig(v, j) != npos && isOp(v[nextSig(v, j)], "(")) return;
    const std::size_t beforeEnd = prevSig(v, end);
    if (beforeEnd != npos && beforeEnd >= first && isWord(v[beforeEnd], "AS")) end = prevSig(v, beforeEnd);
    if (end == npos || end < first) return;
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(end) + 1, text(")"));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(first), text(distinct ? "mmdb_single_value(DISTINCT " : "mmdb_single_value("));
    if (distinct) v[nextSig(v, select)] = Piece{TokenKind::Whitespace, "", -1};
}

void guardScalarSubqueries(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isOp(v[i], "(")) continue;
        const std::size_t select = nextSig(v, i);
        if (select == npos || !isWord(v[select], "SELECT") || !opensValueSubquery(v, i)) continue;
        const std::size_t close = matchParen(v, i);
        if (close != npos) guardSubquery(v, select, close);
    }
}

// Moves one TOP of a SELECT to a LIMIT; answers whether it did (the vector changed). A compound
// member takes no LIMIT of its own: SQLite reads it from a sub-select, the server from a
// parenthesised member, which also ends before an ORDER BY of the whole compound.
bool moveTop(Pieces& v, std::size_t top, Target target) {
    std::size_t select = prevSig(v, top);
    if (select == npos) return false;
    if (isWord(v[select], "DISTINCT") || isWord(v[select], "ALL")) select = prevSig(v, select);
    if (select == npos || !isWord(v[select], "SELECT")) return false;
    bool afterCompound = false;
    if (target == Target::Postgres) {
        std::size_t before = prevSig(v, select);
        if (before != npos && (isWord(v[before], "ALL") || isWord(v[before], "DISTINCT"))) before = prevSig(v, before);
        afterCompound = before != npos && isCompoundWord(v[before]);
    }

    std::size_t countFirst = nextSig(v, top);
    if (countFirst == npos) return false;
    std::size_t countLast = countFirst;
    if (isOp(v[countFirst], "(")) {
        countLast = matchParen(v, countFirst);
        if (countLast == npos) return false;
    } else if (v[countFirst].kind != TokenKind::Number && v[countFirst].kind != TokenKind::Parameter) {
        return false;
    }
    const std::size_t after = nextSig(v, countLast);
    if (after != npos && (isWord(v[after], "PERCENT") || isWord(v[after], "WITH"))) return false;

    // The end of this SELECT: the ')' closing its sub-select, a UNION of a compound, or the end.
    std::size_t end = countLast + 1;
    int depth = 0;
    bool compound = false;
    for (; end < v.size(); ++end) {
        if (isOp(v[end], "(")) ++depth;
        if (isOp(v[end], ")") && --depth < 0) break;
        if (depth == 0 && isOp(v[end], ";")) break;
        if (depth == 0 && isCompoundWord(v[end])) {
            compound = true;
            break;
        }
        if (depth == 0 && afterCompound && isWord(v[end], "ORDER")) break;
    }
    if (target == Target::Postgres) compound = compound || afterCompound;
    std::size_t limitAt = end;
    while (limitAt > countLast + 1 && isTrivia(v[limitAt - 1])) --limitAt;

    Pieces limit;
    limit.push_back(text(" LIMIT "));
    Pieces count = slice(v, countFirst, countLast + 1);
    limit.insert(limit.end(), std::make_move_iterator(count.begin()), std::make_move_iterator(count.end()));
    if (compound) limit.push_back(target == Target::Sqlite ? text(")") : op(")"));

    v.insert(v.begin() + static_cast<std::ptrdiff_t>(limitAt), std::make_move_iterator(limit.begin()),
             std::make_move_iterator(limit.end()));
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(top), v.begin() + static_cast<std::ptrdiff_t>(countLast) + 1);
    if (compound) insertAt(v, select, target == Target::Sqlite ? text("SELECT * FROM (") : op("("));
    return true;
}

void moveTopsToLimits(Pieces& v, Target target, std::string& unsupported) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (isWord(v[i], "TOP") && moveTop(v, i, target)) i = 0;
    }
    // What is left is TOP in a form the server has no like for (PERCENT, WITH TIES, outside a
    // SELECT); SQLite reports it as it stands.
    if (target == Target::Postgres && unsupported.empty())
        for (const Piece& p : v)
            if (isWord(p, "TOP")) unsupported = "TOP with PERCENT or WITH TIES, or outside a SELECT";
}

// ---- rendering ---------------------------------------------------------------------------

std::string render(const Pieces& v, std::vector<int>* order) {
    std::string out;
    const Piece* previous = nullptr;
    for (const Piece& p : v) {
        if (p.text.empty()) continue;
        // "5WHERE": a number glued to a word is one bad token for SQLite.
        if (previous && (previous->kind == TokenKind::Number || previous->kind == TokenKind::Parameter) &&
            (p.kind == TokenKind::Identifier || p.kind == TokenKind::Number || p.kind == TokenKind::Parameter ||
             p.kind == TokenKind::QuotedIdentifier || p.kind == TokenKind::String))
            out += ' ';
        out += p.text;
        if (order && p.parameter != -1) order->push_back(p.parameter);
        previous = &p;
    }
    return out;
}

std::string translatePieces(Pieces v, std::vector<int>* order, Target target) {
    std::string unsupported;
    dropSchemaPrefix(v);
    dropTableHints(v);
    renameFunctions(v, target);
    rewriteConversions(v, target, unsupported);
    // Names are quoted before an assignment's target is copied into its value.
    if (target == Target::Postgres) postgres::quoteNames(v);
    expandCompoundAssignments(v, target);
    if (target == Target::Sqlite) guardScalarSubqueries(v);
    if (target == Target::Postgres) postgres::orderNullsFirst(v);
    moveTopsToLimits(v, target, unsupported);
    if (target == Target::Postgres) {
        if (order) postgres::layerValuesAsParameters(v);
        postgres::rewriteFunctions(v, unsupported);
        postgres::rewriteOperators(v, unsupported);
        if (!unsupported.empty()) {
            if (order) order->clear();
            return std::string(kUnsupported) + unsupported;
        }
    }
    return render(v, order);
}

}  // namespace

std::string translate(std::string_view sqlServerText, const TimeColumns& columns) {
    return translatePieces(toPieces(sqlServerText, columns), nullptr, Target::Sqlite);
}

std::string translate(std::string_view sqlServerText, const TimeColumns& columns, Target target) {
    return translatePieces(toPieces(sqlServerText, columns), nullptr, target);
}

std::string translateWithPlaceholders(std::string_view text, std::vector<int>& parameterOrder) {
    parameterOrder.clear();
    return translatePieces(toPieces(text, TimeColumns{}), &parameterOrder, Target::Sqlite);
}

std::string translateWithPlaceholders(std::string_view text, std::vector<int>& parameterOrder, Target target) {
    parameterOrder.clear();
    return translatePieces(toPieces(text, TimeColumns{}), &parameterOrder, target);
}

std::string translateStatement(std::string_view text, std::vector<int>& parameterOrder, Target target) {
    parameterOrder.clear();
    return translatePieces(toPieces(text, TimeColumns{}, true), &parameterOrder, target);
}

}  // namespace mmdb::db::sql
