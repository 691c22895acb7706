#include "Platform/DB/Sql/SqlPostgresRules.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/DB/Sql/SqlTokenScan.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/Sql/SqlTranslator.h"

namespace mmdb::db::sql::postgres {
namespace {

using namespace pieces;

void markUnsupported(std::string& unsupported, std::string construct) {
    if (unsupported.empty()) unsupported = std::move(construct);
}

// ---- names ---------------------------------------------------------------------------------

// `bare` as a quoted name in lower case (ASCII only, as the server folds unquoted names).
std::string quotedName(std::string_view bare) {
    std::string out = "\"";
    for (char c : bare) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Whether `text` is one quoted run from its first byte to its last: [a], "a", `a` or 'a'.
bool closedQuote(std::string_view text, char close) {
    bool closed = false;
    return text.size() >= 2 && scan::quoted(text, 0, close, closed) == text.size() && closed;
}

// The name inside a quoted name, with its doubled closing quotes made single.
std::string unquoted(std::string_view text, char close) {
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i];
        if (text[i] == close) ++i;
    }
    return out;
}

// Words the server reserves that SQL Server does not, so that a SQL Server text uses them only
// as names. The second list may name functions and types on the server: a word of it followed by
// '(' is left alone.
constexpr std::array<std::string_view, 27> kReserved = {
    "analyse",  "analyze",   "array",     "asymmetric", "both",           "cast",       "current_catalog",
    "current_role", "deferrable", "do",   "false",      "initially",      "lateral",    "leading",
    "limit",    "localtime", "localtimestamp", "offset", "only",          "placing",    "returning",
    "symmetric", "trailing", "true",      "using",      "variadic",       "window",
};
constexpr std::array<std::string_view, 12> kReservedButCallable = {
    "binary", "collation", "concurrently", "current_schema", "freeze", "ilike",
    "isnull", "natural",   "notnull",      "overlaps",       "similar", "verbose",
};

bool inList(const Piece& p, std::span<const std::string_view> words) {
    for (std::string_view w : words)
        if (equalsIgnoreCase(p.text, w)) return true;
    return false;
}

bool isReservedName(const Pieces& v, std::size_t i) {
    const Piece& p = v[i];
    if (p.kind != TokenKind::Identifier) return false;
    const std::size_t next = nextSig(v, i);
    const bool call = next != npos && isOp(v[next], "(");
    if (inList(p, kReservedButCallable)) return !call;
    if (!inList(p, kReserved)) return false;
    if (equalsIgnoreCase(p.text, "cast")) return !call;
    // OFFSET n ROWS FETCH NEXT m ROWS ONLY: the keywords both dialects share. LIMIT n ends the
    // layer's own SELECTs (SQLite's dialect, which the server shares there); a name is never
    // followed by a number in SQL Server's.
    if (equalsIgnoreCase(p.text, "offset") || equalsIgnoreCase(p.text, "limit"))
        return !(next != npos && (v[next].kind == TokenKind::Number || v[next].kind == TokenKind::Parameter || call));
    if (equalsIgnoreCase(p.text, "only")) {
        const std::size_t before = prevSig(v, i);
        return !(before != npos && (isWord(v[before], "ROWS") || isWord(v[before], "ROW")));
    }
    return true;
}

// ---- operands and operator chains --------------------------------------------------------

// Words that neither start nor continue a value.
bool isClauseWord(const Piece& p) {
    return isOneOf(p, {"AND", "OR", "NOT", "SELECT", "FROM", "WHERE", "IS", "IN", "LIKE", "BETWEEN", "THEN", "ELSE",
                       "WHEN", "END", "AS", "ON", "JOIN", "ASC", "DESC", "BY", "ESCAPE", "EXISTS", "UNION", "INTERSECT",
                       "EXCEPT", "ALL", "ANY", "SOME", "SET", "VALUES", "INTO", "GROUP", "ORDER", "HAVING", "INNER",
                       "LEFT", "RIGHT", "OUTER", "CROSS", "FULL", "COLLATE", "DISTINCT", "TOP", "WITH"});
}

// The index of the last piece of the value that starts at `i` (prefix signs, then a literal, a
// name, a qualified name, a call, a parenthesised group or a CASE ... END), or npos.
std::size_t operandEnd(const Pieces& v, std::size_t i) {
    while (i != npos && (isOp(v[i], "-") || isOp(v[i], "+") || isOp(v[i], "~"))) i = nextSig(v, i);
    if (i == npos) return npos;
    if (isOp(v[i], "(")) return matchParen(v, i);
    const TokenKind kind = v[i].kind;
    if (kind == TokenKind::Number || kind == TokenKind::Parameter || kind == TokenKind::String) return i;
    if (kind != TokenKind::Identifier && kind != TokenKind::QuotedIdentifier) return npos;
    if (isWord(v[i], "CASE")) {
        int depth = 0;
        for (std::size_t j = i; j < v.size(); ++j) {
            if (isWord(v[j], "CASE")) ++depth;
            if (isWord(v[j], "END") && --depth == 0) return j;
        }
        return npos;
    }
    if (isClauseWord(v[i])) return npos;
    std::size_t end = i;
    for (;;) {
        const std::size_t next = nextSig(v, end);
        if (next == npos) return end;
        if (isOp(v[next], "(") && v[end].kind == TokenKind::Identifier) {
            end = matchParen(v, next);
            if (end == npos) return npos;
            continue;
        }
        if (!isOp(v[next], ".")) return end;
        const std::size_t member = nextSig(v, next);
        if (member == npos || !(v[member].kind == TokenKind::Identifier ||
                                v[member].kind == TokenKind::QuotedIdentifier || isOp(v[member], "*")))
            return end;
        end = member;
    }
}

// Whether a value can end with `p` (so an operator after it joins two values).
bool endsOperand(const Piece& p) {
    switch (p.kind) {
        case TokenKind::Number:
        case TokenKind::Parameter:
        case TokenKind::String:
        case TokenKind::QuotedIdentifier: return true;
        case TokenKind::Identifier: return isWord(p, "END") || !isClauseWord(p);
        default: return isOp(p, ")");
    }
}

bool isBinaryArithmetic(const Piece& p) {
    static constexpr std::array<std::string_view, 8> kOps = {"+", "-", "*", "/", "%", "&", "|", "^"};
    if (p.kind != TokenKind::Operator) return false;
    for (std::string_view o : kOps)
        if (p.text == o) return true;
    return false;
}

bool isBitwise(const Piece& p) { return isOp(p, "&") || isOp(p, "|") || isOp(p, "^"); }

// Walks the operator chain (values joined by + - * / % & | ^) that starts at `i`, calling
// `on(operator, end of the value before it)` for each operator; answers the index of the chain's
// last piece, or npos when no value starts at `i`.
template <class OnOperator>
std::size_t walkChain(const Pieces& v, std::size_t i, OnOperator&& on) {
    std::size_t end = operandEnd(v, i);
    while (end != npos) {
        const std::size_t o = nextSig(v, end);
        if (o == npos || !isBinaryArithmetic(v[o])) break;
        const std::size_t next = nextSig(v, o);
        const std::size_t e = next == npos ? npos : operandEnd(v, next);
        if (e == npos) break;
        on(o, end);
        end = e;
    }
    return end;
}

std::size_t chainEnd(const Pieces& v, std::size_t i) {
    return walkChain(v, i, [](std::size_t, std::size_t) {});
}

// SQL Server evaluates + - & | ^ at one level, left to right; the server binds + and - tighter
// than & | #. A chain where + or - follows a bitwise operator gets the parentheses that give SQL
// Server's order: a & b + c -> (a & b) + c. (* / % bind tighter in both.)
void groupMixedChains(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (isTrivia(v[i])) continue;
        const std::size_t before = prevSig(v, i);
        if (before != npos && (isBinaryArithmetic(v[before]) || isOp(v[before], "~") || isOp(v[before], ".") ||
                               (isBinaryArithmetic(v[i]) && endsOperand(v[before]))))
            continue;  // inside a chain or a name, or an operator between two values
        std::vector<std::size_t> closeAfter;  // the values before which the grouping closes
        bool bitwise = false;
        walkChain(v, i, [&](std::size_t o, std::size_t valueEnd) {
            if (isBitwise(v[o])) bitwise = true;
            else if (bitwise && (isOp(v[o], "+") || isOp(v[o], "-"))) closeAfter.push_back(valueEnd);
        });
        for (auto at = closeAfter.rbegin(); at != closeAfter.rend(); ++at) insertAt(v, *at + 1, op(")"));
        for (std::size_t k = 0; k < closeAfter.size(); ++k) insertAt(v, i, op("("));
    }
}

