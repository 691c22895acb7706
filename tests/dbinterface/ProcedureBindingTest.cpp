// Declared procedure and cursor bindings reach their stand-ins with the same inputs on both
// layer modes.
#include <gtest/gtest.h>

#include <climits>

#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/RowModel/ZKDB_string.h"
#include "Platform/DB/InputValues.h"
#include "Platform/DB/StandIns.h"
#include "tests/rowmodel/TestDeclarations.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Fixture that replaces the procedure TestProc with a handler recording each call's inputs and
// answering one row, 7 and "seven"; the tests then compare what reached the handler instead of
// reading a database.
class ProcedureBinding : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        // The handler captures this, so every invocation appends to the calls member and a test
        // counts invocations with calls.size().
        db::registerProcedure("TestProc", [this](db::ProcedureCall& call) {
            calls.push_back(call.inputs());
            db::ProcedureResult result;
            result.rows = {{std::int64_t{7}, std::string("seven")}};
            return result;
        });
    }
    void TearDown() override {
        // Sets the layer switch back to 1 before the base tear-down, so a test that leaves it at 0
        // (the layer loop below ends on 0) does not carry that mode into the next test.
        DBtable::b_newDBBase = 1;
        TestDatabase::TearDown();
    }
    // One entry per TestProc invocation, holding that call's inputs in bound order; tests clear it
    // before each run they check.
    std::vector<std::vector<db::SqlValue>> calls;
};

TEST_F(ProcedureBinding, EachArgumentIsBoundOnceInOrderOnBothLayers) {
    // The order here is the declared argument order; 1LL << 33 (8589934592) checks that a 64-bit
    // argument is not cut to 32 bits, and the path keeps its backslash and quote as plain
    // characters.
    const std::vector<db::SqlValue> expected{std::int64_t{3}, std::int64_t{1LL << 33}, std::string("n\xC3\xA4me"),
                                             std::string("C:\\it's")};
    // Runs the same checks on layer 1 and then layer 0, so both modes must hand the handler the
    // identical input list.
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        calls.clear();
        TestProc call(nullptr);
        EXPECT_EQ(call.getSchema() != nullptr, layer == 1) << "only the new layer has a schema object";
        call.setValues(1, 2LL, "old", "old");  // replaced by the next call, not added to
        call.setValues(3, 1LL << 33, "n\xC3\xA4me", "C:\\it's");
        // One fetch must reach the handler exactly once; the next assertion fails if the earlier
        // setValues call had also been bound.
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << "layer " << layer;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], expected) << "layer " << layer;
        // The handler's row fills the record by position: column 0 goes to o_Id and column 1 to
        // o_Name.
        EXPECT_EQ(call.getDataPtr()->o_Id, 7);
        EXPECT_STREQ(call.getDataPtr()->o_Name, "seven");
    }
}

TEST_F(ProcedureBinding, ArgumentsReachTheStandInAsTheirValueObjectsGiveThem) {
    struct Case {
        int store;
        long long job;
        const char* name;
        const char* path;
    };
    // The cases cover an empty text, null texts and the integer extremes; expected is built from
    // the value objects, so whatever a null or empty ZKDB_string turns into is what the binding
    // must pass on.
    const Case cases[] = {{0, 0, "", ""}, {INT_MIN, LLONG_MAX, nullptr, "x"}, {-1, LLONG_MIN, "n\xC3\xA4me", nullptr}};
    for (const Case& c : cases) {
        // Names the case in failure messages, for example "-1/-9223372036854775808" for the last
        // one.
        const std::string label = std::to_string(c.store) + "/" + std::to_string(c.job);
        ZKDBInt store(c.store);
        ZKDBInt64 job(c.job);
        ZKDB_string name(c.name), path(c.path);
        std::vector<db::SqlValue> expected{db::inputValue(store), db::inputValue(job), db::inputValue(name),
                                           db::inputValue(path)};
        calls.clear();
        TestProc call(nullptr);
        call.setValues(c.store, c.job, c.name, c.path);
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << label;
        // A second fetch on the same object must send the same inputs again, so calls[1] has to
        // equal calls[0].
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << label << ": the inputs stay for another call";
        // A value object bound afterwards follows the arguments.
        call.BindInput(new ZKDB_string("more"));
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0) << label;
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0], expected) << label;
        EXPECT_EQ(calls[1], expected) << label;
        // The third call carries five inputs, with the late-bound "more" after the four declared
        // arguments.
        expected.emplace_back(std::string("more"));
        EXPECT_EQ(calls[2], expected) << label;
    }
}

TEST_F(ProcedureBinding, TheCursorFormatsItsQueryWithItsArguments) {
    std::string query;
    db::registerProcedure("TestCur", [&](db::ProcedureCall& call) {
        // For this cursor the first input is the finished query text, so the handler keeps it for
        // the check below.
        query = db::asText(call.input(0));
        db::ProcedureResult result;
        result.rows = {{std::int64_t{1}}};
        return result;
    });
    TestCur cursor(nullptr);
    cursor.setValues("o'k");
    ASSERT_EQ(getOneRow(cursor, false, -1, 0), 0);
    // The single quote in "o'k" appears doubled inside the quoted literal, so the argument cannot
    // end the string early.
    EXPECT_EQ(query, "SELECT 1 AS isValid WHERE 'o''k' <> ''");
    EXPECT_EQ(cursor.getDataPtr()->isValid, 1);
}

}  // namespace
}  // namespace mmdb::test
