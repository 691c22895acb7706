// Barcode patterns and their conditions: the name limits of add and change, deleting a pattern
// with its conditions, and the lists by spare pool.
#include <cstring>
#include <string>

#include "Db/Tbl/MMSpareGroupToPatterns.h"
#include "MediaManager/DBInterface/MMBarCodePatternConditionsDB.h"
#include "MediaManager/DBInterface/MMBarCodePatternsDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Each test builds its rows through the pattern, add, condition and link helpers, then checks them
// with the fixture's countOf.
class BarCodePatterns : public LibraryTest {
protected:
    // Builds a pattern record with the given name and flag; PatternId is left at the record's
    // default, so tests that change a pattern set it themselves.
    MMBarCodePatterns_t pattern(const std::string& name, int flag = 0) {
        MMBarCodePatterns_t p;
        std::snprintf(p.Name, sizeof p.Name, "%s", name.c_str());
        // The description holds both a single quote and a percent sign; as the argument to "%s"
        // its percent is copied literally, and the reads below show both survive storage.
        std::snprintf(p.Descript, sizeof p.Descript, "%s", "it's 100%");
        p.Flag = flag;
        return p;
    }
    int add(const std::string& name) {
        int id = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT only works in functions returning
        // void; on failure the test goes on with id still 0.
        EXPECT_EQ(patterns.addBarCodePatterns(pattern(name), id, nullptr), 0) << patterns.getErrorCode();
        return id;
    }
    void condition(int patternId, const char* text) {
        MMBarCodePatternConditions_t c;
        c.PatternId = patternId;
        std::snprintf(c.Pattern, sizeof c.Pattern, "%s", text);
        // ASSERT is allowed here because the helper returns void.
        ASSERT_EQ(conditions.addBarCodePatternConditions(c, nullptr), 0);
    }
    void link(int spareGroupId, int patternId) {
        MMSpareGroupToPatterns_t l;
        l.SpareGroupId = spareGroupId;
        l.PatternId = patternId;
        put<MMSpareGroupToPatterns>(l);
    }
    MMBarCodePatternsDB patterns{logger};
    MMBarCodePatternConditionsDB conditions{logger};
};

