// The server's tables made from the table descriptions: every declared table, and the rules
// they keep (texts without regard to case and trailing blanks, widths, ranges, serials).
#include <cstdint>
#include <string>
#include <vector>

#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/ColumnRules.h"
#include "Platform/DB/Postgres/PostgresSchema.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "tests/db_odbc/TestServer.h"

namespace mmdb::test {
namespace {

using db::ColumnType;
using db::kOk;
using db::odbc::OdbcStatement;
using db::postgres::postgresTableDdl;

// A table with a serial column, a key that is not it, and a column named by a reserved word.
const db::ColumnDesc kTapeColumns[] = {
    {"Id", ColumnType::BigInt, 0, 0},      {"Name", ColumnType::UnicodeText, 9, 0},  // 8 characters
    {"Code", ColumnType::Text, 5, 0},                                                 // 4 bytes
    {"Made", ColumnType::Timestamp, 0, 0}, {"Size", ColumnType::Float, 0, 0},
    {"Count", ColumnType::Int, 0, 0},      {"User", ColumnType::Text, 0, 0},
};
// Name is the key while Id is the serial, so the key is not the serial column; the duplicate test
// below relies on this key refusing a name that differs only in case and trailing blanks.
const char* const kTapeKeys[] = {"Name"};
// The server sees this table in lower case as schematape, as the drops in SetUp and every query
// here name it.
const db::TableDesc kTape{"SchemaTape", 0, db::ObjectKind::Table, kTapeColumns, kTapeKeys, "Id", 0};

// A table without a serial column.
const db::ColumnDesc kLogColumns[] = {{"Name", ColumnType::Text, 0, 0}};
// No keys and no serial column; the server still gives its rows a rowid, which the ordering test
// uses to break ties in insertion order.
const db::TableDesc kLog{"SchemaLog", 5, db::ObjectKind::Table, kLogColumns, {}, nullptr, 0};

// Each test starts with both tables freshly made from their descriptions, so row contents and
// serial numbers never carry over from an earlier test.
class PostgresSchema : public ServerTest {
protected:
    // Making the tables again over existing ones succeeds (the catalogue test checks that), so the
    // drops are what empty them and restart the serial at 1.
    void SetUp() override {
        ServerTest::SetUp();
        // Without a reachable test server the base class skips the test, and nothing here may
        // touch the connection.
        if (IsSkipped()) return;
        run({"DROP TABLE IF EXISTS schematape", "DROP TABLE IF EXISTS schemalog"});
        // postgresTableDdl gives a list of statements for one table, run one by one in order;
        // kTape is made before kLog.
        for (const db::TableDesc* desc : {&kTape, &kLog})
            for (const std::string& sql : postgresTableDdl(*desc)) run({sql});
    }

    // Runs `sql` with one text value; the code.
    int withText(const std::string& sql, std::string_view text) {
        OdbcStatement statement(db);
        // The first failing step's code is returned as it stands, so callers can compare it with
        // codes such as kDuplicateKey.
        if (const int rc = statement.prepare(sql); rc != kOk) return rc;
        statement.bindText(1, text);
        return statement.execute();
    }

    // The first column of every row of `sql` run with one text value, joined by '|'.
    std::string columnWith(const std::string& sql, std::string_view text) {
        OdbcStatement query(db);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; a failed prepare is reported and the result string is then compared
        // anyway.
        EXPECT_EQ(query.prepare(sql), kOk) << db.lastError();
        query.bindText(1, text);
        return joined(query, "|");
    }

