// The server's errors reach the caller as the table layer's return codes, with texts that keep
// secrets hidden.
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DB/ColumnRules.h"
#include "tests/db_odbc/TestServer.h"

namespace mmdb::test {
namespace {

using db::kOk;
using db::odbc::OdbcConnection;
using db::odbc::OdbcStatement;

// Each column of error_rows triggers a different refusal, and rows 1 and 2 give the lock and
// deadlock tests something to hold.
class ServerErrors : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        // word's check is named table.column:width, and the expected text for word is built from
        // those same three parts; short_text's varchar(3) has no such name and is expected to
        // report only SQLSTATE 22001.
        run({"DROP TABLE IF EXISTS error_rows",
             "CREATE TABLE error_rows (id integer PRIMARY KEY, n integer, short_text varchar(3), "
             "word bpchar CONSTRAINT \"width:error_rows.word:4\" CHECK (octet_length(word) <= 4), "
             "positive integer CHECK (positive > 0))",
             "INSERT INTO error_rows (id, n) VALUES (1, 0), (2, 0)"});
    }

    // A second connection to the same schema.
    void connectOther() { ASSERT_TRUE(connectToTestServer(other)); }

    // A second session, used where two transactions must hold rows against each other.
    OdbcConnection other;
};

TEST_F(ServerErrors, EachRefusalOfOneStatementHasItsCode) {
    struct Case {
        const char* statement;
        int code;
        std::string text;  // what the error text holds
    };
    const std::vector<Case> cases = {
        {"INSERT INTO error_rows (id) VALUES (1)", db::kDuplicateKey, "error_rows_pkey"},
        {"UPDATE error_rows SET word = 'abcde' WHERE id = 1", db::kTextTooLong,
         db::textTooLongMessage({"error_rows", "word", 4})},
        {"UPDATE error_rows SET short_text = 'abcd' WHERE id = 1", db::kTextTooLong, "SQLSTATE 22001"},
        {"SELECT (SELECT x FROM generate_series(1, 2) x)", db::kSubqueryRows, std::string(db::kSubqueryRowsMessage)},
        {"UPDATE error_rows SET positive = 0 WHERE id = 1", db::kServerError, "SQLSTATE 23514"},
        {"SELECT * FROM no_such_table", db::kServerError, "SQLSTATE 42P01"},
    };
    // Besides its code, each error text must hold the expected detail and the statement's own
    // text.
    for (const Case& c : cases) {
        EXPECT_EQ(db.execute(c.statement), c.code) << c.statement << ": " << db.lastError();
        EXPECT_NE(db.lastError().find(c.text), std::string::npos) << db.lastError();
        EXPECT_NE(db.lastError().find(c.statement), std::string::npos) << "names the statement: " << db.lastError();
    }
}

TEST_F(ServerErrors, SecretValuesOfAFailedStatementAreHidden) {
    // The value given for a column named UserPassword must appear only as *** in the error text.
    EXPECT_EQ(db.execute("INSERT INTO no_such_table (UserPassword) VALUES ('hunter2')"), db::kServerError);
    EXPECT_EQ(db.lastError().find("hunter2"), std::string::npos) << db.lastError();
    EXPECT_NE(db.lastError().find("***"), std::string::npos) << db.lastError();
}

TEST_F(ServerErrors, AStatementTimeOutAndALockTimeOutAnswer1012) {
    // 50 ms against a 2-second sleep makes the server cancel the statement, which maps to
    // kLockTimeout.
    run({"SET statement_timeout = 50"});
    EXPECT_EQ(db.execute("SELECT pg_sleep(2)"), db::kLockTimeout) << db.lastError();
    // Resetting keeps the timeout from cutting later statements on this session.
    run({"SET statement_timeout = 0"});

    connectOther();
    ASSERT_EQ(other.setAutocommit(false), kOk);
    // other's open transaction keeps row 1 locked until its rollback.
    run(other, {"UPDATE error_rows SET n = 1 WHERE id = 1"});
    run({"SET lock_timeout = 100"});
    // Waits up to 100 ms for row 1's lock, then fails with SQLSTATE 55P03, mapped to kLockTimeout.
    EXPECT_EQ(db.execute("UPDATE error_rows SET n = 2 WHERE id = 1"), db::kLockTimeout) << db.lastError();
    EXPECT_EQ(db.lastSqlState(), "55P03");
    ASSERT_EQ(other.rollback(), kOk);
}

TEST_F(ServerErrors, ADeadlockAnswers1025ToOneOfTheTwo) {
    connectOther();
    ASSERT_EQ(db.setAutocommit(false), kOk);
    ASSERT_EQ(other.setAutocommit(false), kOk);
    // db holds row 1 and other holds row 2, each in an open transaction.
    run({"UPDATE error_rows SET n = 1 WHERE id = 1"});
    run(other, {"UPDATE error_rows SET n = 1 WHERE id = 2"});
    // Each now waits for the row the other holds; the server ends one of the two waits.
    // The one refused rolls back, which lets the other go on.
    const auto update = [](OdbcConnection& connection, const char* sql) {
        const int rc = connection.execute(sql);
        // The refused side rolls back, which releases its row so the other update can finish.
        if (rc != kOk) connection.rollback();
        return rc;
    };
    auto first = std::async(std::launch::async, [&] { return update(db, "UPDATE error_rows SET n = 2 WHERE id = 2"); });
    // A short pause so the first update is likely waiting before the second one starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int second = update(other, "UPDATE error_rows SET n = 2 WHERE id = 1");
    const int firstCode = first.get();
    // Exactly one of the two must get kDeadlock.
    EXPECT_EQ((firstCode == db::kDeadlock) + (second == db::kDeadlock), 1)
        << firstCode << " " << db.lastError() << " / " << second << " " << other.lastError();
    db.rollback();
    other.rollback();
}

TEST_F(ServerErrors, ASerializationFailureAnswers1025) {
    connectOther();
    run({"SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"});
    ASSERT_EQ(db.setAutocommit(false), kOk);
    // In REPEATABLE READ, this first read fixes db's snapshot.
    EXPECT_EQ(queryText("SELECT n FROM error_rows WHERE id = 1"), "0");  // the snapshot is taken
    // other is in autocommit, so its change is committed at once.
    run(other, {"UPDATE error_rows SET n = 5 WHERE id = 1"});
    // Updating a row changed after the snapshot fails with 40001, which maps to kDeadlock.
    EXPECT_EQ(db.execute("UPDATE error_rows SET n = 6 WHERE id = 1"), db::kDeadlock) << db.lastError();
    EXPECT_EQ(db.lastSqlState(), "40001");
    db.rollback();
}

TEST_F(ServerErrors, ALostConnectionAnswers1209AndSaysSo) {
    connectOther();
    const std::string pid = queryText("SELECT pg_backend_pid()");
    // The 10000 ms argument makes pg_terminate_backend wait until db's session has ended.
    run(other, {"SELECT pg_terminate_backend(" + pid + ", 10000)"});  // waits until the session is gone
    // The loss is noticed only when the next statement fails.
    EXPECT_FALSE(db.lost());
    EXPECT_EQ(db.execute("SELECT 1"), db::kConnectionFailed) << db.lastSqlState() << " " << db.lastError();
    EXPECT_TRUE(db.lost());
    // Connecting again clears the lost state.
    ASSERT_TRUE(connectToTestServer(db));
    EXPECT_FALSE(db.lost());
    EXPECT_EQ(db.execute("SELECT 1"), kOk);
}

}  // namespace
}  // namespace mmdb::test
