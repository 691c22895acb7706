// The PostgreSQL target of the translation: one table of cases per construct.

#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlTranslator.h"

namespace mmdb::db::sql {
namespace {

// One expected translation: a SQL Server text in, the PostgreSQL text or the unsupported marker
// out.
struct ServerCase {
    const char* sqlServer;
    const char* postgres;
};

// Translates each case for the Postgres target with an empty second argument, and names the input
// on failure.
void expectServerTranslations(std::initializer_list<ServerCase> cases) {
    for (const ServerCase& c : cases) EXPECT_EQ(translate(c.sqlServer, {}, Target::Postgres), c.postgres) << c.sqlServer;
}

// TOP becomes a LIMIT placed at the end of its own SELECT, after ORDER BY, and TOP (2) keeps its
// parentheses. Each nested select gets its own LIMIT, and ORDER BY keys gain NULLS FIRST. PERCENT,
// WITH TIES and TOP in an UPDATE give the marker.
TEST(SqlTranslatorPostgres, MovesTopToALimitOfTheSameSelect) {
    expectServerTranslations({
        {"SELECT TOP 1 a FROM t ORDER BY a", "SELECT  a FROM t ORDER BY a NULLS FIRST LIMIT 1"},
        {"x = (SELECT TOP 1 b FROM s WHERE c = 5)", "x = (SELECT  b FROM s WHERE c = 5 LIMIT 1)"},
        {"SELECT DISTINCT TOP (2) a FROM t", "SELECT DISTINCT  a FROM t LIMIT (2)"},
        {"a IN (SELECT TOP 1 b FROM u WHERE c IN (SELECT TOP 3 d FROM v ORDER BY d) ORDER BY f(b)) AND e = 1",
         "a IN (SELECT  b FROM u WHERE c IN (SELECT  d FROM v ORDER BY d NULLS FIRST LIMIT 3) ORDER BY f(b) NULLS FIRST LIMIT 1) AND e = 1"},
        // A compound member keeps its LIMIT in parentheses; an ORDER BY after the last member
        // orders the whole compound and stays outside.
        {"SELECT TOP 1 a FROM t UNION SELECT b FROM u", "(SELECT  a FROM t LIMIT 1) UNION SELECT b FROM u"},
        {"SELECT a FROM t UNION ALL SELECT TOP 2 b FROM u ORDER BY 1",
         "SELECT a FROM t UNION ALL (SELECT  b FROM u LIMIT 2) ORDER BY 1 NULLS FIRST"},
        {"x IN (SELECT TOP 1 a FROM t INTERSECT SELECT TOP 1 b FROM u)",
         "x IN ((SELECT  a FROM t LIMIT 1) INTERSECT (SELECT  b FROM u LIMIT 1))"},
        {"SELECT TOP 10 PERCENT a FROM t", "unsupported: TOP with PERCENT or WITH TIES, or outside a SELECT"},
        {"SELECT TOP 5 WITH TIES a FROM t ORDER BY a", "unsupported: TOP with PERCENT or WITH TIES, or outside a SELECT"},
        {"UPDATE TOP (5) t SET a = 1", "unsupported: TOP with PERCENT or WITH TIES, or outside a SELECT"},
    });
}

// NULL sorts first ascending and last descending, as on SQL Server and SQLite.
TEST(SqlTranslatorPostgres, SortsNullsAsSqlServerDoes) {
    // Ascending keys, stated or implied, get NULLS FIRST and descending keys get NULLS LAST. This
    // also holds inside sub-selects and OVER clauses and in every statement after a semicolon. A
    // key that already says NULLS is left alone.
    expectServerTranslations({
        {"SELECT a FROM t ORDER BY a, b DESC, c ASC", "SELECT a FROM t ORDER BY a NULLS FIRST, b DESC NULLS LAST, c ASC NULLS FIRST"},
        {"SELECT a FROM t ORDER BY f(a, b) desc, (SELECT x FROM u ORDER BY y)",
         "SELECT a FROM t ORDER BY f(a, b) desc NULLS LAST, (SELECT x FROM u ORDER BY y NULLS FIRST) NULLS FIRST"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY a) FROM t ORDER BY 1; SELECT 2",
         "SELECT ROW_NUMBER() OVER (ORDER BY a NULLS FIRST) FROM t ORDER BY 1 NULLS FIRST; SELECT 2"},
        {"SELECT a FROM t ORDER BY a NULLS LAST", "SELECT a FROM t ORDER BY a NULLS LAST"},
    });
}

TEST(SqlTranslatorPostgres, DropsHintsAndSchemaAndKeepsTheServersFunctions) {
    // WITH (NOLOCK) and (nolock) are removed, leaving their surrounding spaces. dbo. before a
    // function call is dropped, bracketed or not, but the four-part name db.dbo.t.c is kept.
    expectServerTranslations({
        {"SELECT * FROM MMVolume with (NOLOCK) WHERE VolumeId = 5", "SELECT * FROM MMVolume   WHERE VolumeId = 5"},
        {"FROM MMMedia(nolock) as M, MMMountPath(nolock) MP,x", "FROM MMMedia  as M, MMMountPath  MP,x"},
        {"ReleaseTime < (dbo.GetUnixTime(GetUTCDate()) - 30) AND g = [dbo].NEWID() AND h = db.dbo.t.c",
         "ReleaseTime < (GetUnixTime(GetUTCDate()) - 30) AND g = NEWID() AND h = db.dbo.t.c"},
        // The server fails a scalar sub-query of several rows by itself: no guard.
        {"WHERE a = (SELECT b FROM u WHERE c = 1)", "WHERE a = (SELECT b FROM u WHERE c = 1)"},
        {"SELECT rowid FROM t WHERE x = 1", "SELECT rowid FROM t WHERE x = 1"},
    });
}

// ISNULL becomes COALESCE, and LEN ignores trailing spaces through char_length(rtrim()).
// One-argument LOG becomes ln, and two-argument LOG swaps to base-first order, so LOG(z, 2)
// becomes log(2, z). DATEDIFF, GETDATE and CHARINDEX give the marker.
TEST(SqlTranslatorPostgres, RewritesFunctions) {
    expectServerTranslations({
        {"(Node <> 'x' AND ISNULL(Node,'') <> '')", "(Node <> 'x' AND COALESCE(Node,'') <> '')"},
        {"x = isnull((select a from t WHERE b = 5), x)", "x = COALESCE((select a from t WHERE b = 5), x)"},
        {"LEN(x) > 3 AND LOG(y) > LOG(z, 2) AND LOG10(w) = 1",
         "char_length(rtrim(x)) > 3 AND ln(y) > log(2, z) AND LOG10(w) = 1"},
        {"DATEDIFF(second, a, b) > 5", "unsupported: DATEDIFF()"},
        {"x = GETDATE()", "unsupported: GETDATE()"},
        {"CHARINDEX('a', b) > 0", "unsupported: CHARINDEX()"},
    });
}

TEST(SqlTranslatorPostgres, ConvertsToTheServersTypes) {
    // nvarchar(max), sysname and uniqueidentifier map to text, and varchar or char with no length
    // get length 30. int maps to integer, and bit to a comparison with 0 cast to integer. datetime
    // and datetime2 map to timestamp, money to numeric(19, 4), and decimal with no size to
    // numeric(18, 0). tinyint maps to smallint, float to double precision, and varbinary to bytea.
    // A nested CONVERT is translated too.
    expectServerTranslations({
        {"CONVERT(nvarchar(max),S.value) = 'true'", "CAST(S.value AS text) = 'true'"},
        {"a = CONVERT(varchar(20), b) AND c = CONVERT(int, CONVERT(varchar, d)) AND e = CONVERT(bit, f)",
         "a = CAST(b AS varchar(20)) AND c = CAST(CAST(d AS varchar(30)) AS integer) AND e = CAST((f) <> 0 AS integer)"},
        {"CONVERT(nchar(4), a) + CONVERT(char, b) + CONVERT(sysname, c) + CONVERT(datetime2(3), d) + CONVERT(date, e)",
         "CAST(a AS char(4)) + CAST(b AS char(30)) + CAST(c AS text) + CAST(d AS timestamp) + CAST(e AS date)"},
        {"CAST(a AS real) + CAST(b AS datetime) + CAST(c AS uniqueidentifier) + CAST(d AS money) + CAST(f AS tinyint)",
         "CAST(a AS real) + CAST(b AS timestamp) + CAST(c AS text) + CAST(d AS numeric(19, 4)) + CAST(f AS smallint)"},
        {"CAST(a AS decimal) + CAST(b AS decimal(10,2)) + CAST(c AS float) + CAST(d AS float(24)) + CAST(e AS varbinary(16))",
         "CAST(a AS numeric(18, 0)) + CAST(b AS numeric(10, 2)) + CAST(c AS double precision) + CAST(d AS float(24)) + "
         "CAST(e AS bytea)"},
        // A type of the server's own passes; CONVERT is no server function, so one it cannot map fails.
        {"CAST(e AS double precision)", "CAST(e AS double precision)"},
        {"a = CONVERT(my_type, b)", "unsupported: CONVERT to my_type"},
        {"a = CONVERT(varchar(20), b, 120)", "unsupported: CONVERT with a style"},
    });
}

TEST(SqlTranslatorPostgres, ExpandsCompoundAssignmentsOnAnUnqualifiedTarget) {
    // x op= y becomes x = x op (y), with the whole right side parenthesised as one operand, and ^
    // becomes #. The assigned column loses its qualifier (T.n becomes n) while the read keeps it.
    // Bracketed names are quoted in lower case.
    expectServerTranslations({
        {"RetryCount += 1, LastExecutionTime = 5", "RetryCount = RetryCount + (1), LastExecutionTime = 5"},
        {"subStoreBitField |= 8, Flags &= ~2", "subStoreBitField = subStoreBitField | (8), Flags = Flags & (~2)"},
        {"Flags ^= 3", "Flags = Flags # (3)"},
        {"UPDATE T SET T.n -= (a + 1) * 2, m = 0 WHERE Id = 3", "UPDATE T SET n = T.n - ((a + 1) * 2), m = 0 WHERE Id = 3"},
        {"[Count] += 1, t.[Limit] *= 2", "\"count\" = \"count\" + (1), \"limit\" = t.\"limit\" * (2)"},
    });
}

TEST(SqlTranslatorPostgres, QuotesNamesInLowerCase) {
    // Brackets, double quotes and single-quoted aliases all become lower-case double-quoted names.
    // A ]] inside brackets becomes one ], and a " inside is doubled. Words the server reserves are
    // quoted when used as names, but OFFSET ... FETCH and a trailing LIMIT clause stay keywords. A
    // plain unreserved name keeps its case.
    expectServerTranslations({
        {"[Name] = 1 AND \"Mixed Case\" = 2 AND [a]]b] = 3 AND [user] = 4 AND [with\"quote] = 5",
         "\"name\" = 1 AND \"mixed case\" = 2 AND \"a]b\" = 3 AND \"user\" = 4 AND \"with\"\"quote\" = 5"},
        // Words the server reserves and SQL Server does not are names in a SQL Server text.
        {"offset = 1 AND t.limit = 2 AND true = 3 AND only = 4 AND isnull = 5 AND cast = 6 AND window = 7 AND Name = 8",
         "\"offset\" = 1 AND t.\"limit\" = 2 AND \"true\" = 3 AND \"only\" = 4 AND \"isnull\" = 5 AND \"cast\" = 6 AND "
         "\"window\" = 7 AND Name = 8"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 ROWS FETCH NEXT 2 ROWS ONLY",
         "SELECT a FROM t ORDER BY a NULLS FIRST OFFSET 5 ROWS FETCH NEXT 2 ROWS ONLY"},
        {"SELECT COUNT(*) FROM (SELECT 1 FROM t WHERE limit = 2 LIMIT 1) AS counted",
         "SELECT COUNT(*) FROM (SELECT 1 FROM t WHERE \"limit\" = 2 LIMIT 1) AS counted"},
        {"SELECT a AS 'Label', b AS \"B\" FROM t", "SELECT a AS \"label\", b AS \"b\" FROM t"},
    });
}

TEST(SqlTranslatorPostgres, KeepsSqlServersOperatorMeaning) {
    // ^ becomes #, !< becomes >= and !> becomes <=, and unary ~ is parenthesised with its operand.
    // Where a bitwise operator comes before + or -, the left pair is parenthesised, so a & b + c
    // gives (a & b) + c, as SQL Server reads it. With + or * first, or with explicit parentheses,
    // nothing changes. LIKE becomes ILIKE with an empty ESCAPE unless the text gives one. Hex up
    // to 0x7FFFFFFF becomes decimal, and 0x80000000 is refused.
    expectServerTranslations({
        {"a ^ b = 1 AND m !< 3 AND n !> 4 AND o != 5", "a # b = 1 AND m >= 3 AND n <= 4 AND o != 5"},
        {"~a + 1 = 0 AND (~b) = 1 AND ~c & d = 2 AND x = ~-1", "(~a) + 1 = 0 AND (~b) = 1 AND (~c) & d = 2 AND x = (~-1)"},
        // + or - after a bitwise operator: SQL Server goes left to right, the server binds + first.
        {"a & b + c = 1 AND a | b - c * d = 2 AND a & b + c & d - e = 3 AND t.a ^ f(b) + 1 = 4",
         "(a & b) + c = 1 AND (a | b) - c * d = 2 AND ((a & b) + c & d) - e = 3 AND (t.a # f(b)) + 1 = 4"},
        {"a + b & c = 1 AND a - b | c = 2 AND a * b & c = 3 AND (a & b) + c = 4 AND x & 4 = 4",
         "a + b & c = 1 AND a - b | c = 2 AND a * b & c = 3 AND (a & b) + c = 4 AND x & 4 = 4"},
        {"BarCode like 'x%' AND Name NOT LIKE N'a' + b AND c LIKE d ESCAPE '!' AND e LIKE (f)",
         "BarCode ILIKE 'x%' ESCAPE '' AND Name NOT ILIKE 'a' + b ESCAPE '' AND c ILIKE d ESCAPE '!' AND e ILIKE (f) ESCAPE ''"},
        {"a = 0x1F AND b = 0x7FFFFFFF", "a = 31 AND b = 2147483647"},
        {"a = 0x80000000", "unsupported: hexadecimal number 0x80000000"},
    });
}

TEST(SqlTranslatorPostgres, FixesLiteralsAndLeavesTheirContentsAlone) {
    // N prefixes are dropped and 5WHERE gets a space. Nothing inside a string or after -- is
    // touched, even text that looks like TOP, ISNULL or a bracketed name.
    expectServerTranslations({
        {"a = N'it''s' AND b = N''", "a = 'it''s' AND b = ''"},
        {"JM.archGrpCopyId = 5WHERE JM.status NOT IN (100, 1000)", "JM.archGrpCopyId = 5 WHERE JM.status NOT IN (100, 1000)"},
        {"x = '-- TOP 1 ISNULL( [a] LIKE 0x1F ^ dbo.f' AND\ty = N'a\tb' -- N'c' LIKE [d]",
         "x = '-- TOP 1 ISNULL( [a] LIKE 0x1F ^ dbo.f' AND\ty = 'a\tb' -- N'c' LIKE [d]"},
    });
}

TEST(SqlTranslatorPostgres, ReportsWherePlaceholdersMoved) {
    std::vector<int> order;
    EXPECT_EQ(translateWithPlaceholders("x IN (SELECT TOP ? a FROM t WHERE b LIKE ?) AND y = CONVERT(varchar(20), c) AND z = ?",
                                        order, Target::Postgres),
              "x IN (SELECT  a FROM t WHERE b ILIKE ? ESCAPE '' LIMIT ?) AND y = CAST(c AS varchar(20)) AND z = ?");
    // order gives, for each ? of the output, the index of the input placeholder it came from.
    // TOP's ? (input 0) moves after the LIKE one (input 1), giving {1, 0, 2}. An unsupported text
    // returns the marker and leaves order empty.
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(isUnsupported(translateWithPlaceholders("a = CONVERT(varchar, ?, ?)", order, Target::Postgres)));
    EXPECT_TRUE(order.empty());
}

// A statement of a stand-in: numbered inputs become plain placeholders that name their input,
// and GetUTCDate() a placeholder for the layer's clock (SQLite calls its own function).
TEST(SqlTranslatorPostgres, NumbersInputsAndBindsTheClock) {
    std::vector<int> order;
    EXPECT_EQ(translateStatement("UPDATE t SET a = ?2, b = GetUTCDate() WHERE c = ?1 OR d = ?2 AND e = ?", order,
                                 Target::Postgres),
              "UPDATE t SET a = ?, b = CAST(? AS timestamp(3)) WHERE c = ? OR d = ? AND e = ?");
    // ?2 and ?1 become plain ? with entries 1 and 0, and the bare ? here maps to 0. GetUTCDate()
    // becomes a timestamp(3) cast of a ? marked kClockParameter, and NEWID() becomes a call whose
    // ? is marked kRandomParameter. For SQLite, GetUTCDate() stays as written and ?3 maps to 2.
    EXPECT_EQ(order, (std::vector<int>{1, kClockParameter, 0, 1, 0}));
    EXPECT_EQ(translateStatement("SELECT a FROM t ORDER BY NEWID()", order, Target::Postgres),
              "SELECT a FROM t ORDER BY mmdb_newid(CAST(? AS bigint)) NULLS FIRST");
    EXPECT_EQ(order, (std::vector<int>{kRandomParameter}));
    EXPECT_EQ(translateStatement("SELECT TOP 1 a FROM t WHERE b = ?3 AND c < GetUTCDate()", order, Target::Sqlite),
              "SELECT  a FROM t WHERE b = ? AND c < GetUTCDate() LIMIT 1");
    EXPECT_EQ(order, (std::vector<int>{2}));
}

}  // namespace
}  // namespace mmdb::db::sql
