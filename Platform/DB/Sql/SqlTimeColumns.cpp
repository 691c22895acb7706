/*
 * Flags the literal tokens of an SQL text that stand for time-stamp values, one flag per token of
 * the input vector. Significant indexes the non-trivia tokens so patterns can be matched by
 * neighbour position. Resolver, built over it, collects the tables named after FROM, JOIN, UPDATE
 * and INTO with their aliases, and answers whether a written column is a Timestamp column of one
 * of them. timeLiterals runs markInsertValues and then meetsTimeColumn on every literal, both
 * setting the same flags.
 */
#include "Platform/DB/Sql/SqlTimeColumns.h"

#include <array>
#include <optional>
#include <string>

namespace mmdb::db::sql {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The significant tokens (no blanks, no comments), by index into the token vector.
class Significant {
public:
    // index_ maps significant position k to the token's index in the original vector, the index
    // the output flags use.
    explicit Significant(const std::vector<Token>& tokens) : tokens_(tokens) {
        for (std::size_t i = 0; i < tokens.size(); ++i)
            if (!isTrivia(tokens[i])) index_.push_back(i);
    }
    std::size_t size() const { return index_.size(); }
    std::size_t tokenIndex(std::size_t k) const { return index_[k]; }
    // The k-th significant token; an empty Other token past either end.
    const Token& operator[](std::size_t k) const {
        // A shared empty token past either end lets callers look at k + 1, k + 2 or npos without
        // bounds checks; it matches no word, operator, literal or name.
        static const Token none{};
        return k < index_.size() ? tokens_[index_[k]] : none;
    }
    bool word(std::size_t k, std::string_view w) const {
        return (*this)[k].kind == TokenKind::Identifier && equalsIgnoreCase((*this)[k].text, w);
    }
    bool op(std::size_t k, std::string_view o) const {
        return (*this)[k].kind == TokenKind::Operator && (*this)[k].text == o;
    }
    bool literal(std::size_t k) const {
        const Token& t = (*this)[k];
        // An unterminated string or number never counts as a literal, so it is never marked.
        return (t.kind == TokenKind::String || t.kind == TokenKind::NString || t.kind == TokenKind::Number) &&
               !t.unterminated;
    }
    bool name(std::size_t k) const {
        const TokenKind kind = (*this)[k].kind;
        return kind == TokenKind::Identifier || kind == TokenKind::QuotedIdentifier;
    }
    // The index of the ')' matching the '(' at k, or npos.
    std::size_t close(std::size_t k) const {
        // k is expected at the '(', which brings depth to 1; without a matching ')' the answer is
        // npos.
        int depth = 0;
        for (std::size_t j = k; j < size(); ++j) {
            if (op(j, "(")) ++depth;
            if (op(j, ")") && --depth == 0) return j;
        }
        return npos;
    }

private:
    const std::vector<Token>& tokens_;
    std::vector<std::size_t> index_;
};

// A name without its brackets or quotes.
std::string_view bare(const Token& t) {
    if (t.kind == TokenKind::QuotedIdentifier && t.text.size() >= 2) return t.text.substr(1, t.text.size() - 2);
    return t.text;
}

bool isComparison(const Token& t) {
    // Unlike the redaction list, compound assignments and LIKE are not comparisons here.
    static constexpr std::array<std::string_view, 9> kOps = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    if (t.kind != TokenKind::Operator) return false;
    for (std::string_view o : kOps)
        if (t.text == o) return true;
    return false;
}

bool isDateType(const Token& t) {
    static constexpr std::array<std::string_view, 4> kTypes = {"datetime", "datetime2", "smalldatetime", "date"};
    if (t.kind != TokenKind::Identifier) return false;
    for (std::string_view type : kTypes)
        if (equalsIgnoreCase(t.text, type)) return true;
    return false;
}

// Words that end a table reference: never an alias.
bool endsTableReference(const Token& t) {
    static constexpr std::array<std::string_view, 24> kWords = {
        "WHERE", "WITH",   "JOIN",   "INNER", "LEFT",  "RIGHT",     "OUTER",  "CROSS",
        "FULL",  "ON",     "SET",    "ORDER", "GROUP", "HAVING",    "UNION",  "VALUES",
        "SELECT", "OUTPUT", "AND",   "OR",    "LIMIT", "INTERSECT", "EXCEPT", "DEFAULT",
    };
    // Any non-identifier, a quoted name included, also ends a reference, so only a plain word that
    // is not listed becomes an alias.
    if (t.kind != TokenKind::Identifier) return true;
    for (std::string_view w : kWords)
        if (equalsIgnoreCase(t.text, w)) return true;
    return false;
}

struct TableReference {
    std::string_view name;
    std::string_view alias;
};

class Resolver {
public:
    // The Resolver keeps references to s and columns, so both must outlive it.
    Resolver(const Significant& s, const TimeColumns& columns) : s_(s), columns_(columns) { collectTables(); }

