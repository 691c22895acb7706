// The ODBC client on the real server: values cross byte for byte, a statement prepared once
// runs again with new values, transactions and plain SQL, calls out of order, and a forked child.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Platform/DB/TimeText.h"
#include "tests/db_odbc/TestServer.h"

namespace mmdb::test {
namespace {

using db::kMisuse;
using db::kNoData;
using db::kOk;
using db::odbc::OdbcConnection;
using db::odbc::OdbcStatement;

class OdbcClient : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // With no server the base skips the test, and no table is made.
        if (IsSkipped()) return;
        // The table is dropped and made afresh for each test, so no rows carry over from another.
        run({"DROP TABLE IF EXISTS client_values",
             "CREATE TABLE client_values (id integer PRIMARY KEY, t text, i bigint, d double precision, "
             "s timestamp(3))"});
    }
};

TEST_F(OdbcClient, TextsRoundTripByteForByte) {
    std::string longText;
    // 3000 times 9 bytes is 27000 bytes, read back in more than one piece.
    for (int i = 0; i < 3000; ++i) longText += "ab\xC3\xA4\xF0\x9F\x8E\x9E";  // "abä🎞", past the first read's room
    // Quotes, semicolons, placeholders, control bytes and a byte order mark are all bound as
    // parameters, so none may be read as SQL or altered.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "O'Brien said \"hi\"; DROP TABLE x; --",
        "100% of _under_ [brackets] \\ backslash ? $1 :name",
        "T\xC3\xA4pe 01 \xE2\x80\x94 \xC3\xBC\xC3\x9F",         // Täpe 01 — üß
        "\xF0\x9F\x8E\x9E film \xF0\x9D\x84\x9E clef",            // 4-byte characters
        "tab\there\nnew line\r\n\x01\x1F\x7F control",
        "  leading and trailing blanks   ",
        "\xEF\xBB\xBF" "byte order mark, \xE2\x80\x8B zero width",
        longText,
    };
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id, t) VALUES (?, ?)"), kOk) << db.lastError();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The id is the text's index, so the select below finds each text by it.
        insert.bindInt(1, static_cast<std::int64_t>(i));
        insert.bindText(2, texts[i]);
        ASSERT_EQ(insert.execute(), kOk) << db.lastError();
    }
    OdbcStatement select(db);
    // octet_length gives the server's byte count, compared with the size of the bound string.
    ASSERT_EQ(select.prepare("SELECT t, octet_length(t) FROM client_values WHERE id = ?"), kOk) << db.lastError();
    std::string read;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        select.bindInt(1, static_cast<std::int64_t>(i));
        ASSERT_EQ(select.execute(), kOk) << db.lastError();
        ASSERT_EQ(select.fetch(), kOk);
        bool null = true;
        ASSERT_EQ(select.readText(1, read, null), kOk) << db.lastError();
        EXPECT_FALSE(null);
        EXPECT_EQ(read, texts[i]) << "text " << i;
        // The server holds the very bytes: nothing was re-encoded on the way in.
        std::int64_t bytes = 0;
        ASSERT_EQ(select.readInt(2, bytes, null), kOk);
        EXPECT_EQ(bytes, static_cast<std::int64_t>(texts[i].size())) << "text " << i;
    }
}

TEST_F(OdbcClient, ATextWithANulIsRefusedNotCut) {
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id, t) VALUES (1, ?)"), kOk);
    // Twelve bytes with a NUL at byte 6. The count of 0 afterwards shows that no shortened
    // "before" was stored either.
    insert.bindText(1, std::string("before\0after", 12));
    EXPECT_NE(insert.execute(), kOk);
    EXPECT_EQ(queryText("SELECT count(*) FROM client_values"), "0");
}

