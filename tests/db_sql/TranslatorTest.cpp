/*
 * Table-driven checks of translate, which turns SQL Server statement text into SQLite text. Each
 * case pairs an input with the exact expected output, so spacing matters: a removed token leaves
 * its surrounding spaces behind, which is why many expected strings carry doubled spaces. The
 * groups cover dropped table hints, TOP moved to a trailing LIMIT, guarded scalar subqueries,
 * function and type rewrites, compound assignments, and literal and number fixes.
 */
#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlTranslator.h"

namespace mmdb::db::sql {
namespace {

// One input and the exact text translate must return for it.
struct Case {
    const char* sqlServer;
    const char* sqlite;
};

// EXPECT_EQ does not stop the test, so every case runs after a mismatch, and each failure is
// tagged with its input so it can be found among the rows.
void expectTranslations(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(translate(c.sqlServer), c.sqlite) << c.sqlServer;
}

// Hints go whether written with or without WITH, glued to the name, in any case, several in one
// list, or followed directly by a keyword. The parentheses vanish but the spaces around them stay.
TEST(SqlTranslator, DropsTableHintsInEverySpelling) {
    expectTranslations({
        {"SELECT * FROM MMVolume with (NOLOCK) WHERE VolumeId = 5", "SELECT * FROM MMVolume   WHERE VolumeId = 5"},
        {"FROM MMDrive as MD (NOLOCK) where", "FROM MMDrive as MD   where"},
        {"FROM MMMedia(nolock) as M, MMMountPath(nolock) MP,x", "FROM MMMedia  as M, MMMountPath  MP,x"},
        {"FROM archCopySIDBStore (READUNCOMMITTED) WHERE", "FROM archCopySIDBStore   WHERE"},
        {"FROM MMDataTransferStreams (READUNCOMMITTED) DTS", "FROM MMDataTransferStreams   DTS"},
        {"FROM MMHost host with(READUNCOMMITTED), IdxCache idxc WITH(readuncommitted)",
         "FROM MMHost host  , IdxCache idxc  "},
        {"FROM MMMountPath MP WITH(READUNCOMMITTED)INNER JOIN x", "FROM MMMountPath MP  INNER JOIN x"},
        {"FROM t WITH (ROWLOCK, UPDLOCK) JOIN u WITH (HOLDLOCK READPAST)", "FROM t   JOIN u  "},
        // Not hints: an expression in parentheses, a literal, an unknown word.
        {"WHERE x IN (nolock) AND y = '(NOLOCK)'", "WHERE x IN (nolock) AND y = '(NOLOCK)'"},
        {"FROM t WITH (INDEX(ix))", "FROM t WITH (INDEX(ix))"},
    });
}

// TOP n becomes LIMIT n at the end of its own select, after its ORDER BY and before its closing
// parenthesis. In the nested case, LIMIT 3 follows ORDER BY d inside, and LIMIT 1 follows ORDER BY
// f(b) outside. Before UNION, INTERSECT or EXCEPT, the first select is wrapped in SELECT * FROM
// (...) so the limit binds to it alone.
TEST(SqlTranslator, MovesTopToALimitOfTheSameSelect) {
    expectTranslations({
        {"SELECT TOP 1 a FROM t ORDER BY a", "SELECT  a FROM t ORDER BY a LIMIT 1"},
        {"x = (SELECT TOP 1 archGroupCopyId FROM archStream WHERE MediaGroupId = 5)",
         "x = (SELECT  archGroupCopyId FROM archStream WHERE MediaGroupId = 5 LIMIT 1)"},
        {"EXISTS (select top 1 value from MMConfigs where name = 'TOP 1' and value = 1)",
         "EXISTS (select  value from MMConfigs where name = 'TOP 1' and value = 1 LIMIT 1)"},
        {"SELECT DISTINCT TOP (2) a FROM t", "SELECT DISTINCT  a FROM t LIMIT (2)"},
        // Nested: each LIMIT closes its own sub-select, behind its ORDER BY.
        {"a IN (SELECT TOP 1 b FROM u WHERE c IN (SELECT TOP 3 d FROM v ORDER BY d) ORDER BY f(b)) AND e = 1",
         "a IN (SELECT  b FROM u WHERE c IN (SELECT  d FROM v ORDER BY d LIMIT 3) ORDER BY f(b) LIMIT 1) AND e = 1"},
        {"a = (SELECT TOP 1 b FROM u)\tAND c IN (SELECT TOP 2 d FROM v)",
         "a = (SELECT  b FROM u LIMIT 1)\tAND c IN (SELECT  d FROM v LIMIT 2)"},
        {"SELECT TOP 1 a FROM t UNION SELECT b FROM u", "SELECT * FROM (SELECT  a FROM t LIMIT 1) UNION SELECT b FROM u"},
        {"SELECT TOP 1 a FROM t INTERSECT SELECT b FROM u", "SELECT * FROM (SELECT  a FROM t LIMIT 1) INTERSECT SELECT b FROM u"},
        {"SELECT TOP 1 a FROM t EXCEPT SELECT b FROM u", "SELECT * FROM (SELECT  a FROM t LIMIT 1) EXCEPT SELECT b FROM u"},
        // Forms SQLite has no equivalent for stay, so the failure shows.
        {"SELECT TOP 10 PERCENT a FROM t", "SELECT TOP 10 PERCENT a FROM t"},
        {"SELECT a AS top FROM t", "SELECT a AS top FROM t"},
    });
}

// A subquery in a value position gets its result column wrapped in mmdb_single_value. DISTINCT
// moves inside the call, while an AS alias stays outside. A TOP 1 subquery gets LIMIT 1 instead.
TEST(SqlTranslator, GuardsTheValueOfEveryScalarSubquery) {
    expectTranslations({
        {"WHERE a = (SELECT b FROM u WHERE c = 1)", "WHERE a = (SELECT mmdb_single_value(b) FROM u WHERE c = 1)"},
        {"SET a = (SELECT DISTINCT u.b AS x FROM u), c = 2", "SET a = (SELECT  mmdb_single_value(DISTINCT u.b) AS x FROM u), c = 2"},
        {"SELECT a, (SELECT b + 1 FROM u WHERE u.k = t.k) FROM t",
         "SELECT a, (SELECT mmdb_single_value(b + 1) FROM u WHERE u.k = t.k) FROM t"},
        {"WHERE a = (SELECT b FROM u WHERE c = (SELECT d FROM v))",
         "WHERE a = (SELECT mmdb_single_value(b) FROM u WHERE c = (SELECT mmdb_single_value(d) FROM v))"},
        // One row at most, or not a value: left alone.
        {"WHERE a = (SELECT MAX(b) FROM u) AND c = (SELECT count(*) FROM v) AND d = (SELECT 5)",
         "WHERE a = (SELECT MAX(b) FROM u) AND c = (SELECT count(*) FROM v) AND d = (SELECT 5)"},
        {"WHERE a IN (SELECT b FROM u) AND EXISTS (SELECT c FROM v) AND d = ANY (SELECT e FROM w)",
         "WHERE a IN (SELECT b FROM u) AND EXISTS (SELECT c FROM v) AND d = ANY (SELECT e FROM w)"},
        {"SELECT x FROM (SELECT a AS x FROM t) d JOIN (SELECT b FROM u) e ON 1=1, (SELECT c FROM v) f",
         "SELECT x FROM (SELECT a AS x FROM t) d JOIN (SELECT b FROM u) e ON 1=1, (SELECT c FROM v) f"},
        {"WHERE a = (SELECT b FROM u GROUP BY b) OR a = (SELECT b FROM u UNION SELECT c FROM v)",
         "WHERE a = (SELECT b FROM u GROUP BY b) OR a = (SELECT b FROM u UNION SELECT c FROM v)"},
        {"WHERE a = (SELECT TOP 1 b FROM u)", "WHERE a = (SELECT  b FROM u LIMIT 1)"},
    });
}

// CONVERT(type, value, style) becomes CAST(value AS type) with the style dropped. Types map to
// TEXT, INTEGER or NUMERIC from the inside out. A dbo prefix is removed only before a call.
TEST(SqlTranslator, RewritesFunctionsAndConversions) {
    expectTranslations({
        {"(Node <> 'x' AND ISNULL(Node,'') <> '')", "(Node <> 'x' AND ifnull(Node,'') <> '')"},
        {"x = isnull((select a from t WHERE b = 5), x)", "x = ifnull((select mmdb_single_value(a) from t WHERE b = 5), x)"},
        {"CONVERT(nvarchar(max),S.value) = 'true'", "CAST(S.value AS TEXT) = 'true'"},
        {"a = CONVERT(varchar(20), b, 120) AND c = CONVERT(int, CONVERT(varchar, d))",
         "a = CAST(b AS TEXT) AND c = CAST(CAST(d AS TEXT) AS INTEGER)"},
        {"c = CAST(d AS nvarchar(max)) AND e = CAST(f AS decimal(10, 2)) AND g = CAST(h AS bigint)",
         "c = CAST(d AS TEXT) AND e = CAST(f AS NUMERIC) AND g = CAST(h AS INTEGER)"},
        {"ReleaseTime < (dbo.GetUnixTime(GetUTCDate()) - 30)", "ReleaseTime < (GetUnixTime(GetUTCDate()) - 30)"},
        {"x in (select DataPathId from dbo.MMS2Func_GetLANFreeDataPaths(1,2,3,0,4))",
         "x in (select DataPathId from MMS2Func_GetLANFreeDataPaths(1,2,3,0,4))"},
        {"a = [dbo].NEWID() AND b = db.dbo.t.c", "a = NEWID() AND b = db.dbo.t.c"},
    });
}

// The right side is parenthesised so precedence holds: T.n -= (a + 1) * 2 gives T.n - ((a + 1) *
// 2).
TEST(SqlTranslator, ExpandsCompoundAssignments) {
    expectTranslations({
        {"RetryCount += 1, LastExecutionTime = 5, LastErrorCode = 6 , Status = 3",
         "RetryCount = RetryCount + (1), LastExecutionTime = 5, LastErrorCode = 6 , Status = 3"},
        {"subStoreBitField |= 8, sidbPruningFlag |= 16", "subStoreBitField = subStoreBitField | (8), sidbPruningFlag = sidbPruningFlag | (16)"},
        {"MaxNumOfAFsInSecFile = 1, ExtendedFlags |= 4 ", "MaxNumOfAFsInSecFile = 1, ExtendedFlags = ExtendedFlags | (4) "},
        {"Flags &= ~2", "Flags = Flags & (~2)"},
        {"UPDATE T SET T.n -= (a + 1) * 2, m = 0 WHERE Id = 3", "UPDATE T SET T.n = T.n - ((a + 1) * 2), m = 0 WHERE Id = 3"},
    });
}

// Hex and exponent forms such as 0x1F and 1e3 are read as whole numbers before a space is inserted
// ahead of a glued keyword.
TEST(SqlTranslator, FixesLiteralsAndGluedNumbers) {
    expectTranslations({
        {"a = N'it''s' AND b = N'' AND c = n'x'", "a = 'it''s' AND b = '' AND c = 'x'"},
        // With no table known, a text that looks like a date is data like any other.
        {"MediaId = 1 AND StateChangeTime = '2024/1/5  3:4:5.250'",
         "MediaId = 1 AND StateChangeTime = '2024/1/5  3:4:5.250'"},
        {"JM.archGrpCopyId = 5WHERE JM.status NOT IN (100, 1000)", "JM.archGrpCopyId = 5 WHERE JM.status NOT IN (100, 1000)"},
        {"a = 0x1F AND b = 1e3AND c = 2", "a = 0x1F AND b = 1e3 AND c = 2"},
        // Literal contents, comments and tabs pass untouched.
        {"x = '-- TOP 1 ISNULL( WITH (NOLOCK) dbo.f' AND\ty = N'a\tb' -- N'c'",
         "x = '-- TOP 1 ISNULL( WITH (NOLOCK) dbo.f' AND\ty = 'a\tb' -- N'c'"},
        {"x = 'unterminated", "x = 'unterminated"},
    });
}

}  // namespace
}  // namespace mmdb::db::sql
