// Stored procedures and SQL functions through their registered stand-ins, on both layer modes.
#include <gtest/gtest.h>

#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/RowModel/ZKDB_string.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/StandIns.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

struct Result {
    int Id = 0;
    char Name[16] = {};
};

// Built once on first call: each column maps to its offset in Result, with Name's width of 16
// matching the array. The description is of kind Procedure and has a row size of sizeof(Result),
// so a fetched row is copied into a Result.
const db::TableDesc& resultDesc() {
    static const db::ColumnDesc columns[] = {
        {"Id", db::ColumnType::Int, 0, offsetof(Result, Id)},
        {"Name", db::ColumnType::Text, 16, offsetof(Result, Name)},
    };
    static const db::TableDesc desc{"GetThings", 0, db::ObjectKind::Procedure, columns, {}, nullptr, sizeof(Result)};
    return desc;
}

// A DBtable whose name is the procedure it calls; the second constructor argument lets a test call
// another procedure, such as NoSuchProcedure or RunSql, through the same binding.
class GetThings : public DBtable {
public:
    explicit GetThings(DBtran* tran = nullptr, const char* name = "GetThings") : DBtable(name, 0, tran) {
        m_columnList = "Id, Name";
        // Points the description at this object's row, so each fetch lands in row.Id and row.Name.
        describe(resultDesc(), &row);
    }
    // As the row model binds a procedure's arguments on each layer.
    void setValues(int id, long long size, const char* name) {
        if (b_newDBBase) {
            ClearBoundInputs();
            BindInput(new ZKDBPrimitiveType<int, &ZKDB_int_format, 1>(id));
            // A 64-bit binding; the first test passes 1LL << 40 (1099511627776), which does not
            // fit an int.
            BindInput(new ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4>(size));
            BindInput(new ZKDB_string(name));
            m_inputsBound = true;
        } else {
            valuesClauseCheck(64 + std::strlen(name));
            CallDBsprintfWrapper("%d,%lld,N'%s'", id, size, name);
        }
    }
    Result row;
};

class Procedures : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
        // Registered in lower case, yet calls to "GetThings" reach it, and "GETTHINGS" replaces it
        // in a later test, so these names are matched without regard to case.
        db::registerProcedure("getthings", [this](db::ProcedureCall& call) {
            seen = call.inputs();
            db::ProcedureResult result;
            result.rows = {{std::int64_t{1}, std::string("one")}, {std::int64_t{2}, std::string("two")}};
            return result;
        });
    }
    void TearDown() override {
        // b_newDBBase is static and outlives the test; the layer loop ends with it at 0, so it is
        // set back to 1 before the next test.
        DBtable::b_newDBBase = 1;
        TestDatabase::TearDown();
    }
    std::vector<db::SqlValue> seen;
};

TEST_F(Procedures, BothLayerModesReachTheStandInWithTheSameInputs) {
    // Runs the new layer first, then the old, with a fresh GetThings and the same inputs each
    // time; seen is overwritten by each call.
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        GetThings call;
        call.setValues(5, 1LL << 40, "it's");
        int state = 0;
        // getNextRow walks the result through state: the first call gives row (1, "one"), the
        // second (2, "two") and the third kNoData.
        ASSERT_EQ(getNextRow(call, &state, -1, 0), 0) << "layer " << layer;
        EXPECT_EQ(call.row.Id, 1);
        ASSERT_EQ(getNextRow(call, &state, -1, 0), 0);
        EXPECT_STREQ(call.row.Name, "two");
        EXPECT_EQ(getNextRow(call, &state, -1, 0), db::kNoData);
        // The int id arrives widened to a 64-bit integer, as do all integers here.
        const std::vector<db::SqlValue> expected{std::int64_t{5}, std::int64_t{1LL << 40}, std::string("it's")};
        EXPECT_EQ(seen, expected) << "layer " << layer;
    }
}