TEST_F(OdbcClient, NumbersNullsAndTimeStampsRoundTrip) {
    struct Row {
        std::int64_t integer;
        double real;
        tagTIMESTAMP_STRUCT stamp;
    };
    // The int64 extremes, the smallest subnormal and the largest double, a leap day, and
    // fractions. The last timestamp field is read as milliseconds, as timeText's 7 to ".007" shows
    // below.
    const std::vector<Row> rows = {
        {std::numeric_limits<std::int64_t>::min(), 5e-324, {1753, 1, 1, 0, 0, 0, 0}},
        {std::numeric_limits<std::int64_t>::max(), 1.7976931348623157e308, {9999, 12, 31, 23, 59, 59, 999}},
        {0, 0.1, {2024, 2, 29, 12, 34, 56, 1}},
        {-1, static_cast<double>(1.1f), {2000, 1, 1, 0, 0, 0, 45}},
        {42, -123.456, {1999, 12, 31, 23, 59, 59, 500}},
    };
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id, i, d, s) VALUES (?, ?, ?, ?)"), kOk);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        insert.bindInt(1, static_cast<std::int64_t>(n));
        insert.bindInt(2, rows[n].integer);
        insert.bindReal(3, rows[n].real);
        insert.bindTime(4, rows[n].stamp);
        ASSERT_EQ(insert.execute(), kOk) << db.lastError();
    }
    insert.bindInt(1, 100);
    // Row 100 binds NULL to integer, real and time, for the NULL reads below.
    for (int column = 2; column <= 4; ++column) insert.bindNull(column);
    ASSERT_EQ(insert.execute(), kOk) << db.lastError();

    OdbcStatement select(db);
    ASSERT_EQ(select.prepare("SELECT i, d, s FROM client_values WHERE id = ?"), kOk);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        select.bindInt(1, static_cast<std::int64_t>(n));
        ASSERT_EQ(select.execute(), kOk);
        ASSERT_EQ(select.fetch(), kOk);
        std::int64_t integer = 0;
        double real = 0;
        tagTIMESTAMP_STRUCT stamp;
        bool null = true;
        ASSERT_EQ(select.readInt(1, integer, null), kOk);
        EXPECT_EQ(integer, rows[n].integer);
        ASSERT_EQ(select.readReal(2, real, null), kOk);
        // Exact equality: each double must come back bit for bit.
        EXPECT_EQ(real, rows[n].real) << "row " << n;
        ASSERT_EQ(select.readTime(3, stamp, null), kOk) << db.lastError();
        EXPECT_EQ(db::timeText(stamp), db::timeText(rows[n].stamp));
        EXPECT_FALSE(null);
    }
    // A NULL leaves the caller's value alone.
    select.bindInt(1, 100);
    // The values preset below are not 0 or the epoch, so a read that wrote anything would show.
    ASSERT_EQ(select.execute(), kOk);
    ASSERT_EQ(select.fetch(), kOk);
    std::int64_t integer = 7;
    double real = 7;
    tagTIMESTAMP_STRUCT stamp{2001, 2, 3, 4, 5, 6, 7};
    bool null = false;
    EXPECT_EQ(select.readInt(1, integer, null), kOk);
    EXPECT_TRUE(null);
    EXPECT_EQ(select.readReal(2, real, null), kOk);
    EXPECT_TRUE(null);
    EXPECT_EQ(select.readTime(3, stamp, null), kOk);
    EXPECT_TRUE(null);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(real, 7);
    EXPECT_EQ(db::timeText(stamp), "2001-02-03 04:05:06.007");
    // The server got milliseconds, not a fraction of another unit.
    EXPECT_EQ(queryText("SELECT to_char(s, 'YYYY-MM-DD HH24:MI:SS.MS') FROM client_values WHERE id = 3"),
              "2000-01-01 00:00:00.045");
}

