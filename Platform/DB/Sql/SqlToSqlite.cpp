#include "Platform/DB/Sql/SqlToSqlite.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Platform/DB/Sql/SqlTimeLiteral.h"
#include "Platform/DB/Sql/SqlTokenScan.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/Sql/SqlTranslator.h"

namespace mmdb::db::sql {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::size_t kCacheCapacity = 4096;

// A text with its literals taken out: the text with `?` in their place, their values, and for
// each value the literal it came from (its place among the text's literals) and whether it was
// read as a time stamp; the literals that stayed in the text, by place.
struct Shape {
    std::string text;
    std::vector<SqlParameter> values;
    std::vector<LiteralPlan::Source> sources;
    std::vector<LiteralPlan::Kept> kept;
    std::uint32_t literals = 0;
};

bool isLiteral(const Token& t) {
    return t.kind == TokenKind::String || t.kind == TokenKind::NString || t.kind == TokenKind::Number;
}

bool isWord(const Token& t, std::string_view word) {
    return t.kind == TokenKind::Identifier && equalsIgnoreCase(t.text, word);
}
bool isOp(const Token& t, std::string_view op) { return t.kind == TokenKind::Operator && t.text == op; }

std::size_t nextSig(const std::vector<Token>& v, std::size_t i) {
    for (std::size_t j = i + 1; j < v.size(); ++j)
        if (!isTrivia(v[j])) return j;
    return npos;
}

// Type names whose parenthesised numbers are lengths or precisions, never values.
bool isSizedTypeName(const Token& t) {
    static constexpr std::array<std::string_view, 11> kTypes = {
        "char", "nchar", "varchar", "nvarchar", "binary", "varbinary",
        "decimal", "numeric", "float", "datetime2", "datetimeoffset",
    };
    if (t.kind != TokenKind::Identifier) return false;
    for (std::string_view type : kTypes)
        if (equalsIgnoreCase(t.text, type)) return true;
    return false;
}

std::optional<SqlParameter> numberValue(std::string_view text) {
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) return std::nullopt;
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return SqlParameter{value};
    }
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return SqlParameter{value};
}