    // Whether the column written at k (a name, perhaps after "qualifier.") is a time stamp.
    bool columnAt(std::size_t k, std::optional<std::string_view> qualifier) const {
        // A qualified column is looked up only in its qualifier's table. An unqualified one is
        // checked in the own table and then in every referenced table, and matches if any has such
        // a Timestamp column. In FROM Log l WHERE l.Created = 'x', l resolves to Log through its
        // alias.
        if (k == npos || !s_.name(k)) return false;
        const std::string_view column = bare(s_[k]);
        if (qualifier) return hasTimeColumn(table(*qualifier), column);
        if (hasTimeColumn(columns_.own, column)) return true;
        for (const TableReference& ref : tables_)
            if (hasTimeColumn(table(ref.name), column)) return true;
        return false;
    }

    // The column reference that ends at k ("col" or "q.col").
    bool columnEndingAt(std::size_t k) const {
        if (k == npos || !s_.name(k)) return false;
        // q.col needs a name two places back with '.' between; otherwise the name is taken
        // unqualified.
        if (k >= 2 && s_.op(k - 1, ".") && s_.name(k - 2)) return columnAt(k, bare(s_[k - 2]));
        return columnAt(k, std::nullopt);
    }

    // The column reference that starts at k.
    bool columnStartingAt(std::size_t k) const {
        if (!s_.name(k)) return false;
        if (s_.op(k + 1, ".") && s_.name(k + 2)) return columnAt(k + 2, bare(s_[k]));
        return columnAt(k, std::nullopt);
    }

    const TableDesc* table(std::string_view nameOrAlias) const {
        for (const TableReference& ref : tables_)
            if (!ref.alias.empty() && equalsIgnoreCase(ref.alias, nameOrAlias)) return find(ref.name);
        return find(nameOrAlias);
    }

    const std::vector<TableReference>& tables() const { return tables_; }

    static bool hasTimeColumn(const TableDesc* desc, std::string_view column) {
        if (desc == nullptr) return false;
        for (const ColumnDesc& c : desc->columns)
            if (c.type == ColumnType::Timestamp && equalsIgnoreCase(c.name, column)) return true;
        return false;
    }

private:
    const TableDesc* find(std::string_view name) const {
        // The own table is matched by name before the find callback is asked; without a callback
        // nothing else is found.
        if (columns_.own && equalsIgnoreCase(columns_.own->name, name)) return columns_.own;
        return columns_.find ? columns_.find(name) : nullptr;
    }

    // Reads one table reference at k (name[.name…] [hint] [[AS] alias] [WITH (hints)]);
    // answers the index after it, or k when there is none.
    std::size_t readReference(std::size_t k) {
        // For dbo.Log only the last part, Log, is recorded as the table name.
        if (!s_.name(k)) return k;
        std::size_t last = k;
        while (s_.op(last + 1, ".") && s_.name(last + 2)) last += 2;
        TableReference ref{bare(s_[last]), {}};
        std::size_t next = last + 1;
        if (s_.op(next, "(")) {  // T(nolock)
            const std::size_t close = s_.close(next);
            // An unclosed hint records no reference.
            if (close == npos) return next;
            next = close + 1;
        }
        if (s_.word(next, "AS")) ++next;
        if (s_.name(next) && !endsTableReference(s_[next])) ref.alias = bare(s_[next++]);
        if (s_.word(next, "WITH") && s_.op(next + 1, "(")) {
            const std::size_t close = s_.close(next + 1);
            if (close != npos) next = close + 1;
        }
        tables_.push_back(ref);
        return next;
    }

    void collectTables() {
        for (std::size_t k = 0; k < s_.size(); ++k) {
            const bool from = s_.word(k, "FROM");
            // INTO covers INSERT INTO and SELECT ... INTO; only FROM takes a comma-separated list.
            if (!from && !s_.word(k, "JOIN") && !s_.word(k, "UPDATE") && !s_.word(k, "INTO")) continue;
            std::size_t next = readReference(k + 1);
            // next != k + 1 means a reference was read; the list ends at the first comma not
            // followed by one.
            while (from && next != k + 1 && s_.op(next, ",")) {
                const std::size_t after = readReference(next + 1);
                if (after == next + 1) break;
                next = after;
            }
        }
    }