// Read column by column, or converted by the fetch (bound once, so a second run of the statement
// reads through the same bindings; a long text past its room is read whole on its own).
TEST_F(OdbcClient, ValuesAreReadByTheirColumnsType) {
    // SqlValue holds an integer, a double, a text or nothing.
    const auto i = [](std::int64_t v) { return db::SqlValue(v); };
    const db::SqlValue null;
    std::string longText;  // past the room a fetch converts a text into
    for (int k = 0; k < 100; ++k) longText += "\xC3\xA4\xF0\x9F\x8E\x9E";  // "ä🎞"
    // numeric 12 reads as an integer and 1.25 as a double; the timestamp reads as text.
    const std::vector<std::vector<db::SqlValue>> expected = {
        {i(7), i(8), 1.5, i(12), 1.25, std::string("2024-05-06 07:08:09.010"), std::string("x"), null, i(1)},
        {null, i(-9), null, null, null, null, longText, null, i(0)},
        {i(1), i(2), 0.5, i(3), 0.75, std::string("2001-02-03 04:05:06.007"), std::string(""), std::string("y"), i(1)},
    };
    for (const bool fixedByFetch : {false, true}) {
        SCOPED_TRACE(fixedByFetch ? "converted by the fetch" : "read one by one");
        // Both modes are run: values read one at a time, and values converted by the fetch into
        // fixed bindings.
        db.setResultsKeepTheirShape(fixedByFetch);
        OdbcStatement select(db);
        if (fixedByFetch) select.fetchFixedColumns();
        ASSERT_EQ(select.prepare("SELECT * FROM (VALUES (7::integer, 8::bigint, 1.5::float8, 12::numeric, "
                                 "1.25::numeric, '2024-05-06 07:08:09.010'::timestamp(3), 'x'::text, NULL, true), "
                                 "(NULL, -9, NULL, NULL, NULL, NULL, repeat('\xC3\xA4\xF0\x9F\x8E\x9E', 100), NULL, false), "
                                 "(1, 2, 0.5, 3, 0.75, '2001-02-03 04:05:06.007', '', 'y', true)) AS v"),
                  kOk);
        // The second run reuses the bindings made on the first, so they must be reset for a new
        // result.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(select.execute(), kOk) << db.lastError();
            for (const std::vector<db::SqlValue>& row : expected) {
                ASSERT_EQ(select.fetch(), kOk);
                ASSERT_EQ(select.columnCount(), 9);
                for (int column = 1; column <= 9; ++column) {
                    // Preset to "stale", so a NULL column must overwrite it with an empty value,
                    // unlike readInt and its kind, which leave the caller's value alone.
                    db::SqlValue value = std::string("stale");
                    ASSERT_EQ(select.readValue(column, value), kOk) << "column " << column << ": " << db.lastError();
                    if (column == 9) value = db::asInt(value);  // a boolean reads as a number
                    EXPECT_EQ(value, row[static_cast<std::size_t>(column - 1)]) << "run " << run << ", column " << column;
                }
            }
            // Exactly three rows, then kNoData.
            EXPECT_EQ(select.fetch(), kNoData);
        }
    }
    // Restored so that later use of db reads results one by one again.
    db.setResultsKeepTheirShape(false);
}

TEST_F(OdbcClient, APreparedStatementRunsAgainWithNewValuesAndCountsRows) {
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id, i) VALUES (?, ?)"), kOk);
    for (int id = 1; id <= 5; ++id) {
        insert.bindInt(1, id);
        // ids 1, 3 and 5 get i=1, which the update below counts as 3 rows.
        insert.bindInt(2, id % 2);
        ASSERT_EQ(insert.execute(), kOk) << db.lastError();
        EXPECT_EQ(insert.rowsAffected(), 1);
    }
    OdbcStatement update(db);
    ASSERT_EQ(update.prepare("UPDATE client_values SET t = ? WHERE i = ?"), kOk);
    update.bindText(1, "odd");
    update.bindInt(2, 1);
    ASSERT_EQ(update.execute(), kOk);
    EXPECT_EQ(update.rowsAffected(), 3);
    // Only the second parameter is rebound; the text from before is sent again.
    update.bindInt(2, 9);  // the text stays bound
    ASSERT_EQ(update.execute(), kOk) << "no row matched: still a success";
    EXPECT_EQ(update.rowsAffected(), 0);

    OdbcStatement select(db);
    ASSERT_EQ(select.prepare("SELECT id FROM client_values WHERE t = ? ORDER BY id"), kOk);
    select.bindText(1, "odd");
    ASSERT_EQ(select.execute(), kOk);
    std::vector<std::int64_t> ids;
    std::int64_t id = 0;
    bool null = false;
    while (select.fetch() == kOk) {
        ASSERT_EQ(select.readInt(1, id, null), kOk);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 5}));
    // Running again starts over, also after an abandoned fetch loop.
    ASSERT_EQ(select.execute(), kOk);
    ASSERT_EQ(select.fetch(), kOk);
    ASSERT_EQ(select.execute(), kOk);
    ASSERT_EQ(select.fetch(), kOk);
    ASSERT_EQ(select.readInt(1, id, null), kOk);
    EXPECT_EQ(id, 1);
}