TEST_F(Procedures, AnUnregisteredProcedureFailsWithItsName) {
    GetThings call(nullptr, "NoSuchProcedure");
    call.setValues(1, 2, "x");
    const int rc = getOneRow(call, false, -1, 0);
    EXPECT_EQ(rc, db::kNotRegistered);
    // The error text for the failed call must carry the name the table was built with.
    EXPECT_NE(std::string(call.getErrorStr(rc)).find("NoSuchProcedure"), std::string::npos);
}

TEST_F(Procedures, ACallRunsTheStandInRegisteredLastAlsoFromWithinAStandIn) {
    const auto answering = [](std::int64_t id) {
        return [id](db::ProcedureCall&) {
            db::ProcedureResult result;
            result.rows = {{id, std::string("x")}};
            return result;
        };
    };
    const auto callId = [] {
        GetThings call;
        call.setValues(0, 0, "");
        const int rc = getOneRow(call, false, -1, 0);
        // An error code rc is folded to -1000 - rc so it cannot be mistaken for a row's Id.
        return rc == 0 ? call.row.Id : -1000 - rc;
    };
    EXPECT_EQ(callId(), 1);
    db::registerProcedure("GETTHINGS", answering(10));
    EXPECT_EQ(callId(), 10);
    // Unregistering by yet another spelling removes it, and the error text then names the
    // procedure as the table spells it.
    db::unregisterProcedure("GetThings");
    {
        GetThings call;
        call.setValues(0, 0, "");
        const int rc = getOneRow(call, false, -1, 0);
        EXPECT_EQ(rc, db::kNotRegistered);
        EXPECT_STREQ(call.getErrorStr(rc), "no stand-in is registered for the procedure GetThings");
    }
    // A stand-in that replaces itself and calls the procedure again: the inner call runs the
    // replacement, and the outer one finishes on its own body.
    db::registerProcedure("GetThings", [&answering, &callId, step = std::int64_t{1}](db::ProcedureCall&) {
        // Runs while the outer call is in progress: the registry now holds answering(30), so the
        // inner callId() returns 30.
        db::registerProcedure("GetThings", answering(30));
        const int inner = callId();
        db::ProcedureResult result;
        result.rows = {{inner + step, std::string("outer")}};
        return result;
    });
    // 31 is the inner call's 30 plus step 1, from the body that was running when it replaced
    // itself; the next call meets only the replacement.
    EXPECT_EQ(callId(), 31);
    EXPECT_EQ(callId(), 30);
}

TEST_F(Procedures, AQueryTextChangedWhereItLiesRunsAsItReadsNow) {
    std::string sql = "SELECT 1, 'one'";
    db::registerProcedure("GetThings", [&sql](db::ProcedureCall& call) {
        db::ProcedureResult result;
        result.rc = call.query(sql, {}, result.rows);
        return result;
    });
    for (const char digit : {'1', '2', '1', '3'}) {
        // Index 7 is the digit right after "SELECT ". The sequence 1, 2, 1, 3 also returns to an
        // earlier text, and each call must answer the digit now in the buffer.
        sql[7] = digit;  // the same buffer and length
        GetThings call;
        call.setValues(0, 0, "");
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0);
        EXPECT_EQ(call.row.Id, digit - '0');
    }
}

TEST_F(Procedures, AQueryGivesTheSameRowsWithItsParametersWrittenInPlaceOrInAVector) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name), 0);
    // ?1 binds the lower bound 2, and ?2 to ?4 come back as extra columns (null, 2.5, "t"), so
    // rows b (Id 2) and c (Id 3) are expected.
    const char* sql = "SELECT Id, Name, ?2, ?3, ?4 FROM Item WHERE Id >= ?1 ORDER BY Id";
    std::vector<db::ResultRow> inPlace, given;
    db::registerProcedure("GetThings", [&](db::ProcedureCall& call) {
        db::ProcedureResult result;
        result.rc = call.query(sql, {std::int64_t{2}, std::monostate{}, 2.5, std::string("t")}, inPlace);
        const std::vector<db::SqlValue> parameters{std::int64_t{2}, std::monostate{}, 2.5, std::string("t")};
        if (result.rc == 0) result.rc = call.query(sql, parameters, given);
        // A write with its parameters in place is run as any other.
        if (result.rc == 0) result.rc = call.query("INSERT INTO Item (Name) VALUES (?)", {call.input(2)}, result.rows);
        return result;
    });
    GetThings call;
    call.setValues(0, 0, "written");
    EXPECT_EQ(getOneRow(call, false, -1, 0), db::kNoData);
    const std::vector<db::ResultRow> expected{
        {std::int64_t{2}, std::string("b"), std::monostate{}, 2.5, std::string("t")},
        {std::int64_t{3}, std::string("c"), std::monostate{}, 2.5, std::string("t")}};
    EXPECT_EQ(inPlace, expected);
    EXPECT_EQ(given, expected);
    EXPECT_EQ(countItems("Name = 'written'"), 1);
}