// The value of a number of up to 18 digits and nothing else (always a 64-bit integer).
std::optional<std::int64_t> shortInteger(std::string_view text) {
    if (text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr std::int64_t kInt32Max = 2147483647;

// The mark of a number in a literal key: 'i' for an integer of 32 bits, 'l' for a wider one (SQL
// Server types the two apart, and so does the server's translation), 'r' for a real, none for a
// number that stays in the text (as numberValue() answers).
char numberMark(std::string_view text) {
    if (const auto value = shortInteger(text)) return *value <= kInt32Max ? 'i' : 'l';
    const auto value = numberValue(text);
    if (!value) return '\0';
    if (!value->isInteger()) return 'r';
    return value->integer() <= kInt32Max ? 'i' : 'l';
}

// The kind of a parameter's value, as numberMark() marks it ('s' for a text).
char valueKind(const SqlParameter& value) {
    if (value.isText()) return 's';
    if (value.isReal()) return 'r';
    return value.integer() <= kInt32Max ? 'i' : 'l';
}

// Nesting state while walking the text: which parentheses hold type lengths, and which
// levels are inside an ORDER BY / GROUP BY list.
struct Level {
    bool typeLengths = false;
    bool orderList = false;
};

std::optional<Shape> takeLiteralsOut(std::string_view sql, const std::vector<Token>& tokens,
                                     const TimeColumns& columns) {
    const std::vector<bool> stamps = timeLiterals(tokens, columns);
    Shape shape;
    shape.text.reserve(sql.size());
    std::vector<Level> levels(1);
    const Token* previous = nullptr;  // the last significant token

    auto placeholder = [&](std::size_t i, SqlParameter value, bool stamp = false) {
        shape.values.push_back(std::move(value));
        shape.sources.push_back(LiteralPlan::Source{shape.literals, stamp});
        shape.text += '?';
        // "'a'5" must not become "?5", a numbered parameter.
        if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Number) shape.text += ' ';
    };

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.unterminated || t.kind == TokenKind::Parameter) return std::nullopt;
        switch (t.kind) {
            case TokenKind::Whitespace:
                // Blanks do not change a statement; one shape for any spacing. A line break
                // stays one, it may end a -- comment.
                shape.text += t.text.find('\n') != std::string_view::npos ? '\n' : ' ';
                continue;
            case TokenKind::Comment:
                shape.text += t.text;
                continue;
            case TokenKind::String:
            case TokenKind::NString:
                if (previous && isWord(*previous, "AS"))
                    shape.text += t.text;  // an alias written as a string
                else
                    placeholder(i, literalParameter(t, stamps[i]), stamps[i]);
                break;
            case TokenKind::Number: {
                const Level& level = levels.back();
                bool keep = level.typeLengths;
                if (level.orderList && previous && (isWord(*previous, "BY") || isOp(*previous, ","))) {
                    // ORDER BY 2 names a column; ORDER BY ? would order by a constant.
                    const std::size_t next = nextSig(tokens, i);
                    keep = next == npos || isOp(tokens[next], ",") || isOp(tokens[next], ")") ||
                           isOp(tokens[next], ";") || isWord(tokens[next], "ASC") || isWord(tokens[next], "DESC") ||
                           isWord(tokens[next], "COLLATE") || isWord(tokens[next], "NULLS") ||
                           isWord(tokens[next], "LIMIT") || isWord(tokens[next], "OFFSET") ||
                           isWord(tokens[next], "HAVING") || isWord(tokens[next], "ORDER") ||
                           isWord(tokens[next], "UNION");
                }
                std::optional<SqlParameter> value;
                if (!keep) value = numberValue(t.text);
                if (value)
                    placeholder(i, std::move(*value), stamps[i]);
                else
                    shape.text += t.text;
                break;
            }
            case TokenKind::Operator:
                if (t.text == "(") {
                    levels.push_back(Level{previous && isSizedTypeName(*previous), false});
                } else if (t.text == ")" && levels.size() > 1) {
                    levels.pop_back();
                }
                shape.text += t.text;
                break;
            case TokenKind::Identifier:
                if (isWord(t, "BY") && previous && (isWord(*previous, "ORDER") || isWord(*previous, "GROUP")))
                    levels.back().orderList = true;
                else if (isWord(t, "LIMIT") || isWord(t, "HAVING") || isWord(t, "UNION") ||
                         isWord(t, "INTERSECT") || isWord(t, "EXCEPT") || isWord(t, "OFFSET"))
                    levels.back().orderList = false;
                shape.text += t.text;
                break;
            default:
                shape.text += t.text;
                break;
        }
        if (isLiteral(t)) {
            if (shape.sources.empty() || shape.sources.back().literal != shape.literals)
                shape.kept.push_back(LiteralPlan::Kept{shape.literals, std::string(t.text)});
            ++shape.literals;
        }
        previous = &t;
    }
    if (shape.values.size() > kMaxParameters) return std::nullopt;
    return shape;
}

struct Translation {
    std::string sql;
    std::vector<int> parameterOrder;
};

// Least-recently-used map from a shape (for the server: with its values' kinds) to its translation.
class TranslationCache {
public:
    explicit TranslationCache(std::size_t capacity) : capacity_(capacity) {}

    // The translation cached under `key`, or the one `make()` gives, then cached.
    template <class Make>
    Translation get(const std::string& key, Make&& make) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = map_.find(key); it != map_.end()) {
                ++hits_;
                order_.splice(order_.begin(), order_, it->second.position);
                return it->second.translation;
            }
            ++misses_;
        }
        // Translate outside the lock; two threads racing on one new shape both compute it.
        Translation t = make();
        std::lock_guard lock(mutex_);
        if (map_.find(key) == map_.end()) {
            if (map_.size() >= capacity_) {
                map_.erase(order_.back());
                order_.pop_back();
            }
            order_.push_front(key);
            map_.emplace(key, Entry{t, order_.begin()});
        }
        return t;
    }

    TranslationCacheStats stats() {
        std::lock_guard lock(mutex_);
        return TranslationCacheStats{hits_, misses_, map_.size(), capacity_};
    }

    void clear() {
        std::lock_guard lock(mutex_);
        map_.clear();
        order_.clear();
        hits_ = misses_ = 0;
    }