TEST_F(OdbcClient, TransactionsCommitRollBackAndTakeSavepoints) {
    OdbcConnection other;
    ASSERT_TRUE(connectToTestServer(other));
    // With autocommit off, the inserts stay inside one transaction until commit or rollback.
    ASSERT_EQ(db.setAutocommit(false), kOk);
    run({"INSERT INTO client_values (id) VALUES (1)"});
    ASSERT_EQ(db.rollback(), kOk);
    run({"INSERT INTO client_values (id) VALUES (2)"});
    ASSERT_EQ(db.transactionCommand("SAVEPOINT a"), kOk);
    run({"INSERT INTO client_values (id) VALUES (3)"});
    ASSERT_EQ(db.transactionCommand("ROLLBACK TO SAVEPOINT a"), kOk);
    // A second connection sees only committed rows. string_agg over no rows gives NULL, and after
    // the commit it gives "2", since 1 and 3 were undone.
    OdbcStatement count(other);
    ASSERT_EQ(count.prepare("SELECT string_agg(id::text, ',' ORDER BY id) FROM client_values"), kOk);
    std::string ids;
    bool null = false;
    ASSERT_EQ(count.execute(), kOk);
    ASSERT_EQ(count.fetch(), kOk);
    ASSERT_EQ(count.readText(1, ids, null), kOk);
    EXPECT_TRUE(null) << "another connection sees nothing uncommitted";
    ASSERT_EQ(db.commit(), kOk);
    ASSERT_EQ(count.execute(), kOk);
    ASSERT_EQ(count.fetch(), kOk);
    ASSERT_EQ(count.readText(1, ids, null), kOk);
    EXPECT_EQ(ids, "2");
    // Restored, since db goes on being used in autocommit mode.
    ASSERT_EQ(db.setAutocommit(true), kOk);
}

// Plain SQL and prepared statements alike, also as the transaction's first statement.
TEST_F(OdbcClient, ARefusedStatementLeavesTheTransactionUsable) {
    ASSERT_EQ(db.setAutocommit(false), kOk);
    OdbcStatement insert(db);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id) VALUES (?)"), kOk);
    insert.bindInt(1, 1);
    EXPECT_EQ(insert.execute(), kOk);
    ASSERT_EQ(db.commit(), kOk);
    // The commit ended the transaction, so this refusal is the first statement of a new one. The
    // inserts that follow show the transaction was not left refusing every later command.
    EXPECT_EQ(insert.execute(), db::kDuplicateKey) << "first in its transaction";
    run({"INSERT INTO client_values (id) VALUES (2)"});
    EXPECT_EQ(db.execute("INSERT INTO client_values (id) VALUES (1)"), db::kDuplicateKey);
    EXPECT_NE(db.lastError().find("duplicate key"), std::string::npos) << db.lastError();
    insert.bindInt(1, 3);
    EXPECT_EQ(insert.execute(), kOk) << "after a refusal of its own statement";
    EXPECT_EQ(insert.execute(), db::kDuplicateKey);
    ASSERT_EQ(db.commit(), kOk) << db.lastError();
    // 1 from the first commit, 2 and 3 from the second; every refused insert left nothing.
    EXPECT_EQ(queryText("SELECT string_agg(id::text, ',' ORDER BY id) FROM client_values"), "1,2,3");
}