// Each query runs three times, so the later runs take the statement its thread cached (and what
// was learnt of its program) again.
TEST_F(Procedures, AQueryGivesEveryRowWhetherItsProgramCanGiveOneRowOrMore) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name), 0);
    struct Case {
        const char* sql;
        std::int64_t parameter;
        std::vector<db::ResultRow> rows;
    };
    const auto row = [](std::int64_t id, const char* name) { return db::ResultRow{id, std::string(name)}; };
    // Covers one row, no row, an IN list, an ordered range, an aggregate, a UNION ALL and a LIMIT
    // 1, each with one bound parameter.
    const Case cases[] = {
        {"SELECT Id, Name FROM Item WHERE Id = ?", 2, {row(2, "b")}},
        {"SELECT Id, Name FROM Item WHERE Id = ?", 9, {}},
        {"SELECT Id, Name FROM Item WHERE Id IN (?, 3)", 1, {row(1, "a"), row(3, "c")}},
        {"SELECT Id, Name FROM Item WHERE Id >= ? ORDER BY Id", 2, {row(2, "b"), row(3, "c")}},
        {"SELECT count(*), 'n' FROM Item WHERE Id >= ?", 2, {row(2, "n")}},
        {"SELECT ?, 'x' UNION ALL SELECT 7, 'y'", 6, {row(6, "x"), row(7, "y")}},
        {"SELECT Id, Name FROM Item WHERE Id = ? LIMIT 1", 3, {row(3, "c")}},
    };
    for (const Case& c : cases) {
        std::vector<db::ResultRow> rows;
        db::registerProcedure("GetThings", [&](db::ProcedureCall& call) {
            // Cleared on each call, so each of the three runs is compared on its own rows alone.
            rows.clear();
            db::ProcedureResult result;
            result.rc = call.query(c.sql, {c.parameter}, rows);
            return result;
        });
        for (int run = 0; run < 3; ++run) {
            GetThings call;
            call.setValues(0, 0, "");
            // The rows go into the captured vector, not the result, so every run answers kNoData.
            EXPECT_EQ(getOneRow(call, false, -1, 0), db::kNoData) << c.sql;
            EXPECT_EQ(rows, c.rows) << c.sql << ", run " << run;
        }
    }
}

// Calls of one thread reuse the room of earlier calls' rows: each row holds exactly its own values.
TEST_F(Procedures, RowsOfEveryShapeFollowOneAnotherOnAThread) {
    // Forty 't's; the first case's SQL joins 39 of them with one more.
    const std::string longText(40, 't');
    const struct {
        const char* sql;
        db::ResultRow row;
    } cases[] = {
        {"SELECT 'ttttttttttttttttttttttttttttttttttttttt' || 't', 1.5, NULL", {longText, 1.5, std::monostate{}}},
        {"SELECT 7", {std::int64_t{7}}},
        {"SELECT NULL, 'x', 2, 'y'", {std::monostate{}, std::string("x"), std::int64_t{2}, std::string("y")}},
        {"SELECT 'z', 3", {std::string("z"), std::int64_t{3}}},
        {"SELECT 1 WHERE 0", {}},
    };
    for (const auto& c : cases) {
        std::vector<db::ResultRow> seen;
        db::registerProcedure("GetThings", [&](db::ProcedureCall& call) {
            db::ProcedureResult result;
            result.rc = call.query(c.sql, {}, result.rows);
            seen = result.rows;
            return result;
        });
        GetThings call;
        call.setValues(0, 0, "");
        getOneRow(call, false, -1, 0);
        // An empty row in the table means the query gives no row at all, as in the WHERE 0 case.
        EXPECT_EQ(seen, c.row.empty() ? std::vector<db::ResultRow>{} : std::vector<db::ResultRow>{c.row}) << c.sql;
    }
}