// SQL Server's ~ binds tightest; the server's prefix ~ takes everything that binds tighter than
// itself (~a + b is ~(a + b) there): ~x -> (~x).
void bindBitwiseNot(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isOp(v[i], "~")) continue;
        const std::size_t operand = nextSig(v, i);
        const std::size_t end = operand == npos ? npos : operandEnd(v, operand);
        if (end == npos) continue;
        // Already alone in its parentheses, as a compound assignment leaves it: (~x).
        const std::size_t before = prevSig(v, i);
        const std::size_t after = nextSig(v, end);
        if (before != npos && after != npos && v[before].text.ends_with('(') && v[after].text.starts_with(')'))
            continue;
        insertAt(v, end + 1, op(")"));
        insertAt(v, i, op("("));
        ++i;
    }
}

// x LIKE p -> x ILIKE p ESCAPE '': the production collation ignores case, and SQL Server has no
// escape character unless one is named, where the server's default is a backslash.
void rewriteLike(Pieces& v, std::string& unsupported) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isWord(v[i], "LIKE")) continue;
        v[i].text = "ILIKE";
        const std::size_t pattern = nextSig(v, i);
        const std::size_t end = pattern == npos ? npos : chainEnd(v, pattern);
        if (end == npos) {
            markUnsupported(unsupported, "LIKE with this pattern");
            continue;
        }
        const std::size_t after = nextSig(v, end);
        if (after != npos && isWord(v[after], "ESCAPE")) continue;
        insertAt(v, end + 1, text(" ESCAPE ''"));
    }
}

