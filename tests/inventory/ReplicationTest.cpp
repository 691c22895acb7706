// Replication pairs of a mount path, recovery-point store properties and off-site tracking
// actions through MMMiscDB.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Db/Tbl/BlrPair.h"
#include "Db/Tbl/KQAction.h"
#include "Db/Tbl/MMRPStoreConfig.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// ---- Replication pairs ---------------------------------------------------------------------------------

class ReplicationPairs : public InventoryFixture {
protected:
    // Adds a store that currently points at the given mount path and returns its drawn RPStoreId.
    int addStore(int mountPathId) {
        MMRPStoreConfig_t store;
        store.currMountPathId = mountPathId;
        insert<MMRPStoreConfig>(store);
        return store.RPStoreId;
    }
};

TEST_F(ReplicationPairs, PairsOfTheStoreOnTheMountPathByAscendingId) {
    const int store = addStore(30);
    const int other = addStore(31);
    addStore(32);  // a store without pairs
    const std::string name(256, 'n');
    const std::string message(1024, 'm');
    // Ids are inserted out of order as 9, 4, 7, so the ascending order checked below must come
    // from the read.
    for (int id : {9, 4, 7}) {
        sql("INSERT INTO BlrPair (id, rpStoreId, srcName, statusMessage, srcGuid) VALUES (" + std::to_string(id) +
            ", " + std::to_string(store) + ", '" + name + "', '" + message + "', '" + std::string(64, 'g') + "')");
    }
    // Pair 5 belongs to the store on path 31 and must not be listed for path 30.
    sql("INSERT INTO BlrPair (id, rpStoreId) VALUES (5, " + std::to_string(other) + ")");

    BlrPair_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(misc.getBLRPairsForMountPath(30, list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0].id, 4);
    EXPECT_EQ(list[1].id, 7);
    EXPECT_EQ(list[2].id, 9);
    EXPECT_EQ(std::string(list[2].srcName), name);
    EXPECT_EQ(std::string(list[2].statusMessage), message);
    EXPECT_EQ(std::strlen(list[2].srcGuid), 64u);
    // `DeleteList` frees the list and sets the caller's pointer to null; a second call on null
    // does nothing.
    misc.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
    misc.DeleteList(list, __FILE__, __LINE__);  // null: nothing

    for (int mountPath : {32, 99}) {  // a store without pairs; no store at all
        SCOPED_TRACE(mountPath);
        ASSERT_EQ(misc.getBLRPairsForMountPath(mountPath, list, count, nullptr), 0);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
    }

    // One row is fetched and then the next fetch fails. The partial list is dropped, with
    // `MM_STATUS_FETCH_FAILED`.
    db::injectFailure("BlrPair", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    EXPECT_EQ(misc.getBLRPairsForMountPath(30, list, count, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

TEST_F(ReplicationPairs, AMountPathNamedByTwoStoresFailsAsAFailedListRead) {
    const int first = addStore(30);
    const int second = addStore(30);
    sql("INSERT INTO BlrPair (id, rpStoreId) VALUES (1, " + std::to_string(first) + "), (2, " +
        std::to_string(second) + ")");
    BlrPair_t* list = nullptr;
    int count = 0;
    // Two stores on path 30 make the store lookup return more than one row. Since the count runs
    // first, the failure is reported as `MM_STATUS_GET_ROWS_FAILED`, with the DB error
    // `db::kSubqueryRows`.
    EXPECT_EQ(misc.getBLRPairsForMountPath(30, list, count, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);  // the count is the first statement to run it
    EXPECT_TRUE(misc.getErrorFlag());
    EXPECT_EQ(misc.getDBError(), db::kSubqueryRows);

    // Once the second store has moved on, the mount path answers the first store's pairs.
    sql("UPDATE MMRPStoreConfig SET currMountPathId = 31 WHERE RPStoreId = " + std::to_string(second));
    // Once the second store has moved to 31, path 30 resolves to the first store alone, and its
    // one pair is returned.
    ASSERT_EQ(misc.getBLRPairsForMountPath(30, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].rpStoreId, first);
    misc.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(ReplicationPairs, DeleteListNamesTheCallersFileAndLine) {
    sql("INSERT INTO BlrPair (id, rpStoreId) VALUES (1, " + std::to_string(addStore(30)) + ")");
    BlrPair_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(misc.getBLRPairsForMountPath(30, list, count, nullptr), 0);
    // With LogMemoryForDBInterface set to "1", `DeleteList` writes one line under [BaseDeleteList]
    // that carries the file and line it was given.
    config::setOverride("MediaManager", "LogMemoryForDBInterface", "1");
    CaptureLog log;
    misc.DeleteList(list, "caller.cpp", 812);
    config::clearOverride("MediaManager", "LogMemoryForDBInterface");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].function, "[BaseDeleteList]");
    EXPECT_NE(log.lines()[0].text.find(":caller.cpp:812"), std::string::npos) << log.lines()[0].text;
}

// ---- Recovery-point store properties ------------------------------------------------------------------

class StoreProperties : public InventoryFixture {
protected:
    // id, value, created, modified, propType, trId of the store's rows of the name.
    std::vector<db::ResultRow> rows(int store, const std::string& name) {
        // Bound parameters keep quotes and percent signs in the name from changing the query; rows
        // come in id order.
        return queryRows("SELECT id, propVal, created, modified, propType, trId FROM MMRPStoreProp "
                         "WHERE RPStoreId = ? AND propName = ? ORDER BY id",
                         {std::int64_t{store}, name});
    }
    // Stamps are taken from this clock, which starts at 1'700'000'000 seconds.
    FakeTimeSource clock{1'700'000'000};
};

TEST_F(StoreProperties, FirstSetInsertsLaterSetsUpdate) {
    std::string value = "v1";
    ASSERT_EQ(misc.setRPStoreProp(3, "retention", value, nullptr), 0);
    auto stored = rows(3, "retention");
    ASSERT_EQ(stored.size(), 1u);
    // `rowText` joins columns with commas, and cutting through the first comma drops the id. What
    // remains is value, created, modified, propType 0 and trId 0.
    EXPECT_EQ(rowText(stored[0]).substr(rowText(stored[0]).find(',') + 1), "v1,1700000000,1700000000,0,0");

    // After two 60-second steps, modified is 1700000120 while created stays 1700000000. The empty
    // value replaces v2 in the same single row.
    clock.advance(std::chrono::seconds(60));
    value = "v2";
    ASSERT_EQ(misc.setRPStoreProp(3, "retention", value, nullptr), 0);
    clock.advance(std::chrono::seconds(60));
    value = "";
    ASSERT_EQ(misc.setRPStoreProp(3, "retention", value, nullptr), 0);
    stored = rows(3, "retention");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(rowText(stored[0]).substr(rowText(stored[0]).find(',') + 1), ",1700000000,1700000120,0,0");

    std::string read = "untouched";
    ASSERT_EQ(misc.getRPStoreProp(3, "retention", read, nullptr), 0);
    EXPECT_EQ(read, "");
    // An empty first value, and the same name on another store, are properties of their own.
    ASSERT_EQ(misc.setRPStoreProp(4, "retention", value, nullptr), 0);
    value = "four";
    ASSERT_EQ(misc.setRPStoreProp(4, "retention", value, nullptr), 0);
    ASSERT_EQ(misc.getRPStoreProp(3, "retention", read, nullptr), 0);
    EXPECT_EQ(read, "");
    ASSERT_EQ(misc.getRPStoreProp(4, "retention", read, nullptr), 0);
    EXPECT_EQ(read, "four");
}

TEST_F(StoreProperties, QuotesAndPercentSignsAreData) {
    std::string other = "other";
    ASSERT_EQ(misc.setRPStoreProp(3, "plain", other, nullptr), 0);
    // The name and value are full of quotes, percent signs and SQL text. Both are stored and found
    // verbatim, and the second set updates the same row.
    const char* name = "it's 100%' OR '1'='1";
    std::string value = "a'b%s%d'; DROP TABLE MMRPStoreProp; --";
    ASSERT_EQ(misc.setRPStoreProp(3, name, value, nullptr), 0);
    value += " again";
    ASSERT_EQ(misc.setRPStoreProp(3, name, value, nullptr), 0);

    std::string read;
    ASSERT_EQ(misc.getRPStoreProp(3, name, read, nullptr), 0);
    EXPECT_EQ(read, value);
    ASSERT_EQ(misc.getRPStoreProp(3, "plain", read, nullptr), 0);
    EXPECT_EQ(read, "other");
    EXPECT_EQ(rows(3, name).size(), 1u);
}

TEST_F(StoreProperties, MissingOrNullValues) {
    // Presetting the error text shows that a missing property leaves it alone and writes a log
    // error instead.
    misc.setErrorText("earlier text");
    std::string read = "untouched";
    {
        CaptureLog log;
        EXPECT_EQ(misc.getRPStoreProp(3, "absent", read, nullptr), -1);
        // A missing property reports `MM_STATUS_FETCH_FAILED` rather than row-not-found, with DB
        // error 100, and `read` is left untouched.
        EXPECT_EQ(misc.getErrorCode(), MM_STATUS_FETCH_FAILED);
        EXPECT_EQ(misc.getDBError(), 100);
        EXPECT_STREQ(misc.getLastErrorText(), "earlier text");
        EXPECT_EQ(read, "untouched");
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].function, "MMMiscDB::getRPStoreProp");
        const std::string& text = errors[0].text;
        // The error line starts with ":MMMiscDB:", carries the name, store and error number, and
        // ends with a space.
        EXPECT_EQ(text.rfind(":MMMiscDB:", 0), 0u) << text;
        EXPECT_NE(text.find(": Failed to get Prop[absent] for rpStore[3] error[100] "), std::string::npos) << text;
        EXPECT_EQ(text.back(), ' ');
    }
    // A NULL propVal reads as an empty string and counts as success.
    sql("INSERT INTO MMRPStoreProp (RPStoreId, propName, propVal) VALUES (3, 'nullValue', NULL)");
    ASSERT_EQ(misc.getRPStoreProp(3, "nullValue", read, nullptr), 0);
    EXPECT_EQ(read, "");
}

TEST_F(StoreProperties, ANameLongerThanTheColumnRunsNothing) {
    // 1025 characters exceed the name column. The set is refused with `MM_STATUS_STRING_TOO_LONG`
    // before any statement runs.
    const std::string name(1025, 'n');
    std::string value = "v";
    db::watchStatements(true);
    EXPECT_EQ(misc.setRPStoreProp(3, name.c_str(), value, nullptr), -1);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_STRING_TOO_LONG);

    // A 1024-character name fits, and the second set finds it again and updates it, so only one
    // row is stored.
    const std::string longest(1024, 'n');  // fits, and is found again
    ASSERT_EQ(misc.setRPStoreProp(3, longest.c_str(), value, nullptr), 0);
    ASSERT_EQ(misc.setRPStoreProp(3, longest.c_str(), value, nullptr), 0);
    EXPECT_EQ(rows(3, longest).size(), 1u);
}

TEST_F(StoreProperties, FailuresOfTheReadAndTheWrite) {
    std::string value = "v";
    misc.setErrorText("earlier text");
    struct Case {
        db::Op operation;
        int status;
        const char* line;
    };
    // An Open failure during the initial lookup gives `MM_STATUS_FETCH_FAILED` and the "get" line.
    // An Insert failure gives `MM_STATUS_UPDATE_FAILED` and the "set" line. Neither leaves a row,
    // and the earlier error text stays.
    for (const Case& c : {Case{db::Op::Open, MM_STATUS_FETCH_FAILED, "Failed to get Prop[p] for rpStore[3] error[1105] "},
                          Case{db::Op::Insert, MM_STATUS_UPDATE_FAILED, "Failed to set Prop[p] for rpStore[3] error[1105] "}}) {
        SCOPED_TRACE(c.status);
        db::injectFailure("MMRPStoreProp", 1105, {.operations = c.operation});
        CaptureLog log;
        EXPECT_EQ(misc.setRPStoreProp(3, "p", value, nullptr), -1);
        EXPECT_EQ(misc.getErrorCode(), c.status);
        EXPECT_EQ(misc.getDBError(), 1105);
        EXPECT_STREQ(misc.getLastErrorText(), "earlier text");
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].function, "MMMiscDB::setRPStoreProp");
        EXPECT_NE(errors[0].text.find(c.line), std::string::npos) << errors[0].text;
        EXPECT_TRUE(rows(3, "p").empty());
        db::clearInjectedFailures();
    }

    ASSERT_EQ(misc.setRPStoreProp(3, "p", value, nullptr), 0);
    // When a row already exists, a failed Update reports `MM_STATUS_UPDATE_FAILED`, and the stored
    // value stays "v".
    db::injectFailure("MMRPStoreProp", 1105, {.operations = db::Op::Update});
    value = "changed";
    EXPECT_EQ(misc.setRPStoreProp(3, "p", value, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    db::clearInjectedFailures();
    std::string read;
    ASSERT_EQ(misc.getRPStoreProp(3, "p", read, nullptr), 0);
    EXPECT_EQ(read, "v");
}

TEST_F(StoreProperties, ASetInTheCallersTransactionGoesWithItsRollback) {
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    std::string value = "in transaction";
    db::watchStatements(true);
    // The set runs inside `tran`: the read in the same transaction sees the value, and after the
    // rollback the property is missing, with DB error 100.
    ASSERT_EQ(misc.setRPStoreProp(3, "p", value, &tran), 0);
    const auto watched = db::watchedStatements();
    db::watchStatements(false);
    std::string read;
    ASSERT_EQ(misc.getRPStoreProp(3, "p", read, &tran), 0);
    EXPECT_EQ(read, "in transaction");
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_EQ(misc.getRPStoreProp(3, "p", read, nullptr), -1);
    EXPECT_EQ(misc.getDBError(), 100);
    for (const auto& statement : watched) EXPECT_EQ(statement.isolation, 0u) << "no isolation type is set";
}

// ---- Off-site tracking actions ------------------------------------------------------------------------------

class OffsiteActions : public InventoryFixture {};

TEST_F(OffsiteActions, ActionsOfAPolicyByAscendingIdAndTheCallersCountStays) {
    sql("INSERT INTO KQAction (ActionId, PolicyId, RecallReason, StartTime) VALUES (12, 1, '" +
        std::string(1024, 'r') + "', '2024-03-05 07:04:09.250'), (5, 1, 'first', NULL), (8, 2, 'other', NULL)");

    KQAction_t* list = nullptr;
    // The count is passed as a const 41. The failure case below shows a variable 41 left
    // unchanged, so the call reports no count back.
    const int count = 41;
    ASSERT_EQ(misc.getKQActionListByPolicyId(1, list, count, nullptr), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].ActionId, 5);
    EXPECT_STREQ(list[0].RecallReason, "first");
    // A NULL StartTime reads as year 0.
    EXPECT_EQ(list[0].StartTime.year, 0);
    EXPECT_EQ(list[1].ActionId, 12);
    EXPECT_EQ(std::strlen(list[1].RecallReason), 1024u);
    // The StartTime text is split into its fields: the fraction becomes 250 and the text member is
    // left empty.
    const DB_DATETIME& start = list[1].StartTime;
    EXPECT_EQ(std::vector<int>({start.year, start.month, start.day, start.hour, start.minute, start.second}),
              std::vector<int>({2024, 3, 5, 7, 4, 9}));
    EXPECT_EQ(start.fraction, 250u);
    EXPECT_STREQ(start.text, "");
    // `deleteActionList` frees the list and sets the pointer to null; calling it again on null
    // does nothing.
    misc.deleteActionList(list);
    EXPECT_EQ(list, nullptr);
    misc.deleteActionList(list);  // null: nothing

    // Policy 3 has no actions, so the list stays null.
    ASSERT_EQ(misc.getKQActionListByPolicyId(3, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);

    // If the count fails, the list is null, the caller's 41 stays as it was, and the code is
    // `MM_STATUS_GET_ROWS_FAILED`.
    db::injectFailure("KQAction", 1105, {.operations = db::Op::Count});
    int callersCount = 41;
    EXPECT_EQ(misc.getKQActionListByPolicyId(1, list, callersCount, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(callersCount, 41);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
}

TEST_F(OffsiteActions, ReleasesNameTheirSourceInTheListLog) {
    sql("INSERT INTO KQAction (ActionId, PolicyId) VALUES (1, 1)");
    KQAction_t* first = nullptr;
    KQAction_t* second = nullptr;
    ASSERT_EQ(misc.getKQActionListByPolicyId(1, first, 0, nullptr), 0);
    ASSERT_EQ(misc.getKQActionListByPolicyId(1, second, 0, nullptr), 0);
    // With memory logging on, each release writes one line. `deleteActionList` names MMMiscDB as
    // the source, while `DeleteList` names the file and line the caller passed.
    config::setOverride("MediaManager", "LogMemoryForDBInterface", "1");
    CaptureLog log;
    misc.deleteActionList(first);
    misc.DeleteList(second, "caller.cpp", 77);
    config::clearOverride("MediaManager", "LogMemoryForDBInterface");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].text.find(":MMMiscDB:"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[1].text.find(":caller.cpp:77"), std::string::npos) << log.lines()[1].text;
}

}  // namespace
}  // namespace mmdb::test