TEST_F(BarCodePatterns, A128CharacterNamePassesTheAddAndFailsTheChange) {
    const std::string longest(128, 'p');
    auto withId = pattern(longest, 3);
    // A PatternId of 999 shows that add assigns its own number instead of taking the record's.
    withId.PatternId = 999;
    int id = 0;
    ASSERT_EQ(patterns.addBarCodePatterns(withId, id, nullptr), 0);
    EXPECT_GT(id, 0);
    EXPECT_NE(id, 999) << "the argument's number is ignored";
    MMBarCodePatterns_t added;
    ASSERT_EQ(patterns.getPatternInfo(id, added, nullptr), 0);
    EXPECT_EQ(added.Name, longest);
    EXPECT_STREQ(added.Descript, "it's 100%");
    EXPECT_EQ(added.Flag, 3);

    // The same 128 characters that add accepted are refused by change, while 127 pass: change
    // keeps a limit one character shorter than add.
    auto change = pattern(longest, 5);
    change.PatternId = id;
    EXPECT_EQ(patterns.changePattern(change, nullptr), -1);
    EXPECT_EQ(patterns.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    change = pattern(std::string(127, 'q') , 5);
    change.PatternId = id;
    ASSERT_EQ(patterns.changePattern(change, nullptr), 0);
    MMBarCodePatterns_t stored;
    ASSERT_EQ(patterns.getPatternInfo(id, stored, nullptr), 0);
    EXPECT_EQ(stored.Flag, 5);
    // The change rewrote Flag from 3 to 5 but left the description as first stored.
    EXPECT_STREQ(stored.Descript, "it's 100%");

    // Both operations must refuse an empty name with the same status; the op text picks which call
    // runs.
    for (auto* op : {"add", "change"}) {
        auto empty = pattern("");
        empty.PatternId = id;
        int unused = 0;
        const int answer = std::strcmp(op, "add") == 0 ? patterns.addBarCodePatterns(empty, unused, nullptr)
                                                       : patterns.changePattern(empty, nullptr);
        EXPECT_EQ(answer, -1) << op;
        EXPECT_EQ(patterns.getErrorCode(), MM_STATUS_EMPTY_STRING) << op;
    }
    // change still holds the 127-character name; an id with no pattern returns 0 and adds no row,
    // so the count stays 1.
    change.PatternId = id + 100;
    EXPECT_EQ(patterns.changePattern(change, nullptr), 0) << "no pattern of that number";
    EXPECT_EQ(countOf<MMBarCodePatterns>(), 1);
}

TEST_F(BarCodePatterns, DeletingAPatternTakesItsConditionsAndLeavesItsSparePoolLinks) {
    const int a = add("A");
    const int b = add("B");
    condition(a, "A*");
    condition(a, "AA*");
    condition(b, "B*");
    link(7, a);
    // Pattern A has two conditions and one link to pool 7; after the delete only B's condition, B
    // itself and A's link remain, one row each.
    ASSERT_EQ(patterns.deleteByPatternId(a, nullptr), 0);
    EXPECT_EQ(countOf<MMBarCodePatternConditions>(), 1);
    EXPECT_EQ(countOf<MMBarCodePatterns>(), 1);
    EXPECT_EQ(countOf<MMSpareGroupToPatterns>(), 1);
    EXPECT_EQ(patterns.deleteByPatternId(a, nullptr), 0) << "a number no pattern has";

    // Only deletes on the condition table fail, so deleting B stops at its conditions; the pattern
    // call reports the conditions' status and the injected database error 1105, and B stays.
    db::injectFailure("MMBarCodePatternConditions", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(patterns.deleteByPatternId(b, nullptr), -1);
    EXPECT_EQ(patterns.getErrorCode(), MM_STATUS_DELETE_FAILED) << "the conditions' status is taken over";
    EXPECT_EQ(patterns.getDBError(), 1105);
    db::clearInjectedFailures();
    EXPECT_EQ(countOf<MMBarCodePatterns>(), 1);
}

TEST_F(BarCodePatterns, ListsBySparePool) {
    const int a = add("A");
    const int b = add("B");
    add("C");
    condition(a, "A*");
    condition(b, "B*");
    // Pool 7 links A and B, pool 8 only B, and pool 9 nothing; C has no link and must not appear.
    link(7, a);
    link(7, b);
    link(8, b);
    MMBarCodePatterns_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(patterns.getPatterns(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    // The list comes back in the order A, then B.
    EXPECT_EQ(list[0].PatternId, a);
    EXPECT_EQ(list[1].PatternId, b);
    patterns.DeleteList(list, __FILE__, __LINE__);
    // An empty result sets count to 0 and the list pointer to null, so no DeleteList is needed.
    ASSERT_EQ(patterns.getPatterns(9, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    MMBarCodePatternConditions_t* found = nullptr;
    // Conditions are listed through the pool's patterns: pool 8 reaches B and so only its
    // condition "B*".
    ASSERT_EQ(conditions.getPatterns(8, found, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(found[0].Pattern, "B*");
    conditions.DeleteList(found, __FILE__, __LINE__);
    ASSERT_EQ(conditions.getPatterns(9, found, count, nullptr), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(BarCodePatterns, AChangeInACallersTransactionIsUndoneWithIt) {
    const int a = add("A");
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    auto change = pattern("Z");
    change.PatternId = a;
    // Given the caller's transaction, changePattern does not commit on its own, so the rollback
    // restores the name "A".
    ASSERT_EQ(patterns.changePattern(change, &tran), 0);
    tran.rollbackTran();
    MMBarCodePatterns_t stored;
    ASSERT_EQ(patterns.getPatternInfo(a, stored, nullptr), 0);
    EXPECT_STREQ(stored.Name, "A");
}

}  // namespace
}  // namespace mmdb::test