// 0x1F -> 31. SQL Server reads a longer one by the size of the value it meets, so a number
// beyond 31 bits has no one meaning.
void rewriteHexNumbers(Pieces& v, std::string& unsupported) {
    for (Piece& p : v) {
        if (p.kind != TokenKind::Number || p.text.size() < 3 || p.text[0] != '0' || (p.text[1] != 'x' && p.text[1] != 'X'))
            continue;
        std::uint64_t value = 0;
        bool fits = true;
        for (std::size_t k = 2; k < p.text.size() && fits; ++k) {
            const char c = p.text[k];
            const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            fits = value <= 0x7FFFFFFF;
        }
        if (fits)
            p.text = std::to_string(value);
        else
            markUnsupported(unsupported, "hexadecimal number " + p.text);
    }
}

}  // namespace

std::optional<Type> typeFor(std::string_view name, std::string_view size) {
    const bool none = size.empty();
    const bool max = equalsIgnoreCase(size, "max");
    const std::string sized = "(" + std::string(size) + ")";
    auto is = [&](std::initializer_list<std::string_view> names) {
        for (std::string_view n : names)
            if (equalsIgnoreCase(name, n)) return true;
        return false;
    };
    // A conversion to a text type without a length has SQL Server's length 30.
    if (is({"varchar", "nvarchar"})) return Type{max ? "text" : none ? "varchar(30)" : "varchar" + sized};
    if (is({"char", "nchar"})) return Type{max ? "text" : none ? "char(30)" : "char" + sized};
    if (is({"text", "ntext", "sysname", "xml", "uniqueidentifier"})) return Type{"text"};
    if (is({"int", "integer"})) return Type{"integer"};
    if (is({"bigint"})) return Type{"bigint"};
    if (is({"smallint", "tinyint"})) return Type{"smallint"};
    if (is({"bit"})) return Type{"integer", true};
    if (is({"float"})) return Type{none ? "double precision" : "float" + sized};
    if (is({"real"})) return Type{"real"};
    if (is({"decimal", "numeric"})) return Type{none ? "numeric(18, 0)" : "numeric" + sized};
    if (is({"money"})) return Type{"numeric(19, 4)"};
    if (is({"smallmoney"})) return Type{"numeric(10, 4)"};
    if (is({"datetime", "datetime2", "smalldatetime"})) return Type{"timestamp"};
    if (is({"date"})) return Type{"date"};
    if (is({"time"})) return Type{"time"};
    if (is({"datetimeoffset"})) return Type{"timestamptz"};
    if (is({"binary", "varbinary", "image"})) return Type{"bytea"};
    return std::nullopt;
}

namespace {

// Whether a piece ends an ORDER BY list at its own level.
bool endsOrderList(const Piece& p) {
    return isOp(p, ";") || isOneOf(p, {"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "EXCEPT", "INTERSECT"});
}

// Marks where NULLs of the ORDER BY item whose last significant piece is `last` go; answers
// whether a piece was inserted (after `last`).
bool markNullsOfItem(Pieces& v, std::size_t last) {
    if (last == npos || isOneOf(v[last], {"FIRST", "LAST"})) return false;  // NULLS written already
    insertAt(v, last + 1, text(isWord(v[last], "DESC") ? " NULLS LAST" : " NULLS FIRST"));
    return true;
}

}  // namespace

void orderNullsFirst(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!isWord(v[i], "ORDER")) continue;
        const std::size_t by = nextSig(v, i);
        if (by == npos || !isWord(v[by], "BY")) continue;
        int depth = 0;
        std::size_t last = npos;  // the last significant piece of the item being read
        std::size_t j = by + 1;
        for (; j < v.size(); ++j) {
            const Piece& p = v[j];
            if (isTrivia(p) || p.kind == TokenKind::Other) continue;
            if (isOp(p, "(")) ++depth;
            if (isOp(p, ")") && --depth < 0) break;
            if (depth == 0 && endsOrderList(p)) break;
            if (depth == 0 && isOp(p, ",")) {
                if (markNullsOfItem(v, last)) ++j;  // the comma moved one on
                last = npos;
                continue;
            }
            last = j;
        }
        markNullsOfItem(v, last);
        i = by;
    }
}