private:
    struct Entry {
        Translation translation;
        std::list<std::string>::iterator position;
    };
    std::mutex mutex_;
    std::size_t capacity_;
    std::list<std::string> order_;  // most recently used first
    std::unordered_map<std::string, Entry> map_;
    std::size_t hits_ = 0;
    std::size_t misses_ = 0;
};

// One cache per target: a shape translates differently for each.
TranslationCache& sqliteCache() {
    static TranslationCache instance(kCacheCapacity);
    return instance;
}
TranslationCache& postgresCache() {
    static TranslationCache instance(kCacheCapacity);
    return instance;
}
TranslationCache& cache(Target target) { return target == Target::Sqlite ? sqliteCache() : postgresCache(); }

Translation sqliteTranslation(const Shape& shape) {
    return sqliteCache().get(shape.text, [&] {
        Translation t;
        t.sql = translateWithPlaceholders(shape.text, t.parameterOrder);
        return t;
    });
}

Translation postgresTranslation(const Shape& shape) {
    std::string kinds;
    kinds.reserve(shape.values.size());
    for (std::size_t i = 0; i < shape.values.size(); ++i)
        kinds += !shape.values[i].isText() && shape.sources[i].stamp ? 'd' : valueKind(shape.values[i]);
    std::string key = shape.text;
    key += '\0';
    key += kinds;
    return postgresCache().get(key, [&] {
        Translation t;
        t.sql = translateWithPlaceholders(shape.text, t.parameterOrder, Target::Postgres);
        if (!isUnsupported(t.sql)) t.sql = typedPlaceholders(t.sql, t.parameterOrder, kinds);
        return t;
    });
}

// The translated shape with its parameters' values in the translation's order.
PreparedText prepared(const Shape& shape, Translation t) {
    PreparedText out{std::move(t.sql), {}, {}};
    out.parameters.reserve(t.parameterOrder.size());
    for (int index : t.parameterOrder) {
        if (isLayerValue(index)) {
            out.layerValues.emplace_back(out.parameters.size(), index);
            out.parameters.push_back(SqlParameter{std::string()});
            continue;
        }
        out.parameters.push_back(shape.values[static_cast<std::size_t>(index)]);
    }
    return out;
}

Translation translationOf(const Shape& shape, Target target) {
    return target == Target::Sqlite ? sqliteTranslation(shape) : postgresTranslation(shape);
}

}  // namespace

SqlParameter literalParameter(const Token& literal, bool stamp) {
    if (literal.kind == TokenKind::Number) return numberValue(literal.text).value_or(SqlParameter{std::int64_t{0}});
    std::string value = literalValue(literal);
    if (stamp)
        if (auto canonical = canonicalTimeStamp(value)) value = std::move(*canonical);
    return SqlParameter{std::move(value)};
}

bool literalKey(std::string_view text, std::string& key, std::vector<Token>& literals) {
    std::size_t copied = 0;  // the text before this is in the key
    const bool keyed = scan::tokens(text, [&](TokenKind kind, std::size_t begin, std::size_t end, bool unterminated) {
        if (unterminated || kind == TokenKind::Parameter) return false;
        if (kind != TokenKind::String && kind != TokenKind::NString && kind != TokenKind::Number) return true;
        const Token literal{kind, text.substr(begin, end - begin), false};
        literals.push_back(literal);
        key.append(text.data() + copied, begin - copied);
        key += '\0';
        if (kind != TokenKind::Number) {
            key += kind == TokenKind::String ? 's' : 'n';
        } else if (const char mark = numberMark(literal.text)) {
            key += mark;
        } else {
            key += literal.text;  // stays in the text whatever its place
        }
        copied = end;
        return true;
    });
    if (keyed) key.append(text.data() + copied, text.size() - copied);
    return keyed;
}

