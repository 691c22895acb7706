// Entity actions: reads with (0, 0) for a missing row, insert and update that never fall back on
// each other, writes that never join a caller's transaction, and the procedure's two failures.
#include <string>

#include "MediaManager/DBInterface/MMEntityActionDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/bookkeeping/BookkeepingFixture.h"

namespace mmdb::test {
namespace {

// Each test starts with an empty MMEntityAction table.
class EntityActions : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMEntityAction_t2::tableDesc()});
    }

    MMEntityActionDB actions{logger};
};

// A missing row is not a failure: the call answers 0 and sets both outputs to 0, overwriting 5 and
// 6.
TEST_F(EntityActions, MissingRowReadsAsZeroes) {
    int zone = 5, unc = 6;
    EXPECT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), 0);
    EXPECT_EQ(zone, 0);
    EXPECT_EQ(unc, 0);
}

// The setter takes the zone, 1000 and 2000; the reader returns the zone and the last of these,
// 2000, as unc.
TEST_F(EntityActions, ReadAnswersTheZoneAndTheSecondTimeValue) {
    ASSERT_EQ(actions.setEntityActionValues(1, 2, 3, 40, 1000, 2000), 0);
    int zone = 0, unc = 0;
    ASSERT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), 0);
    EXPECT_EQ(zone, 40);
    EXPECT_EQ(unc, 2000);
}

// A failure opening the table answers -1 with MM_STATUS_ROW_NOT_FOUND, and the outputs are still
// zeroed.
TEST_F(EntityActions, ReadFailureAnswersMinusOneWithZeroes) {
    ASSERT_EQ(actions.setEntityActionValues(1, 2, 3, 40, 1000, 2000), 0);
    db::injectFailure("MMEntityAction", 1105, {.operations = db::Op::Open});
    int zone = 5, unc = 6;
    EXPECT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), -1);
    EXPECT_EQ(actions.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(zone, 0);
    EXPECT_EQ(unc, 0);
}

// An update of a missing row answers 0 and creates nothing, so the lookup gets database code 100.
// A second insert of the same row fails with MM_STATUS_DUPLICATE_ROW and keeps the first values.
// Only the later update changes all three stored values.
TEST_F(EntityActions, InsertAndUpdateNeverFallBackOnEachOther) {
    EXPECT_EQ(actions.updateEntityActionValues(1, 2, 3, 40, 1000, 2000), 0);
    int zone = 0, unc = 0;
    MMEntityAction_t row;
    int rc = 0;
    char where[] = "EntityId = 1";
    EXPECT_EQ(actions.getRowForQuery(where, row, rc, nullptr), -1) << "the update created no row";
    EXPECT_EQ(rc, 100);

    ASSERT_EQ(actions.setEntityActionValues(1, 2, 3, 40, 1000, 2000), 0);
    EXPECT_EQ(actions.setEntityActionValues(1, 2, 3, 41, 1001, 2001), -1);
    EXPECT_EQ(actions.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    ASSERT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), 0);
    EXPECT_EQ(zone, 40);
    EXPECT_EQ(unc, 2000);

    ASSERT_EQ(actions.updateEntityActionValues(1, 2, 3, 42, 1002, 2002), 0);
    ASSERT_EQ(actions.getRowForQuery(where, row, rc, nullptr), 0);
    EXPECT_EQ(row.EnableTimeZone, 42);
    EXPECT_EQ(row.EnableTime, 1002);
    EXPECT_EQ(row.UNCEnableTime, 2002);
}

// Neither setEntityActionValues nor updateEntityActionValues takes a transaction, so their writes
// stand after the caller's transaction is rolled back.
TEST_F(EntityActions, TableWritesTakeEffectOutsideTheCallersTransaction) {
    DBtran caller(false);
    ASSERT_EQ(caller.startTran(), 0);
    ASSERT_EQ(actions.setEntityActionValues(1, 2, 3, 40, 1000, 2000), 0);
    ASSERT_EQ(actions.updateEntityActionValues(1, 2, 3, 43, 1003, 2003), 0);
    ASSERT_EQ(caller.rollbackTran(), 0);
    int zone = 0, unc = 0;
    ASSERT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), 0);
    EXPECT_EQ(zone, 43);
    EXPECT_EQ(unc, 2003);
}

// Old and new values come back as text; with no row before the first call, both old values are
// empty. The second call runs in the caller's transaction, which is committed before the zone is
// read back as 41.
TEST_F(EntityActions, SetOrUpdateEnableTimeAnswersOldAndNewValues) {
    std::string oldTime = "?", oldZone = "?", newTime, newZone;
    ASSERT_EQ(actions.setOrUpdateEnableTime(1, 2, 3, 40, 1000, oldTime, oldZone, newTime, newZone), 0);
    EXPECT_EQ(oldTime, "");
    EXPECT_EQ(oldZone, "");
    EXPECT_EQ(newTime, "1000");
    EXPECT_EQ(newZone, "40");

    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(actions.setOrUpdateEnableTime(1, 2, 3, 41, 1500, oldTime, oldZone, newTime, newZone, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_EQ(oldTime, "1000");
    EXPECT_EQ(oldZone, "40");
    EXPECT_EQ(newTime, "1500");
    int zone = 0, unc = 0;
    ASSERT_EQ(actions.getEntityActionValues(1, 2, 3, zone, unc), 0);
    EXPECT_EQ(zone, 41);
}

// Two failing cases: the procedure call itself failing, and a procedure answering with an
// unexpected row. Both make the method answer -1, and after both the four output strings and the
// error code are as before.
TEST_F(EntityActions, ProcedureFailuresLeaveOutputsAndErrorStateUnchanged) {
    std::string oldTime = "a", oldZone = "b", newTime = "c", newZone = "d";
    {
        CaptureLog log;
        db::injectFailure("MMSetEntityAction", 1105, {.operations = db::Op::Call});
        EXPECT_EQ(actions.setOrUpdateEnableTime(1, 2, 3, 40, 1000, oldTime, oldZone, newTime, newZone), -1);
        EXPECT_TRUE(log.errors().empty()) << "a failed call writes no line";
    }
    {
        CaptureLog log;
        // The registered body answers the call with one row of six columns, the fifth being the
        // integer 7 and the sixth a message.
        db::registerProcedure("MMSetEntityAction", [](db::ProcedureCall&) {
            db::ProcedureResult result;
            result.rows = {{std::string("1"), std::string("2"), std::string("3"), std::string("4"), std::int64_t{7},
                            std::string("no such time zone")}};
            return result;
        });
        EXPECT_EQ(actions.setOrUpdateEnableTime(1, 2, 3, 40, 1000, oldTime, oldZone, newTime, newZone), -1);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0].function, "setOrUpdateEnableTime");
        EXPECT_EQ(log.errors()[0].text, "Failed to set or update to table");
    }
    EXPECT_EQ(oldTime, "a");
    EXPECT_EQ(oldZone, "b");
    EXPECT_EQ(newTime, "c");
    EXPECT_EQ(newZone, "d");
    EXPECT_EQ(actions.getErrorCode(), 0);
}

}  // namespace
}  // namespace mmdb::test