void layerValuesAsParameters(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool clock = isWord(v[i], "GetUTCDate");
        if (!clock && !isWord(v[i], "NEWID")) continue;
        const std::size_t open = nextSig(v, i);
        if (open == npos || !isOp(v[open], "(")) continue;
        const std::size_t close = nextSig(v, open);
        if (close == npos || !isOp(v[close], ")")) continue;
        replaceRange(v, i, close,
                     clock ? Pieces{text("CAST("), Piece{TokenKind::Parameter, "?", kClockParameter},
                                    text(" AS timestamp(3))")}
                           : Pieces{text("mmdb_newid(CAST("), Piece{TokenKind::Parameter, "?", kRandomParameter},
                                    text(" AS bigint))")});
    }
}

void rewriteFunctions(Pieces& v, std::string& unsupported) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].kind != TokenKind::Identifier) continue;
        const std::size_t open = nextSig(v, i);
        if (open == npos || !isOp(v[open], "(")) continue;
        const std::size_t close = matchParen(v, open);
        if (close == npos) continue;
        if (isOneOf(v[i], {"DATEADD", "DATEDIFF", "DATEDIFF_BIG", "DATEPART", "DATENAME", "GETDATE", "SYSDATETIME",
                           "CHARINDEX", "PATINDEX"})) {
            markUnsupported(unsupported, v[i].text + "()");
        } else if (isWord(v[i], "LEN")) {
            // LEN counts the characters before the trailing blanks.
            v[i].text = "char_length";
            insertAt(v, close, text(")"));
            insertAt(v, open + 1, text("rtrim("));
        } else if (isWord(v[i], "LOG")) {
            // LOG(x) is the natural logarithm; LOG(x, b) the logarithm of x to base b.
            const std::size_t comma = topLevelComma(v, open + 1, close);
            if (comma == close) {
                v[i].text = "ln";
                continue;
            }
            v[i].text = "log";
            const std::size_t valueFirst = nextSig(v, open), baseFirst = nextSig(v, comma);
            const std::size_t valueLast = prevSig(v, comma), baseLast = prevSig(v, close);
            if (valueFirst == comma || baseFirst == close) continue;  // an argument missing: the server reports it
            Pieces swapped = slice(v, baseFirst, baseLast + 1);
            swapped.push_back(op(","));
            swapped.push_back(Piece{TokenKind::Whitespace, " ", -1});
            Pieces value = slice(v, valueFirst, valueLast + 1);
            swapped.insert(swapped.end(), std::make_move_iterator(value.begin()), std::make_move_iterator(value.end()));
            replaceRange(v, valueFirst, baseLast, std::move(swapped));
        }
    }
}

void quoteNames(Pieces& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        Piece& p = v[i];
        if (p.kind == TokenKind::QuotedIdentifier) {
            const char close = p.text[0] == '[' ? ']' : p.text[0];
            if (closedQuote(p.text, close)) p.text = quotedName(unquoted(p.text, close));
        } else if (p.kind == TokenKind::String) {
            const std::size_t before = prevSig(v, i);
            if (before != npos && isWord(v[before], "AS") && closedQuote(p.text, '\'')) {
                p.text = quotedName(unquoted(p.text, '\''));
                p.kind = TokenKind::QuotedIdentifier;
            }
        } else if (isReservedName(v, i)) {
            p.text = quotedName(p.text);
            p.kind = TokenKind::QuotedIdentifier;
        }
    }
}

void rewriteOperators(Pieces& v, std::string& unsupported) {
    rewriteHexNumbers(v, unsupported);
    groupMixedChains(v);
    bindBitwiseNot(v);
    rewriteLike(v, unsupported);
    for (Piece& p : v) {
        if (p.kind != TokenKind::Operator) continue;
        if (p.text == "^") p.text = "#";
        else if (p.text == "!<") p.text = ">=";
        else if (p.text == "!>") p.text = "<=";
    }
}

}  // namespace mmdb::db::sql::postgres
