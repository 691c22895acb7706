/*
 * Tests the translation of SQL Server texts to SQLite SQL, with literals lifted out as typed
 * parameters. Most cases call toSqlite and compare its sql and parameters. Time-stamp cases pass a
 * TimeColumns holding the binding's table and findTestTable, which resolves the two hand-described
 * tables by name, so a literal meeting a Timestamp column is rewritten to canonical text. Cache
 * tests clear the shared translation cache first, because its counts carry over between tests. The
 * fixture at the end prepares the output on an in-memory SQLite table, binds each parameter in
 * order and checks the rows returned.
 */
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlToSqlite.h"

namespace mmdb::db::sql {
namespace {

// Two tables described by hand: a time-stamp column each, beside texts that may look like dates.
struct HistoryRow {
    int MediaId;
    char Name[32];
    int Flags;
    char StateChangeTime[24];
};
// StateChangeTime is the one Timestamp column; Name and Flags let a case put a date-like literal
// beside a column that is not one.
const ColumnDesc kHistoryColumns[] = {
    {"MediaId", ColumnType::Int, 0, 0},
    {"Name", ColumnType::Text, 32, 0},
    {"Flags", ColumnType::Int, 0, 0},
    {"StateChangeTime", ColumnType::Timestamp, 0, 0},
};
const TableDesc kHistory{"MMMediaStateHistory", 0, ObjectKind::Table, kHistoryColumns, {}, nullptr, 0};
// A second table whose Timestamp column is ModifiedAt, reached in the cases through an alias, a
// FROM list or an INSERT column list.
const ColumnDesc kPropColumns[] = {
    {"MediaId", ColumnType::Int, 0, 0},
    {"PropName", ColumnType::Text, 32, 0},
    {"PropValue", ColumnType::Text, 0, 0},
    {"ModifiedAt", ColumnType::Timestamp, 0, 0},
};
const TableDesc kProp{"Prop", 0, ObjectKind::Table, kPropColumns, {}, nullptr, 0};

// Case-insensitive lookup over both descriptions. Any other name gives null, so the columns of an
// unknown table are never time stamps here.
const TableDesc* findTestTable(std::string_view name) {
    for (const TableDesc* desc : {&kHistory, &kProp})
        if (equalsIgnoreCase(desc->name, name)) return desc;
    return nullptr;
}

const TimeColumns kHistoryText{&kHistory, &findTestTable};  // a text of a binding on the history table
const TimeColumns kAnyText{nullptr, &findTestTable};        // a whole statement

// Builders for expected parameters: integer, real and text.
SqlParameter I(std::int64_t v) { return SqlParameter{v}; }
SqlParameter R(double v) { return SqlParameter{v}; }
SqlParameter T(std::string v) { return SqlParameter{std::move(v)}; }

TEST(SqlToSqlite, TakesLiteralsOutAsTypedParameters) {
    // Unlike the server target, there are no casts: every literal becomes a bare ?. The empty
    // string and a tab inside quotes are kept as values, and -1.5 keeps its minus in the text.
    const PreparedText p = toSqlite("a = 5 AND b = -1.5 AND c = N'it''s' AND d = '' AND e = 'x\ty' AND f = 1e3");
    EXPECT_EQ(p.sql, "a = ? AND b = -? AND c = ? AND d = ? AND e = ? AND f = ?");
    EXPECT_EQ(p.parameters, (std::vector{I(5), R(1.5), T("it's"), T(""), T("x\ty"), R(1000.0)}));
}

// Each pair differs only in literal values or spacing, so the two must give equal SQL but
// different parameters. 1WHERE splits into a number and a keyword, so it matches 9 WHERE.
TEST(SqlToSqlite, SameOperationWithOtherValuesGivesTheSameSql) {
    const std::pair<const char*, const char*> pairs[] = {
        {"MediaId = 1 AND Name = N'a'", "MediaId = 22 AND Name = N'b''c'"},
        {"x = (SELECT TOP 1 a FROM t WITH (NOLOCK) WHERE b = 'p')", "x = (SELECT TOP 7 a FROM t WITH (NOLOCK) WHERE b = 'q')"},
        {"Id = 3 AND StateChangeTime = '2024/1/5  3:4:5.250'", "Id = 4 AND StateChangeTime = '1999/12/31  23:59:59.0'"},
        {"RetryCount += 1, LastExecutionTime = 100", "RetryCount += 2, LastExecutionTime = 200"},
        {"a = 1\tAND  b = 2", "a = 3 AND\tb = 4"},  // spacing is not part of the shape
        {"a = 1WHERE b = 2", "a = 9 WHERE b = 8"},
    };
    for (const auto& [first, second] : pairs) {
        const PreparedText a = toSqlite(first), b = toSqlite(second);
        EXPECT_EQ(a.sql, b.sql) << first << " / " << second;
        EXPECT_NE(a.parameters, b.parameters) << first;
    }
}

TEST(SqlToSqlite, ParametersFollowTheTranslatedText) {
    // TOP's count moves to the end; a CONVERT style argument disappears with its value.
    PreparedText p = toSqlite("x IN (SELECT TOP 2 a FROM t WHERE b = 'k') AND y = CONVERT(varchar(20), c, 120) AND z = 9");
    // CONVERT becomes CAST(c AS TEXT) and the style 120 is dropped with no parameter, so the list
    // holds only k, 2 and 9. The 2 comes after k because LIMIT now follows the WHERE.
    EXPECT_EQ(p.sql, "x IN (SELECT  a FROM t WHERE b = ? LIMIT ?) AND y = CAST(c AS TEXT) AND z = ?");
    EXPECT_EQ(p.parameters, (std::vector{T("k"), I(2), I(9)}));

    // With kHistoryText, the date next to StateChangeTime is canonicalised. '1/5/2024' next to
    // Note, a column the table lacks, stays as written.
    p = toSqlite("StateChangeTime = '2024/1/5  3:4:5.250' AND Note = '1/5/2024'", kHistoryText);
    EXPECT_EQ(p.parameters, (std::vector{T("2024-01-05 03:04:05.250"), T("1/5/2024")}));
}

// Parameters are listed in text order. A literal becomes the canonical stamp when it is compared
// with a Timestamp column, assigned to it, in a BETWEEN or IN list with it, or inserted into it.
// It also does when it is cast or converted to datetime. A literal beside Name, PropName or
// PropValue stays raw.
TEST(SqlToSqlite, ALiteralBecomesATimeStampOnlyWhereItMeetsATimeStampColumn) {
    const std::string d = "2024/1/5  3:4:5.25";
    const SqlParameter raw = T(d), stamp = T("2024-01-05 03:04:05.250");
    struct Case {
        std::string text;
        const TimeColumns* columns;
        std::vector<SqlParameter> parameters;
    };
    const Case cases[] = {
        {"StateChangeTime = '" + d + "' AND Name = '" + d + "'", &kHistoryText, {stamp, raw}},
        {"'" + d + "' <= statechangetime OR '" + d + "' <> [Name]", &kHistoryText, {stamp, raw}},
        {"Name = N'" + d + "', StateChangeTime = N'" + d + "'", &kHistoryText, {raw, stamp}},  // SET
        {"StateChangeTime NOT BETWEEN '" + d + "' AND '" + d + "' AND Name BETWEEN '" + d + "' AND 'z'", &kHistoryText,
         {stamp, stamp, raw, T("z")}},
        {"StateChangeTime IN ('" + d + "', '" + d + "') AND Name NOT IN ('" + d + "')", &kHistoryText, {stamp, stamp, raw}},
        {"Name LIKE '" + d + "' AND Name = CONVERT(datetime, '" + d + "') AND Flags = CAST('" + d + "' AS datetime)",
         &kHistoryText, {raw, stamp, stamp}},
        // A qualified column of another table, through its alias, in a sub-select.
        {"MediaId IN (SELECT P.MediaId FROM Prop P WITH (NOLOCK) WHERE P.ModifiedAt < '" + d + "' AND P.PropValue = '" + d +
             "')", &kHistoryText, {stamp, raw}},
        {"SELECT MediaId FROM Prop AS X, MMMediaStateHistory H WHERE X.PropName = '" + d + "' AND H.StateChangeTime = '" + d +
             "' AND ModifiedAt = '" + d + "'", &kAnyText, {raw, stamp, stamp}},
        {"INSERT INTO Prop (PropName, ModifiedAt, PropValue) VALUES ('" + d + "', '" + d + "', '" + d + "'), ('a', '" + d +
             "', 'b')", &kAnyText, {raw, stamp, raw, T("a"), stamp, T("b")}},
        {"INSERT INTO Prop (PropValue, ModifiedAt) VALUES ('" + d + "', '" + d + "')", &kAnyText, {raw, stamp}},
        // Two literals meet no column: both stay as written, so equal texts stay equal.
        {"'" + d + "' = '" + d + "'", &kHistoryText, {raw, raw}},
        {"UPDATE Prop SET PropValue = '" + d + "', ModifiedAt = '" + d + "' WHERE PropName = '" + d + "'", &kAnyText,
         {raw, stamp, raw}},
        // No table known: nothing is a time stamp.
        {"StateChangeTime = '" + d + "'", nullptr, {raw}},
    };
    // A null columns pointer stands for a default TimeColumns, with no table and no lookup
    // function.
    for (const Case& c : cases)
        EXPECT_EQ(toSqlite(c.text, c.columns ? *c.columns : TimeColumns{}).parameters, c.parameters) << c.text;

    // A text kept whole (it holds a placeholder) decides the same way.
    const PreparedText whole = toSqlite("Flags = ? AND StateChangeTime = '" + d + "' AND Name = '" + d + "'", kHistoryText);
    // A text with a ? is not parameterised, so it has no parameters. Its time-stamp literal is
    // still rewritten in place in the SQL, while the literal beside Name keeps its form.
    EXPECT_TRUE(whole.parameters.empty());
    EXPECT_NE(whole.sql.find("StateChangeTime = '2024-01-05 03:04:05.250'"), std::string::npos) << whole.sql;
    EXPECT_NE(whole.sql.find("Name = '" + d + "'"), std::string::npos) << whole.sql;
}

TEST(SqlToSqlite, KeepsNumbersThatAreNotValues) {
    // ORDER BY and GROUP BY ordinals, outer or in a sub-select, stay in the text, as do the
    // decimal sizes. The hex number and the 20-digit number also stay as written. An expression in
    // ORDER BY still yields a parameter, and a quoted alias after AS is kept as a name. 'x'5
    // yields two placeholders.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT a FROM t ORDER BY 2, a DESC, 1", "SELECT a FROM t ORDER BY 2, a DESC, 1"},
        {"SELECT a FROM t GROUP BY 1 ORDER BY a + 1", "SELECT a FROM t GROUP BY 1 ORDER BY a + ?"},
        {"SELECT a FROM t ORDER BY (SELECT b FROM u WHERE c = 3), d", "SELECT a FROM t ORDER BY (SELECT b FROM u WHERE c = ?), d"},
        {"x IN (SELECT a FROM t ORDER BY 1, 2)", "x IN (SELECT a FROM t ORDER BY 1, 2)"},
        {"CAST(a AS decimal(10, 2)) = 1.5", "CAST(a AS NUMERIC) = ?"},
        {"a = 0x1F AND b = 99999999999999999999", "a = 0x1F AND b = 99999999999999999999"},
        {"SELECT a AS 'n' FROM t WHERE b = 'n'", "SELECT a AS 'n' FROM t WHERE b = ?"},
        {"a = 'x'5", "a = ? ?"},
    };
    for (const auto& [in, sql] : cases) EXPECT_EQ(toSqlite(in).sql, sql) << in;
}

TEST(SqlToSqlite, TextsItCannotParameteriseAreOnlyTranslated) {
    // A text that already has a placeholder, or whose string never closes, gets no parameters. It
    // is still translated, so the N prefix is gone from its SQL.
    for (const char* in : {"a = ? AND b = N'x'", "a = 1 AND b = 'open"}) {
        const PreparedText p = toSqlite(in);
        EXPECT_TRUE(p.parameters.empty()) << in;
        EXPECT_EQ(p.sql.find("N'"), std::string::npos) << in;
    }
    // Builds an IN list of kMaxParameters + 1 numbers, 0 through kMaxParameters. One literal past
    // the limit makes toSqlite return the text unparameterised, and with nothing else to translate
    // it comes back unchanged.
    std::string many = "a IN (0";
    for (std::size_t i = 1; i <= kMaxParameters; ++i) many += "," + std::to_string(i);
    many += ")";
    const PreparedText p = toSqlite(many);
    EXPECT_TRUE(p.parameters.empty());
    EXPECT_EQ(p.sql, many);
}

TEST(SqlToSqlite, CachesTranslationsByShapeWithinItsBound) {
    // TOP 1 and TOP 5 share a shape, so there is one miss, then one hit, and a single entry.
    clearTranslationCache();
    toSqlite("SELECT TOP 1 a FROM t WHERE b = 1");
    toSqlite("SELECT TOP 5 a FROM t WHERE b = 2");
    TranslationCacheStats s = translationCacheStats();
    EXPECT_EQ(s.misses, 1u);
    EXPECT_EQ(s.hits, 1u);
    EXPECT_EQ(s.entries, 1u);

    // capacity + 10 distinct column names overfill the cache, yet the entry count stays at
    // capacity.
    for (std::size_t i = 0; i < s.capacity + 10; ++i) toSqlite("SELECT c" + std::to_string(i) + " FROM t");
    s = translationCacheStats();
    EXPECT_EQ(s.entries, s.capacity);
    // The oldest shapes went first; the newest is still there.
    toSqlite("SELECT c" + std::to_string(s.capacity + 9) + " FROM t");
    // Compared with the hits counted before this call, so exactly one more means the newest name
    // was found in the cache.
    EXPECT_EQ(translationCacheStats().hits, s.hits + 1);
}

TEST(SqlToSqlite, IsSafeToCallFromManyThreads) {
    // Four threads each translate 500 texts over seven table names and their own b value, so
    // shapes repeat across threads through the shared cache. Each result must still carry that
    // thread's own values.
    clearTranslationCache();
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                const PreparedText p = toSqlite("SELECT TOP " + std::to_string(i) + " a FROM t" + std::to_string(i % 7) +
                                                " WHERE b = " + std::to_string(t));
                if (p.sql != "SELECT  a FROM t" + std::to_string(i % 7) + " WHERE b = ? LIMIT ?" ||
                    p.parameters != std::vector{I(t), I(i)})
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    // Failures are counted in one slot per thread, so no two threads write the same counter.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// Runs translated, parameterised texts on SQLite, to show the values land where they belong.
class SqlToSqliteOnDatabase : public ::testing::Test {
protected:
    // Rows 1 and 3 differ in time stamp by one millisecond, so a look-up that matched the wrong
    // stamp would be seen. Row 2 has a NULL name and Flags 6.
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        exec("CREATE TABLE MMMediaStateHistory (MediaId INTEGER, Name TEXT, Flags INTEGER, StateChangeTime TEXT);"
             "INSERT INTO MMMediaStateHistory VALUES (1, 'a''b', 1, '2024-01-05 03:04:05.250'),"
             " (2, NULL, 6, '2024-01-15 03:04:05.000'), (3, 'c', 2, '2024-01-05 03:04:05.251');");
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }

    // The first column of every row, as text.
    std::vector<std::string> run(const std::string& sqlServerText) {
        // kAnyText lets each statement find its tables through findTestTable, which knows
        // MMMediaStateHistory.
        const PreparedText p = toSqlite(sqlServerText, kAnyText);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, p.sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << p.sql << ": " << sqlite3_errmsg(db_);
        // SQLite numbers parameters from 1 in list order. Each value is bound by its kind, and
        // text is bound with SQLITE_TRANSIENT so SQLite keeps its own copy.
        for (std::size_t i = 0; i < p.parameters.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const SqlParameter& v = p.parameters[i];
            if (v.isInteger()) sqlite3_bind_int64(stmt, n, v.integer());
            if (v.isReal()) sqlite3_bind_double(stmt, n, v.real());
            if (v.isText()) sqlite3_bind_text(stmt, n, v.text().c_str(), -1, SQLITE_TRANSIENT);
        }
        std::vector<std::string> rows;
        int rc;
        // Steps until no row is left; any result other than SQLITE_DONE at that point is an error.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(SqlToSqliteOnDatabase, TranslatedTextsSelectTheRowsTheyMean) {
    using Rows = std::vector<std::string>;
    // The state-history look-up finds its row by the unpadded date literal.
    EXPECT_EQ(run("SELECT MediaId FROM MMMediaStateHistory WHERE MediaId = 1 AND StateChangeTime = '2024/1/5  3:4:5.250'"),
              Rows{"1"});
    EXPECT_EQ(run("SELECT MediaId FROM MMMediaStateHistory WITH (NOLOCK) WHERE Name = N'a''b'"), Rows{"1"});
    // TOP 2 becomes LIMIT 2 and (nolock) is dropped. Sorting stamps descending gives row 2 (the
    // 15th), then row 3.
    EXPECT_EQ(run("SELECT TOP 2 MediaId FROM MMMediaStateHistory(nolock) ORDER BY StateChangeTime DESC"), (Rows{"2", "3"}));
    // ISNULL turns the NULL name into '', which matches only row 2, and its Flags 6 has bit 4 set.
    EXPECT_EQ(run("SELECT MediaId FROM MMMediaStateHistory WHERE ISNULL(Name, N'') = '' AND Flags & 4 = 4"), Rows{"2"});
    // ORDER BY 1 stays an ordinal and is not bound, so the rows sort by MediaId.
    EXPECT_EQ(run("SELECT MediaId FROM MMMediaStateHistory ORDER BY 1 DESC"), (Rows{"3", "2", "1"}));
    // The sub-select takes the lowest MediaId with Flags > 1. That is 2, with Flags 6, since row 3
    // has Id 3. The outer CONVERT returns its Flags as text.
    EXPECT_EQ(run("SELECT CONVERT(nvarchar(max), Flags) FROM MMMediaStateHistory WHERE MediaId = (SELECT TOP 1 MediaId "
                  "FROM MMMediaStateHistory MS WITH(READUNCOMMITTED) WHERE MS.Flags > 1 ORDER BY MS.MediaId)"),
              Rows{"6"});
}

TEST_F(SqlToSqliteOnDatabase, CompoundAssignmentsUpdateFromTheOldValue) {
    const PreparedText p = toSqlite("UPDATE MMMediaStateHistory SET Flags |= 8, MediaId += 10 WHERE MediaId = 3");
    // The two compound assignments and the WHERE give one literal each, hence three parameters.
    ASSERT_TRUE(p.parameters.size() == 3);
    // Row 3 gets Flags 2 | 8 = 10 and MediaId 13. The next update then gives 10 & ~2 = 8.
    run("UPDATE MMMediaStateHistory SET Flags |= 8, MediaId += 10 WHERE MediaId = 3");
    run("UPDATE MMMediaStateHistory SET Flags &= ~2 WHERE MediaId = 13");
    EXPECT_EQ(run("SELECT Flags FROM MMMediaStateHistory WHERE MediaId = 13"), std::vector<std::string>{"8"});
}

}  // namespace
}  // namespace mmdb::db::sql