    // The first column of every row `query` gives, joined by `separator`.
    std::string joined(OdbcStatement& query, std::string_view separator) {
        std::string joined, value;
        bool null = false;
        // The same check reports a failed execute; rows are fetched only while fetch gives kOk.
        EXPECT_EQ(query.execute(), kOk) << db.lastError();
        while (query.fetch() == kOk) {
            // The null flag tells a NULL from an empty text; a NULL is written as the word NULL.
            query.readText(1, value, null);
            // The separator goes only between values, so no rows gives "" and rows a, b give
            // "a|b"; the cases expecting "" rely on this.
            joined += (joined.empty() ? "" : std::string(separator)) + (null ? "NULL" : value);
        }
        return joined;
    }
};

// Runs every catalogue table's DDL twice, which shows it can be run again over tables that already
// exist.
TEST_F(PostgresSchema, EveryDeclaredTableIsMadeAndMadeAgain) {
    // With autocommit off, each pass is one transaction that commits or fails as a whole.
    ASSERT_EQ(db.setAutocommit(false), kOk);
    int tables = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue()) {
            const db::TableDesc& desc = *entry.desc;
            if (desc.kind != db::ObjectKind::Table) continue;
            // Counts tables only in the first pass, so tables ends as the number of Table entries
            // in the catalogue.
            tables += pass == 0;
            for (const std::string& sql : postgresTableDdl(desc))
                EXPECT_EQ(db.execute(sql), kOk) << desc.name << ": " << db.lastError();
            for (const db::ColumnDesc& column : desc.columns)
                EXPECT_LE(db::widthCheckName(desc, column).size(), 63u) << "the server would cut the name";
            EXPECT_LE(db::postgres::keyIndexName(desc, "pkey").size(), 63u) << "the server would cut the name";
        }
        ASSERT_EQ(db.commit(), kOk) << db.lastError();
    }
    db.setAutocommit(true);
    // At least, not equal, because other tables in the schema are counted too.
    EXPECT_GE(std::stoi(queryText("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")), tables);
}

TEST_F(PostgresSchema, TextsCompareWithoutRegardToCaseOrTrailingBlanks) {
    // The second row keeps its two trailing blanks in storage, as the expected names below show.
    ASSERT_EQ(withText("INSERT INTO schematape (name) VALUES (?)", "Tape01"), kOk) << db.lastError();
    ASSERT_EQ(withText("INSERT INTO schematape (name) VALUES (?)", "\xC3\x84pfel  "), kOk) << db.lastError();  // Äpfel
    struct Case {
        const char* where;
        const char* value;
        const char* names;  // found, in order of id
    };
    // Each case is a condition, one bound text, and the names found in id order joined by '|'. For
    // example "TAPE01   " finds Tape01 despite case and blanks, "äPFEL" finds "Äpfel  " with the
    // non-ASCII letter folded, while "Tape 01" finds nothing because an inner blank still counts.
    const std::vector<Case> cases = {
        {"name = ?", "TAPE01   ", "Tape01"},
        {"name = ?", "\xC3\xA4PFEL", "\xC3\x84pfel  "},
        {"name = ?", "Tape 01", ""},
        {"name <> ?", "tape01", "\xC3\x84pfel  "},
        {"name IN ('x', ?)", "tape01 ", "Tape01"},
        {"name LIKE ?", "tape%", "Tape01"},
        {"name LIKE ?", "%PFEL", "\xC3\x84pfel  "},   // the value's trailing blanks do not count
        {"name LIKE ?", "\xC3\xA4pfel ", ""},         // the pattern's do
        {"name NOT LIKE ?", "T%", "\xC3\x84pfel  "},
        {"name LIKE ?", "t_pe__", "Tape01"},
    };
    // The condition is spliced into the statement, and the value is always bound as the one
    // parameter.
    for (const Case& c : cases)
        EXPECT_EQ(columnWith(std::string("SELECT name FROM schematape WHERE ") + c.where + " ORDER BY id", c.value),
                  c.names)
            << c.where << " with '" << c.value << "'";
    // The key on Name treats "tAPE01 " as equal to the stored Tape01, so the insert is refused as
    // a duplicate.
    EXPECT_EQ(withText("INSERT INTO schematape (name) VALUES (?)", "tAPE01 "), db::kDuplicateKey) << db.lastError();

    run({"INSERT INTO schematape (name) VALUES ('apple'), ('Banana'), ('Cherry')"});
    // Sorting also ignores case: apple comes before Banana despite the capital, and the excluded
    // tape01 row is absent.
    EXPECT_EQ(columnWith("SELECT name FROM schematape WHERE name <> ? ORDER BY name", "tape01"),
              "\xC3\x84pfel  |apple|Banana|Cherry");
}