    const Significant& s_;
    const TimeColumns& columns_;
    std::vector<TableReference> tables_;
};

// INSERT INTO T (a, b, …) VALUES (x, y, …)[, (…)]: a literal that is a whole value of a time
// column's place.
void markInsertValues(const Significant& s, const Resolver& resolver, std::vector<bool>& out) {
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (!s.word(k, "INTO") || !s.name(k + 1)) continue;
        std::size_t last = k + 1;
        while (s.op(last + 1, ".") && s.name(last + 2)) last += 2;
        const TableDesc* desc = resolver.table(bare(s[last]));
        if (desc == nullptr || !s.op(last + 1, "(")) continue;
        const std::size_t listClose = s.close(last + 1);
        if (listClose == npos || !s.word(listClose + 1, "VALUES")) continue;
        // One flag per name in the column list, in order: (a, Created) gives {false, true} when
        // Created is a Timestamp column.
        std::vector<bool> timeColumn;
        for (std::size_t j = last + 2; j < listClose; ++j)
            if (s.name(j)) timeColumn.push_back(Resolver::hasTimeColumn(desc, bare(s[j])));
        // listClose + 1 is VALUES, so listClose + 2 is the first group's '('.
        std::size_t group = listClose + 2;
        while (s.op(group, "(")) {
            const std::size_t close = s.close(group);
            if (close == npos) break;
            std::size_t place = 0;
            for (std::size_t j = group + 1; j < close; ++j) {
                // Nested parentheses are skipped whole, so a literal inside a call is not marked
                // here. An unclosed one ends the insert scan for the whole text.
                if (s.op(j, "(")) {
                    j = s.close(j);
                    if (j == npos) return;
                    continue;
                }
                if (s.op(j, ",")) {
                    ++place;
                    continue;
                }
                // Only a literal alone in its place counts: in VALUES (1, 'x') the 'x' sits
                // between ',' and ')', while 'x' + 'y' or -5 is not whole.
                const bool whole = (s.op(j - 1, "(") || s.op(j - 1, ",")) && (s.op(j + 1, ")") || s.op(j + 1, ","));
                if (s.literal(j) && whole && place < timeColumn.size() && timeColumn[place])
                    out[s.tokenIndex(j)] = true;
            }
            if (!s.op(close + 1, ",")) break;
            group = close + 2;
        }
    }
}

// The column before a [NOT] BETWEEN or [NOT] IN at k.
bool columnBeforeWord(const Significant& s, const Resolver& r, std::size_t k) {
    // A NOT before BETWEEN or IN is stepped over, so the column before NOT is the one checked.
    if (k >= 1 && s.word(k - 1, "NOT")) --k;
    return k >= 1 && r.columnEndingAt(k - 1);
}

bool meetsTimeColumn(const Significant& s, const Resolver& r, std::size_t j) {
    // col <op> 'x'  and  'x' <op> col
    if (j >= 1 && isComparison(s[j - 1]) && j >= 2 && r.columnEndingAt(j - 2)) return true;
    if (isComparison(s[j + 1]) && r.columnStartingAt(j + 2)) return true;
    // col <op> -5: a number with its sign
    if (s[j].kind == TokenKind::Number && j >= 3 && (s.op(j - 1, "-") || s.op(j - 1, "+")) && isComparison(s[j - 2]) &&
        r.columnEndingAt(j - 3))
        return true;
    // col BETWEEN 'x' AND 'y'
    if (j >= 1 && s.word(j - 1, "BETWEEN")) return columnBeforeWord(s, r, j - 1);
    // From the upper bound, j - 2 is the lower bound and j - 3 is BETWEEN, so in col BETWEEN 'a'
    // AND 'b' both literals reach the column.
    if (j >= 3 && s.word(j - 1, "AND") && s.word(j - 3, "BETWEEN")) return columnBeforeWord(s, r, j - 3);
    // col IN ('x', 'y')
    if (j >= 1 && (s.op(j - 1, "(") || s.op(j - 1, ","))) {
        // Walks back over earlier ", literal" pairs to the '(': in col IN ('a', 'b'), 'b' steps to
        // 'a' and finds IN before '('. A non-literal item stops the walk.
        std::size_t k = j;
        while (k >= 2 && s.op(k - 1, ",") && s.literal(k - 2)) k -= 2;
        if (k >= 2 && s.op(k - 1, "(") && s.word(k - 2, "IN")) return columnBeforeWord(s, r, k - 2);
    }
    // CONVERT(datetime, 'x' …)  and  CAST('x' AS datetime)
    if (j >= 4 && s.op(j - 1, ",") && isDateType(s[j - 2]) && s.op(j - 3, "(") && s.word(j - 4, "CONVERT")) return true;
    if (j >= 2 && s.op(j - 1, "(") && s.word(j - 2, "CAST") && s.word(j + 1, "AS") && isDateType(s[j + 2])) return true;
    return false;
}

}  // namespace

std::vector<bool> timeLiterals(const std::vector<Token>& tokens, const TimeColumns& columns) {
    std::vector<bool> out(tokens.size(), false);
    const Significant s(tokens);
    bool anyLiteral = false;
    // A text with no terminated literal returns all false before any table reference is collected.
    for (std::size_t k = 0; k < s.size() && !anyLiteral; ++k) anyLiteral = s.literal(k);
    if (!anyLiteral) return out;
    const Resolver resolver(s, columns);
    markInsertValues(s, resolver, out);
    for (std::size_t k = 0; k < s.size(); ++k)
        if (s.literal(k) && meetsTimeColumn(s, resolver, k)) out[s.tokenIndex(k)] = true;
    return out;
}

}  // namespace mmdb::db::sql
