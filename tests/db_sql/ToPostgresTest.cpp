// Literals to parameters for the server: typed numbers, the same literal rules as SQLite's,
// the server's own cache, and plans.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlToSqlite.h"

namespace mmdb::db::sql {
namespace {

const ColumnDesc kStampColumns[] = {
    {"Id", ColumnType::Int, 0, 0},
    {"Name", ColumnType::Text, 32, 0},
    {"StateChangeTime", ColumnType::Timestamp, 0, 0},
};
const TableDesc kStampTable{"StampHistory", 0, ObjectKind::Table, kStampColumns, {}, nullptr, 0};
const TimeColumns kStampText{&kStampTable, nullptr};

SqlParameter number(std::int64_t v) { return SqlParameter{v}; }
SqlParameter real(double v) { return SqlParameter{v}; }
SqlParameter chars(std::string v) { return SqlParameter{std::move(v)}; }

// Each number gets its own cast to the type SQL Server would give the literal. 5 fits 32 bits, so
// it becomes integer, and 3000000000 exceeds 2147483647, so it becomes bigint. 1.5 and 1e3 become
// double precision, with 1e3 bound as 1000.0. The minus of -1.5 stays in the text, so the value
// bound is 1.5. Quoted literals, N-prefixed or not, bind as plain text with no cast and with the
// doubled quote undone, and '7' stays text.
TEST(ToPostgres, TypesEachNumbersParameterAsSqlServerTypesTheLiteral) {
    PreparedText p = toPostgres("a = 5 AND b = -1.5 AND c = N'it''s' AND d = 3000000000 AND e = '7' AND f = 1e3");
    EXPECT_EQ(p.sql, "a = CAST(? AS integer) AND b = -CAST(? AS double precision) AND c = ? AND d = CAST(? AS bigint) "
                     "AND e = ? AND f = CAST(? AS double precision)");
    EXPECT_EQ(p.parameters, (std::vector{number(5), real(1.5), chars("it's"), number(3000000000), chars("7"), real(1000.0)}));

    // Two numbers compared with each other stay numbers, and ~ finds its operator.
    p = toPostgres("(3 > 0) AND Flags = Flags & ~4");
    // Both sides of a comparison are cast even when both are literals. The unary ~ is wrapped with
    // its operand in parentheses, so the server's precedence gives SQL Server's meaning.
    EXPECT_EQ(p.sql, "(CAST(? AS integer) > CAST(? AS integer)) AND Flags = Flags & (~CAST(? AS integer))");
}

TEST(ToPostgres, TheSqlDependsOnTheShapeAndTheKindsOfTheValues) {
    // The SQL changes only with the shape and the kind of each literal. 5 and 2147483647 both fit
    // 32 bits and give the same text, while 2147483648, '5' and 5.0 each change a cast and so
    // change the SQL.
    EXPECT_EQ(toPostgres("a = 5 AND b = 'x'").sql, toPostgres("a = 2147483647 AND b = 'y'").sql);
    EXPECT_NE(toPostgres("a = 5").sql, toPostgres("a = 2147483648").sql);
    EXPECT_NE(toPostgres("a = 5").sql, toPostgres("a = '5'").sql);
    EXPECT_NE(toPostgres("a = 5").sql, toPostgres("a = 5.0").sql);
    // SQLite's text is the same for all of them, as before.
    EXPECT_EQ(toSqlite("a = 5").sql, toSqlite("a = 2147483648").sql);
}

TEST(ToPostgres, ParametersFollowTheTranslatedText) {
    // TOP's count becomes a LIMIT at the end of the sub-select, so its value comes after the LIKE
    // pattern. Parameters follow the placeholders of the output, not the literals of the input.
    // LIKE becomes ILIKE with an empty ESCAPE.
    const PreparedText p = toPostgres("x IN (SELECT TOP 2 a FROM t WHERE b LIKE 'k%') AND z = 9");
    EXPECT_EQ(p.sql, "x IN (SELECT  a FROM t WHERE b ILIKE ? ESCAPE '' LIMIT CAST(? AS integer)) AND z = CAST(? AS integer)");
    EXPECT_EQ(p.parameters, (std::vector{chars("k%"), number(2), number(9)}));
}

TEST(ToPostgres, ATimeStampLiteralBecomesTheCanonicalTextTheServerReads) {
    const std::string d = "2024/1/5  3:4:5.25";
    // Only the literal compared with the Timestamp column is rewritten to the padded canonical
    // text. The same characters compared with Name bind unchanged, and neither gets a cast.
    const PreparedText p = toPostgres("StateChangeTime = '" + d + "' AND Name = '" + d + "'", kStampText);
    EXPECT_EQ(p.sql, "StateChangeTime = ? AND Name = ?");
    EXPECT_EQ(p.parameters, (std::vector{chars("2024-01-05 03:04:05.250"), chars(d)}));
}

TEST(ToPostgres, AnUnsupportedTextGivesTheMarkerAndNoParameters) {
    // Each text holds a construct the server translation refuses. The result is the unsupported
    // marker, and nothing is bound.
    for (const char* text : {"a = CONVERT(varchar, b, 120) AND c = 5", "a = ? AND b = DATEADD(day, 1, c)"}) {
        const PreparedText p = toPostgres(text);
        EXPECT_TRUE(isUnsupported(p.sql)) << text << ": " << p.sql;
        EXPECT_TRUE(p.parameters.empty()) << text;
    }
}

TEST(ToPostgres, KeepsACacheOfItsOwn) {
    // The cache is cleared so the counts start from zero. TOP 1 with b = 1 and TOP 5 with b = 2
    // share a shape, giving one miss and one hit. 3000000000 is typed bigint, so it is a new shape
    // and the second miss. The SQLite-side stats stay empty.
    clearTranslationCache();
    toPostgres("SELECT TOP 1 a FROM t WHERE b = 1");
    toPostgres("SELECT TOP 5 a FROM t WHERE b = 2");
    toPostgres("SELECT TOP 5 a FROM t WHERE b = 3000000000");
    const TranslationCacheStats server = translationCacheStats(Target::Postgres);
    EXPECT_EQ(server.misses, 2u);
    EXPECT_EQ(server.hits, 1u);
    EXPECT_EQ(server.entries, 2u);
    EXPECT_EQ(translationCacheStats().entries, 0u);

    // A SQLite translation of a text already cached for the server still misses, because the two
    // targets count and store apart.
    toSqlite("SELECT TOP 1 a FROM t WHERE b = 1");
    EXPECT_EQ(translationCacheStats().misses, 1u);
    EXPECT_EQ(translationCacheStats(Target::Postgres).misses, 2u);
}

TEST(ToPostgres, APlanServesEveryTextOfItsKey) {
    const std::string first = "MediaId = 1 AND Name = N'a' AND StateChangeTime = '2024/1/5  3:4:5.250'";
    const std::string second = "MediaId = 22 AND Name = N'b''c' AND StateChangeTime = '1999/12/31  23:59:59.0'";
    // planLiterals builds the SQL once for a shape. literalKey on another text of that shape gives
    // the same key plus its literal tokens. Each plan source picks one of those literals and says
    // whether to read it as a time stamp, so the values equal a full toPostgres of the second
    // text.
    const LiteralPlan plan = planLiterals(first, kStampText, Target::Postgres);
    EXPECT_EQ(plan.sql, toPostgres(first, kStampText).sql);

    std::string firstKey, secondKey;
    std::vector<Token> literals;
    ASSERT_TRUE(literalKey(first, firstKey, literals));
    literals.clear();
    ASSERT_TRUE(literalKey(second, secondKey, literals));
    EXPECT_EQ(firstKey, secondKey);
    ASSERT_TRUE(plan.fits(literals));
    std::vector<SqlParameter> values;
    for (const LiteralPlan::Source& source : plan.sources) values.push_back(literalParameter(literals[source.literal], source.stamp));
    EXPECT_EQ(values, toPostgres(second, kStampText).parameters);

    // A number beyond 32 bits is typed apart, so its text has a key of its own.
    std::string wideKey;
    literals.clear();
    // 2147483648 needs bigint, so its key differs and the first plan must not serve it.
    ASSERT_TRUE(literalKey("MediaId = 2147483648 AND Name = N'a' AND StateChangeTime = '2024/1/5  3:4:5.250'", wideKey,
                           literals));
    EXPECT_NE(wideKey, firstKey);

    // A refused text still yields a plan. Its SQL is the marker, and it fits no literal list, not
    // even an empty one.
    const LiteralPlan refused = planLiterals("a = CONVERT(varchar, b, 120)", {}, Target::Postgres);
    EXPECT_TRUE(isUnsupported(refused.sql));
    EXPECT_FALSE(refused.fits({}));
}

}  // namespace
}  // namespace mmdb::db::sql