// Name allows 8 characters and Code 4 bytes, and in both cases trailing blanks count toward the
// width.
TEST_F(PostgresSchema, WidthsCountCharactersOrBytesWithTrailingBlanks) {
    struct Case {
        const char* column;
        const char* value;
        bool fits;
    };
    // Eight two-byte letters (16 bytes) fit in Name but nine do not; "abcdefg " is 8 characters
    // and fits, "abcdefgh " is 9. In Code, "äbc" is 4 bytes and fits, while "äbcd" and "abcd " are
    // 5 bytes.
    const std::vector<Case> cases = {
        {"name", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9", true},     // ÄÖÜäöüßé
        {"name", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9x", false},
        {"name", "abcdefg ", true},
        {"name", "abcdefgh ", false},
        {"code", "abcd", true},
        {"code", "\xC3\xA4" "bc", true},  // äbc: 4 bytes
        {"code", "\xC3\xA4" "bcd", false},
        {"code", "abcd ", false},
    };
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO schematape (name, code) VALUES (?, ?)"), kOk);
    int row = 0;
    for (const Case& c : cases) {
        const bool name = std::string_view(c.column) == "name";
        // The column not under test gets a distinct filler (n1, n2, …) so that rows never collide
        // on the Name key.
        const std::string other = "n" + std::to_string(++row);
        insert.bindText(1, name ? c.value : other);
        insert.bindText(2, name ? "c" : c.value);
        const int rc = insert.execute();
        if (c.fits) {
            EXPECT_EQ(rc, kOk) << c.column << " '" << c.value << "': " << db.lastError();
            continue;
        }
        EXPECT_EQ(rc, db::kTextTooLong) << c.column << " '" << c.value << "'";
        // The error text must hold the message built from the declared table, column and limit: 8
        // characters for Name, 4 bytes for Code.
        const db::WidthCheck check = name ? db::WidthCheck{"SchemaTape", "Name", 8} : db::WidthCheck{"SchemaTape", "Code", 4};
        EXPECT_NE(db.lastError().find(db::textTooLongMessage(check)), std::string::npos) << db.lastError();
    }
}

TEST_F(PostgresSchema, NumbersAndTimesKeepTheirTypesAndRanges) {
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO schematape (name, size) VALUES (?, ?)"), kOk);
    // The values cover the largest float, a subnormal, a value past float's exact integer range,
    // and common fractions.
    const float floats[] = {1.1f, -0.1f, 3.4028235e38f, 1e-45f, 16777217.0f, 0.333333343f};
    for (std::size_t n = 0; n < std::size(floats); ++n) {
        const float f = floats[n];
        insert.bindText(1, "f" + std::to_string(n));
        insert.bindReal(2, static_cast<double>(f));
        ASSERT_EQ(insert.execute(), kOk) << db.lastError();
    }
    OdbcStatement select(db);
    ASSERT_EQ(select.prepare("SELECT size FROM schematape WHERE name = ?"), kOk);
    for (std::size_t n = 0; n < std::size(floats); ++n) {
        const float f = floats[n];
        select.bindText(1, "f" + std::to_string(n));
        ASSERT_EQ(select.execute(), kOk);
        ASSERT_EQ(select.fetch(), kOk);
        double read = 0;
        bool null = true;
        ASSERT_EQ(select.readReal(1, read, null), kOk);
        // The Float column returns exactly the double made from the float, not a value re-rounded
        // through text.
        EXPECT_EQ(read, static_cast<double>(f)) << "the embedded database gives this double";
        EXPECT_EQ(static_cast<float>(read), f);
    }

    struct Case {
        const char* column;
        const char* value;
        bool accepted;
    };
    // Int takes the 32-bit range, so 2147483647 is accepted and one more is refused. made takes
    // 1753-01-01 through 9999-12-31 23:59:59.999, and one millisecond before 1753 is refused.
    const std::vector<Case> cases = {
        {"count", "2147483647", true},  {"count", "2147483648", false}, {"count", "-2147483649", false},
        {"made", "1753-01-01 00:00:00", true}, {"made", "9999-12-31 23:59:59.999", true},
        {"made", "1752-12-31 23:59:59.999", false},
    };
    for (const Case& c : cases) {
        // The value goes in as a literal, so the server itself parses it and checks its range.
        const std::string sql = "UPDATE schematape SET " + std::string(c.column) + " = '" + c.value + "' WHERE name = 'f0'";
        const int rc = db.execute(sql);
        // A refused value is answered with kServerError.
        EXPECT_EQ(rc, c.accepted ? kOk : db::kServerError) << sql << ": " << db.lastError();
    }
    // The last accepted update of made wins, and its milliseconds are kept.
    EXPECT_EQ(queryText("SELECT to_char(made, 'YYYY-MM-DD HH24:MI:SS.MS') FROM schematape WHERE name = 'f0'"),
              "9999-12-31 23:59:59.999");
}

TEST_F(PostgresSchema, SerialsAreNeverReusedAndOtherTablesKeepInsertionOrder) {
    // a and b get 1 and 2, replayed keeps its given 100, and after 2 is deleted c gets 3. So the
    // serial neither reuses 2 nor moves past an explicit id.
    run({"INSERT INTO schematape (name) VALUES ('a')", "INSERT INTO schematape (name) VALUES ('b')",
         "INSERT INTO schematape (id, name) VALUES (100, 'replayed')",  // a re-run insert gives its value
         "DELETE FROM schematape WHERE id = 2", "INSERT INTO schematape (name) VALUES ('c')"});
    EXPECT_EQ(queryText("SELECT string_agg(id || '=' || name, ',' ORDER BY id) FROM schematape"), "1=a,3=c,100=replayed");

    run({"INSERT INTO schemalog (name) VALUES ('b')", "INSERT INTO schemalog (name) VALUES ('a')",
         "INSERT INTO schemalog (name) VALUES ('B')"});
    // Comparing '' against non-empty names keeps every row. b and B sort as equal, so rowid
    // decides the order: b, inserted first, comes first ascending and last with rowid DESC.
    EXPECT_EQ(columnWith("SELECT name FROM schemalog WHERE name <> ? ORDER BY name, rowid", ""), "a|b|B");
    EXPECT_EQ(columnWith("SELECT name FROM schemalog WHERE name <> ? ORDER BY name, rowid DESC", ""), "a|B|b");
}

// Translated texts put NULLs first ascending and last descending: the keys' indexes are built in
// that order, so the server reads them in either direction instead of sorting the table.
TEST_F(PostgresSchema, OrderingByAKeyReadsItsIndex) {
    // 2000 rows give the planner a reason to prefer an index; the two NULLs test NULL placement;
    // ANALYZE gives it statistics.
    run({"INSERT INTO schematape (name) SELECT 'n' || g FROM generate_series(1, 2000) g",
         "INSERT INTO schematape (name) VALUES (NULL), (NULL)", "ANALYZE schematape"});
    // translate turns the SQL Server form used here (TOP, ISNULL) into the server's SQL.
    auto translated = [](const char* sql) { return db::sql::translate(sql, {}, db::sql::Target::Postgres); };
    for (const char* sql : {"SELECT TOP 1 Name FROM SchemaTape ORDER BY Id", "SELECT TOP 1 Name FROM SchemaTape ORDER BY Id DESC",
                            "SELECT TOP 1 Name FROM SchemaTape ORDER BY Name", "SELECT TOP 1 Name FROM SchemaTape ORDER BY Name DESC"}) {
        OdbcStatement explain(db);
        // EXPLAIN gives one plan line per row, joined by newlines into plan.
        ASSERT_EQ(explain.prepare("EXPLAIN (COSTS OFF) " + translated(sql)), kOk) << db.lastError();
        const std::string plan = joined(explain, "\n");
        // Neither a Sort step nor the absence of an Index step is allowed, in either direction.
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << translated(sql) << "\n" << plan;
        EXPECT_NE(plan.find("Index"), std::string::npos) << translated(sql) << "\n" << plan;
    }
    // The order itself is SQL Server's: NULLs first ascending, last descending.
    EXPECT_EQ(queryText(translated("SELECT TOP 1 ISNULL(Name, 'null') FROM SchemaTape ORDER BY Name")), "null");
    // Descending puts NULLs last and compares as text, so n999 beats n2000 because '9' > '2' in
    // the second character.
    EXPECT_EQ(queryText(translated("SELECT TOP 1 Name FROM SchemaTape ORDER BY Name DESC")), "n999");
}

// For texts, + concatenates; a column named by a reserved word is used quoted.
TEST_F(PostgresSchema, PlusConcatenatesTextsAndReservedWordsAreNames) {
    run({"INSERT INTO schematape (name, \"user\") VALUES ('Tape01', 'operator')"});
    EXPECT_EQ(queryText("SELECT 'a' + 'b'"), "ab");
    EXPECT_EQ(queryText("SELECT name + '!' + \"user\" FROM schematape"), "Tape01!operator");
    // Concatenating with NULL gives NULL, which queryText shows as the word NULL.
    EXPECT_EQ(queryText("SELECT 'x' + NULL"), "NULL");
    // For numbers, + still adds.
    EXPECT_EQ(queryText("SELECT 1 + 2"), "3");
}

}  // namespace
}  // namespace mmdb::test
