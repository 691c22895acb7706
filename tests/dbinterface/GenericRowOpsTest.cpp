// The generic row operations on the first real table, through the deduplication-store class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Creates the IdxSIDBStore table from its descriptor before each test and drives it through an
// IDXSIDBStoreDB bound to the fixture's own logger.
class GenericRowOps : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        ASSERT_EQ(db::createTable(IdxSIDBStore_t2::tableDesc()), 0);
    }

    // Returns the id the add writes back into the row; a failed add is recorded without stopping
    // the test.
    int addStore(const char* name) {
        IdxSIDBStore_t row;
        std::strcpy(row.SIDBStoreName, name);
        EXPECT_EQ(stores.addIdxSIDBStoreRow(row, nullptr), 0);
        return row.SIDBStoreId;
    }

    MMDebug logger;
    IDXSIDBStoreDB stores{logger};
};

// The add writes the new id into the row. On read-back, the name with quotes and a percent sign
// survives. TarrovinId and SealedTime are not kept as given: the test expects 2 and 0. CreatedTime
// comes from the fake clock.
TEST_F(GenericRowOps, AddGivesTheNewNumberAndTheDefaultsAndGetInfoReadsItBack) {
    FakeTimeSource clock(1'765'000'000);
    IdxSIDBStore_t row;
    std::strcpy(row.SIDBStoreName, "store 'one' 100%");
    row.TarrovinId = 9;
    row.SealedTime = 7;
    ASSERT_EQ(stores.addIdxSIDBStoreRow(row, nullptr), 0);
    EXPECT_EQ(row.SIDBStoreId, 1);
    EXPECT_EQ(addStore("two"), 2);

    IdxSIDBStore_t read;
    ASSERT_EQ(stores.getInfo(1, read, nullptr), 0);
    EXPECT_STREQ(read.SIDBStoreName, "store 'one' 100%");
    EXPECT_EQ(read.TarrovinId, 2);
    EXPECT_EQ(read.CreatedTime, 1'765'000'000);
    EXPECT_EQ(read.SealedTime, 0);
}

// A lookup of an absent id leaves the caller's record unchanged, shown by Status keeping 42.
TEST_F(GenericRowOps, AMissingRowAnswers261WithReturnCode100AndLeavesTheRecord) {
    IdxSIDBStore_t row;
    row.Status = 42;
    EXPECT_EQ(stores.getInfo(5, row, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), 261);
    EXPECT_EQ(stores.getDBError(), 100);
    EXPECT_EQ(row.Status, 42);
}

TEST_F(GenericRowOps, ListsOfNoneAndOfSome) {
    // The pointer starts at a non-null address that is never freed, to show that an empty result
    // sets it to null rather than leaving it alone.
    IdxSIDBStore_t* list = reinterpret_cast<IdxSIDBStore_t*>(&logger);  // must be overwritten
    int count = -1;
    ASSERT_EQ(stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    stores.DeleteList(list, __FILE__, __LINE__);  // nothing to free

    for (const char* name : {"c", "a", "b"}) addStore(name);
    char order[] = "SIDBStoreName";
    // The order text names the sort column, so names added as c, a, b come back as a, b, c.
    ASSERT_EQ(stores.GetListForQuery(nullptr, order, list, count, nullptr, __FILE__, __LINE__), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[0].SIDBStoreName, "a");
    EXPECT_STREQ(list[2].SIDBStoreName, "c");
    stores.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
}

// The first two fetches pass and the third fails. The partly filled list is released, the out
// arguments return to null and zero, and the injected code is kept as the database error.
TEST_F(GenericRowOps, AFetchFailureFreesTheListAndReports259) {
    for (const char* name : {"a", "b", "c", "d", "e"}) addStore(name);
    db::injectFailure("IdxSIDBStore", 1105, {.operations = db::Op::Fetch, .passFirst = 2});
    IdxSIDBStore_t* list = nullptr;
    int count = 0;
    EXPECT_EQ(stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stores.getErrorCode(), 259);
    EXPECT_EQ(stores.getDBError(), 1105);
}

// After two good fetches, three no-data answers end the list at the rows already read, and the
// call still succeeds.
TEST_F(GenericRowOps, RowsThatVanishAfterTheCountAreNotReportedTwice) {
    for (const char* name : {"a", "b", "c", "d", "e"}) addStore(name);
    db::injectFailure("IdxSIDBStore", db::kNoData, {.operations = db::Op::Fetch, .passFirst = 2, .failCount = 3});
    IdxSIDBStore_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(list[1].SIDBStoreName, "b");
    stores.DeleteList(list, __FILE__, __LINE__);
}

// An update or delete matching no row still returns 0; the second half shows the same calls change
// and then remove a row that does exist.
TEST_F(GenericRowOps, UpdatesAndDeletesOfNoRowAreNoFailure) {
    char where[] = "SIDBStoreId = 99";
    char set[] = "Status = 1";
    EXPECT_EQ(stores.executeUpdateQuery(where, set, nullptr), 0);
    EXPECT_EQ(stores.getDBError(), 100);
    EXPECT_EQ(stores.deleteRowForQuery(where, nullptr), 0);
    EXPECT_EQ(stores.getErrorCode(), 287) << "the generic delete still reports its status";

    const int id = addStore("x");
    char mine[64];
    std::snprintf(mine, sizeof mine, "SIDBStoreId = %d", id);
    ASSERT_EQ(stores.executeUpdateQuery(mine, set, nullptr), 0);
    IdxSIDBStore_t row;
    ASSERT_EQ(stores.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(row.Status, 1);
    ASSERT_EQ(stores.deleteRowForQuery(mine, nullptr), 0);
    EXPECT_EQ(stores.getInfo(id, row, nullptr), -1);
}

TEST_F(GenericRowOps, AFailingUpdateOrDeleteReportsItsStatus) {
    db::injectFailure("IdxSIDBStore", 1105, {.operations = db::Op::Update});
    char where[] = "SIDBStoreId = 1";
    char set[] = "Status = 1";
    EXPECT_EQ(stores.executeUpdateQuery(where, set, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), 289);
    db::injectFailure("IdxSIDBStore", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(stores.deleteRowForQuery(where, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), 287);
}

// The first failed lookup leaves some error text, which the duplicate-key insert must not replace;
// any other insert failure gives a different status.
TEST_F(GenericRowOps, ADuplicateKeyAnswers264AndKeepsThePreviousText) {
    IdxSIDBStore_t row;
    EXPECT_EQ(stores.getInfo(77, row, nullptr), -1);
    const std::string previous = stores.getLastErrorText();
    db::injectFailure("IdxSIDBStore", db::kDuplicateKey, {.operations = db::Op::Insert});
    EXPECT_EQ(stores.addIdxSIDBStoreRow(row, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), 264);
    EXPECT_EQ(stores.getLastErrorText(), previous);

    db::injectFailure("IdxSIDBStore", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(stores.addIdxSIDBStoreRow(row, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), 288);
}

// With the setting off, nothing is logged. With it on, the allocation and the free each write one
// line. Overrides are cleared before the assertions, so a failing check cannot leave the setting
// on.
TEST_F(GenericRowOps, TheAllocationLogFollowsItsSetting) {
    addStore("a");
    IdxSIDBStore_t* list = nullptr;
    int count = 0;
    {
        CaptureLog log;
        ASSERT_EQ(stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, "caller.cpp", 7), 0);
        stores.DeleteList(list, "caller.cpp", 8);
        EXPECT_TRUE(log.lines().empty());
    }
    config::setOverride("MediaManager", "LogMemoryForDBInterface", "1");
    CaptureLog log;
    ASSERT_EQ(stores.GetListForQuery(nullptr, nullptr, list, count, nullptr, "caller.cpp", 7), 0);
    stores.DeleteList(list, "caller.cpp", 8);
    config::clearOverrides();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].function, "[allocateDBList]");
    EXPECT_NE(log.lines()[0].text.find("Allocated: 0x"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find(":caller.cpp:7"), std::string::npos);
    EXPECT_EQ(log.lines()[1].function, "[BaseDeleteList]");
    EXPECT_NE(log.lines()[1].text.find("Freed: 0x"), std::string::npos);
    EXPECT_EQ(log.lines()[1].text.find("caller.cpp"), std::string::npos) << "DeleteList names its own unit";
}

}  // namespace
}  // namespace mmdb::test