// Rows read a few at a time (the driver's cursor mode): a fetch the server refuses is undone when
// nothing ran since its statement; after another statement ran it cannot be undone alone, and
// the commit then answers failure instead of losing that statement's write.
TEST_F(OdbcClient, ARefusedFetchIsUndoneAloneOrFailsTheCommit) {
    // A connection of its own that fetches one row per round trip. 6/(3-x) gives 3 and 6, then
    // divides by zero at x=3, so the refusal comes on the third fetch, not at execute.
    OdbcConnection cursors;
    ASSERT_EQ(cursors.connect(std::string(testConnectionString()) + ";UseDeclareFetch=1;Fetch=1"), kOk)
        << cursors.lastError();
    // The test schema's session setup, so this connection writes the same client_values table that
    // queryText reads at the end.
    ASSERT_EQ(cursors.execute(db::postgres::postgresSessionSql(testSchema())), kOk);
    OdbcStatement insert(cursors);
    ASSERT_EQ(insert.prepare("INSERT INTO client_values (id) VALUES (?)"), kOk);
    OdbcStatement divide(cursors);
    ASSERT_EQ(divide.prepare("SELECT 6 / (3 - x) FROM generate_series(1, 5) AS x"), kOk);
    auto fetchUntilRefused = [&] {
        EXPECT_EQ(divide.execute(), kOk);
        int rc = kOk;
        while ((rc = divide.fetch()) == kOk) {
        }
        return rc;
    };
    for (const bool writeBetween : {false, true}) {
        SCOPED_TRACE(writeBetween ? "a write after the select" : "nothing after the select");
        ASSERT_EQ(cursors.setAutocommit(false), kOk);
        insert.bindInt(1, writeBetween ? 20 : 10);
        ASSERT_EQ(insert.execute(), kOk);
        if (!writeBetween) {
            EXPECT_NE(fetchUntilRefused(), kOk);
            EXPECT_NE(cursors.lastError().find("division by zero"), std::string::npos) << cursors.lastError();
            // Nothing ran after the select, so only the failed fetch is undone and id 10 commits.
            EXPECT_EQ(cursors.commit(), kOk);
            continue;
        }
        // One row is fetched, then insert 21 runs before the refused fetch. The commit must fail,
        // and the rollback discards 20 and 21.
        EXPECT_EQ(divide.execute(), kOk);
        EXPECT_EQ(divide.fetch(), kOk);
        insert.bindInt(1, 21);
        ASSERT_EQ(insert.execute(), kOk);
        int rc = kOk;
        while ((rc = divide.fetch()) == kOk) {
        }
        // A refusal must not read as the end of rows.
        EXPECT_NE(rc, kNoData);
        EXPECT_NE(cursors.commit(), kOk);
        cursors.rollback();
    }
    ASSERT_EQ(cursors.setAutocommit(true), kOk);
    // Only 10 survives: 20 and 21 were rolled back.
    EXPECT_EQ(queryText("SELECT string_agg(id::text, ',' ORDER BY id) FROM client_values"), "10");
}

TEST_F(OdbcClient, CallsOutOfOrderAnswerMisuse) {
    OdbcStatement statement(db);
    EXPECT_EQ(statement.execute(), kMisuse) << "not prepared";
    ASSERT_EQ(statement.prepare("SELECT ?::integer"), kOk);
    EXPECT_EQ(statement.fetch(), kMisuse) << "not run";
    // Prepared but with parameter 1 unbound, which the error names.
    EXPECT_EQ(statement.execute(), kMisuse) << "parameter not bound";
    EXPECT_NE(db.lastError().find("parameter 1"), std::string::npos) << db.lastError();
    statement.bindInt(1, 5);
    ASSERT_EQ(statement.execute(), kOk);
    ASSERT_EQ(statement.fetch(), kOk);
    EXPECT_EQ(statement.fetch(), kNoData);
    // The statement outlives its connection; execute then answers misuse rather than reaching the
    // driver.
    db.disconnect();
    EXPECT_EQ(statement.execute(), kMisuse) << "its connection is gone";
}

// The child checks that it cannot use the inherited connection. The parent then runs the same
// statement on it and must still read 7.
TEST_F(OdbcClient, AForkedChildLeavesItsParentsConnectionAlone) {
    OdbcStatement select(db);
    ASSERT_EQ(select.prepare("SELECT 7"), kOk);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Speaking on the inherited socket would break the parent's session.
        const bool refused = !db.connected() && db.execute("SELECT 1") == db::kConnectionFailed &&
                             select.execute() == kMisuse;
        // _exit skips exit handlers and static destructors, so nothing else runs in the child
        // after the check. The exit code carries the result.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child used its parent's connection";
    std::int64_t seven = 0;
    bool null = true;
    ASSERT_EQ(select.execute(), kOk) << db.lastError();
    ASSERT_EQ(select.fetch(), kOk);
    ASSERT_EQ(select.readInt(1, seven, null), kOk);
    EXPECT_EQ(seven, 7);
}

}  // namespace
}  // namespace mmdb::test