// A statement that could give one row only under the schema it was first run with gives every
// row once the schema has changed under it.
TEST_F(Procedures, AQueryGivesEveryRowAfterTheSchemaChangedUnderItsCachedStatement) {
    for (const char* name : {"a", "b"}) ASSERT_EQ(insertItem(name), 0);
    std::vector<db::ResultRow> rows;
    db::registerProcedure("GetThings", [&rows](db::ProcedureCall& call) {
        rows.clear();
        db::ProcedureResult result;
        // The name to match is the third input passed to run().
        result.rc = call.query("SELECT Id FROM Item WHERE Name = ?", {call.input(2)}, rows);
        return result;
    });
    const auto run = [](const char* name) {
        GetThings call;
        call.setValues(0, 0, name);
        return getOneRow(call, false, -1, 0);
    };
    const auto exec = [](const char* sql) {
        db::registerProcedure("RunSql", [sql](db::ProcedureCall& call) {
            db::ProcedureResult result;
            result.rc = call.exec(sql);
            return result;
        });
        GetThings call(nullptr, "RunSql");
        return getOneRow(call, false, -1, 0);
    };
    // While the unique index exists, Name = ? can match at most one row.
    ASSERT_EQ(exec("CREATE UNIQUE INDEX ItemNameOnce ON Item (Name)"), db::kNoData);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("a"), db::kNoData);
        EXPECT_EQ(rows, (std::vector<db::ResultRow>{{std::int64_t{1}}}));
    }
    ASSERT_EQ(exec("DROP INDEX ItemNameOnce"), db::kNoData);
    // After the index is dropped, this second "a" takes Id 3, so the cached query must now give
    // Ids 1 and 3. Each phase runs twice so the second run reuses the cached statement.
    ASSERT_EQ(insertItem("a"), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("a"), db::kNoData);
        EXPECT_EQ(rows, (std::vector<db::ResultRow>{{std::int64_t{1}}, {std::int64_t{3}}}));
    }
}

TEST_F(Procedures, AnSqlBodyRunsOnTheCallersConnection) {
    db::registerProcedureSql("GetThings", "SELECT Id, Name FROM Item WHERE Id >= ?1 AND Name <> ?3 ORDER BY Id");
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name, &tran), 0);
    GetThings call(&tran);
    // ?1 = 2 and ?3 = "c" leave only "b", which exists only inside tran until it commits.
    call.setValues(2, 0, "c");
    ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << "sees the caller's uncommitted rows";
    EXPECT_STREQ(call.row.Name, "b");
}

TEST_F(Procedures, WritesOfAProcedureCalledWithoutTransactionSurviveTheRollback) {
    db::registerProcedure("GetThings", [](db::ProcedureCall& call) {
        db::ProcedureResult result;
        result.rc = call.exec("INSERT INTO Item (Name) VALUES (?)", {call.input(2)});
        return result;
    });
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // This call has no transaction, so its insert is not part of tran and survives the rollback.
    GetThings call;  // no transaction
    call.setValues(0, 0, "notified");
    EXPECT_EQ(getOneRow(call, false, -1, 0), db::kNoData);
    tran.rollbackTran();
    EXPECT_EQ(countItems("Name = 'notified'"), 1);
}