LiteralPlan planLiterals(std::string_view text, const TimeColumns& columns, Target target) {
    const std::vector<Token> tokens = tokenize(text);
    std::optional<Shape> shape = takeLiteralsOut(text, tokens, columns);
    LiteralPlan plan;
    if (!shape) {
        plan.sql = translate(text, columns, target);
        plan.parameterized = false;
        return plan;
    }
    const Translation t = translationOf(*shape, target);
    if (isUnsupported(t.sql)) {
        plan.sql = t.sql;
        plan.parameterized = false;
        return plan;
    }
    plan.sql = t.sql;
    plan.sources.reserve(t.parameterOrder.size());
    for (int index : t.parameterOrder)
        plan.sources.push_back(isLayerValue(index) ? LiteralPlan::Source{0, false, index}
                                                   : shape->sources[static_cast<std::size_t>(index)]);
    plan.kept = std::move(shape->kept);
    plan.literals = shape->literals;
    return plan;
}

bool LiteralPlan::fits(std::span<const Token> literalsOfText) const {
    if (!parameterized || literalsOfText.size() != literals) return false;
    for (const Kept& k : kept)
        if (literalsOfText[k.literal].text != k.text) return false;
    return true;
}

std::optional<std::string_view> plainLiteralText(const Token& literal, bool stamp) {
    if (stamp || literal.unterminated || (literal.kind != TokenKind::String && literal.kind != TokenKind::NString))
        return std::nullopt;
    std::string_view text = literal.text;
    text.remove_prefix(literal.kind == TokenKind::NString ? 2 : 1);
    text.remove_suffix(1);
    if (text.find('\'') != std::string_view::npos) return std::nullopt;  // a doubled quote stands for one
    return text;
}

std::optional<std::int64_t> plainLiteralInteger(const Token& literal) {
    return literal.kind == TokenKind::Number ? shortInteger(literal.text) : std::nullopt;
}

// The server receives every parameter untyped and would read two numbers compared with each
// other (? > ?) as texts, and find no operator for ~? or ? - ?. A number's parameter therefore
// carries its type, as SQL Server types the literal: integer, bigint beyond 32 bits, double
// precision for a real. A text's stays untyped, so the server reads it as the type it meets,
// as SQL Server converts a quoted number compared with an integer column.
std::string typedPlaceholders(std::string_view sql, const std::vector<int>& order, std::string_view kinds) {
    std::string out;
    out.reserve(sql.size() + order.size() * 24);
    std::size_t k = 0;
    scan::tokens(sql, [&](TokenKind kind, std::size_t begin, std::size_t end, bool) {
        const std::string_view token = sql.substr(begin, end - begin);
        if (kind != TokenKind::Parameter || k >= order.size()) {
            out += token;
            return true;
        }
        if (isLayerValue(order[k])) {  // typed by the translation already
            ++k;
            out += token;
            return true;
        }
        switch (kinds[static_cast<std::size_t>(order[k++])]) {
            case 'i': out += "CAST(? AS integer)"; break;
            case 'l': out += "CAST(? AS bigint)"; break;
            case 'r': out += "CAST(? AS double precision)"; break;
            case 'd': out += "mmdb_days(CAST(? AS double precision))"; break;
            default: out += token; break;
        }
        return true;
    });
    return out;
}

PreparedText toSqlite(std::string_view sqlServerText, const TimeColumns& columns) {
    const std::vector<Token> tokens = tokenize(sqlServerText);
    std::optional<Shape> shape = takeLiteralsOut(sqlServerText, tokens, columns);
    if (!shape) return PreparedText{translate(sqlServerText, columns), {}, {}};
    return prepared(*shape, sqliteTranslation(*shape));
}

PreparedText toPostgres(std::string_view sqlServerText, const TimeColumns& columns) {
    const std::vector<Token> tokens = tokenize(sqlServerText);
    std::optional<Shape> shape = takeLiteralsOut(sqlServerText, tokens, columns);
    if (!shape) return PreparedText{translate(sqlServerText, columns, Target::Postgres), {}, {}};
    return prepared(*shape, postgresTranslation(*shape));
}

TranslationCacheStats translationCacheStats(Target target) { return cache(target).stats(); }

void clearTranslationCache() {
    cache(Target::Sqlite).clear();
    cache(Target::Postgres).clear();
}

}  // namespace mmdb::db::sql