TEST_F(Procedures, AStandInsInsertKeepsTheIdItsCallerWasToldAfterTheOuterRollback) {
    const auto cpp = [](db::ProcedureCall& call) {
        db::ProcedureResult result;
        result.rc = call.exec("INSERT INTO Item (Name) VALUES (?)", {call.input(2)});
        if (result.rc == 0) result.rc = call.query("SELECT ?, ?", {call.lastInsertId(), call.input(2)}, result.rows);
        return result;
    };
    // ?3 is the third input, the name; the second statement hands back the new id and the name as
    // the result row.
    const char* sql = "INSERT INTO Item (Name) VALUES (?3); SELECT SCOPE_IDENTITY(), ?3";
    // Four rounds: a C++ or SQL body, called without a transaction or inside an inner one nested
    // in outer.
    for (const bool sqlBody : {false, true}) {
        for (const bool nested : {false, true}) {
            if (sqlBody) db::registerProcedureSql("GetThings", sql);
            else db::registerProcedure("GetThings", cpp);
            // For example, "sql-nested" or "cpp-none", so each round's row can be found by its own
            // name.
            const std::string name = std::string(sqlBody ? "sql" : "cpp") + (nested ? "-nested" : "-none");
            DBtran outer(false);
            ASSERT_EQ(outer.startTran(), 0);
            ASSERT_EQ(insertItem("outer", &outer), 0);  // its id is free again after the rollback
            int told = 0;
            {
                DBtran inner(false);
                if (nested) {
                    ASSERT_EQ(inner.startTran(), 0);
                }
                GetThings call(nested ? &inner : nullptr);
                call.setValues(0, 0, name.c_str());
                ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << name;
                told = call.row.Id;
                if (nested) {
                    ASSERT_EQ(inner.commitTran(false), 0);
                }
            }
            // Written after the call; the rollback must remove it and "outer" but keep the
            // procedure's row at the id it reported.
            ASSERT_EQ(insertItem("after", &outer), 0);
            outer.rollbackTran();
            ItemTable read;
            read.setWhere("Id = %d", told);
            ASSERT_EQ(getOneRow(read, false, -1, 0), 0) << name << ": no row with the id the caller holds";
            EXPECT_STREQ(read.row.Name, name.c_str());
            EXPECT_EQ(countItems(("Name = '" + name + "'").c_str()), 1) << name;
            EXPECT_EQ(countItems("Name IN ('outer', 'after')"), 0) << name;
        }
    }
}

TEST_F(Procedures, RegisteredFunctionsAndTheClockAnswerInSql) {
    db::registerFunctionSql("TwoTimes", 1, "SELECT ?1 * 2");
    FakeTimeSource clock(1'700'000'000);  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(insertItem("a"), 0);
    ASSERT_EQ(insertItem("b"), 0);
    // TwoTimes(1) gives 2, which matches only the second inserted row.
    EXPECT_EQ(countItems("Id = dbo.TwoTimes(1)"), 1);
    // The fake clock fixes GetUTCDate(), so both rows match this time stamp text.
    EXPECT_EQ(countItems("GetUTCDate() = '2023-11-14 22:13:20.000'"), 2);
    // Another body under the name replaces the function (in the server's database too).
    db::registerFunctionSql("TwoTimes", 1, "SELECT ?1 * 2 + 1");
    // The new body gives 0 * 2 + 1 = 1, which matches only the first row.
    EXPECT_EQ(countItems("Id = dbo.TwoTimes(0)"), 1);
}

// A function with a C++ body runs in the process, which only the embedded database calls.
TEST_F(Procedures, AFunctionWithACppBodyAnswersInSqlOnTheEmbeddedDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server cannot call into the process";
    // ThreeTimes(1) gives 3, which matches only the third of the three inserted rows.
    db::registerFunction("ThreeTimes", 1, [](const std::vector<db::SqlValue>& args) -> db::SqlValue {
        return db::asInt(args.at(0)) * 3;
    });
    ASSERT_EQ(insertItem("a"), 0);
    ASSERT_EQ(insertItem("b"), 0);
    ASSERT_EQ(insertItem("c"), 0);
    EXPECT_EQ(countItems("Id = dbo.ThreeTimes(1)"), 1);
}

}  // namespace
}  // namespace mmdb::test
