// Row records written and read in place (no copy through the binding's row): the caller's
// record ends exactly as the copies would leave it; statements reused with other values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Db/Tbl/KQAction.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/StandIns.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class RecordPaths : public TestDatabase {
protected:
    MMBaseDB access;

    // A record as a caller may hand it over: scratch text in its time stamp, a flag byte.
    static KQAction_t action(const char* reason) {
        KQAction_t row;
        row.PolicyId = 7;
        row.StartTime = tagTIMESTAMP_STRUCT{2026, 12, 14, 4, 30, 15, 0};
        std::strcpy(row.StartTime.text, "scratch");
        row.StartTime.flag = 3;
        std::strcpy(row.RecallReason, reason);
        return row;
    }

    KQAction_t stored(int id) {
        KQAction_t row;
        char where[64];
        std::snprintf(where, sizeof where, "ActionId = %d", id);
        EXPECT_EQ(access.rowForQuery<KQAction>(where, row, nullptr), 0);
        return row;
    }
};

TEST_F(RecordPaths, AnInsertedRecordGetsItsSerialAndLosesOnlyWhatACopyLoses) {
    KQAction_t first = action("r\xC3\xA9" "call");
    ASSERT_EQ(access.insertRow<KQAction>(first, nullptr), 0);
    EXPECT_GT(first.ActionId, 0);
    EXPECT_STREQ(first.StartTime.text, "");  // a copy empties the scratch text
    EXPECT_EQ(first.StartTime.flag, 3);      // and keeps the flag byte
    EXPECT_STREQ(first.RecallReason, "r\xC3\xA9" "call");

    // A text that fills its field without an end is cut as the copy cuts it, stored and handed
    // back so; inside a transaction the serial arrives just the same.
    KQAction_t full = action("");
    std::memset(full.ContainerPattern, 'p', sizeof full.ContainerPattern);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(access.insertRow<KQAction>(full, &tran), 0);
    ASSERT_EQ(tran.commitTran(false), 0);
    EXPECT_EQ(full.ActionId, first.ActionId + 1);
    EXPECT_EQ(std::string(full.ContainerPattern), std::string(sizeof full.ContainerPattern - 1, 'p'));
    EXPECT_STREQ(full.StartTime.text, "");

    EXPECT_EQ(std::string(stored(full.ActionId).ContainerPattern), std::string(full.ContainerPattern));
    EXPECT_EQ(stored(first.ActionId).PolicyId, 7);
}

// Inserts bind the record's texts where they are: each row keeps its own texts whichever way
// the statement ran before (recorded for re-running or not), whether the record that ran it
// is gone, and after the database was opened again (a new connection and statement cache).
TEST_F(RecordPaths, EachInsertStoresItsOwnRecordsTexts) {
    auto insert = [&](const char* reason, DBtran* tran) {
        KQAction_t row = action(reason);
        EXPECT_EQ(access.insertRow<KQAction>(row, tran), 0);
        return row.ActionId;  // the record goes away here
    };
    const int first = insert("first reason", nullptr);
    DBtran open(false);
    ASSERT_EQ(open.startTran(), 0);
    const int recorded = insert("recorded", nullptr);  // outside the open transaction: recorded
    const int own = insert("own", &open);
    ASSERT_EQ(open.commitTran(false), 0);
    db::closeDatabase();
    this->open();
    const int reopened = insert("after reopening", nullptr);

    EXPECT_STREQ(stored(first).RecallReason, "first reason");
    EXPECT_STREQ(stored(recorded).RecallReason, "recorded");
    EXPECT_STREQ(stored(own).RecallReason, "own");
    EXPECT_STREQ(stored(reopened).RecallReason, "after reopening");
    EXPECT_EQ(reopened, own + 1);
}

// A whole-row update by key writes the record's texts, whichever way its statement ran before
// (recorded for re-running or not) and after the database was opened again.
TEST_F(RecordPaths, AWholeRowUpdateStoresItsRecordsTexts) {
    KQAction_t row = action("inserted");
    ASSERT_EQ(access.insertRow<KQAction>(row, nullptr), 0);
    auto update = [&](const char* reason, DBtran* tran) {
        KQAction_t changed = row;
        std::strcpy(changed.RecallReason, reason);
        EXPECT_EQ((access.wholeRowUpdate<KQAction>(changed, tran)), 0);
        return std::string(stored(row.ActionId).RecallReason);
    };
    EXPECT_EQ(update("first", nullptr), "first");
    DBtran open(false);
    ASSERT_EQ(open.startTran(), 0);
    EXPECT_EQ(update("recorded", nullptr), "recorded");  // outside the open transaction: recorded
    EXPECT_EQ(update("own", &open), "own");
    ASSERT_EQ(open.commitTran(false), 0);
    db::closeDatabase();
    this->open();
    EXPECT_EQ(update("after reopening", nullptr), "after reopening");
    EXPECT_EQ(stored(row.ActionId).PolicyId, 7);
}

// An UPDATE's SET text and a DELETE's WHERE text of one table that read alike are still two
// statements.
TEST_F(RecordPaths, AnUpdateAndADeleteOfAlikeTextsEachRunTheirOwnStatement) {
    KQAction_t row = action("kept");
    ASSERT_EQ(access.insertRow<KQAction>(row, nullptr), 0);
    KQAction update(nullptr);
    ASSERT_EQ(update.rowUpdate("PolicyId = 9"), 0);
    KQAction remove(nullptr);
    remove.setWhere("PolicyId = 9");
    ASSERT_EQ(remove.rowDelete(), 0);
    char where[64];
    std::snprintf(where, sizeof where, "ActionId = %d", row.ActionId);
    int rc = 0;
    EXPECT_EQ(access.rowForQuery<KQAction>(where, row, nullptr, &rc), -1);
    EXPECT_EQ(rc, db::kNoData);
}

TEST_F(RecordPaths, AReadOverAnUsedRecordLeavesItAsAFreshRowCopiedOverIt) {
    KQAction_t row = action("short");
    row.StartTime = tagTIMESTAMP_STRUCT{};  // stored as NULL
    ASSERT_EQ(access.insertRow<KQAction>(row, nullptr), 0);

    KQAction_t used = action("a much longer reason than the stored one");
    std::strcpy(used.StartTime.text, "scratch");
    used.StartTime.flag = 9;
    std::memset(used.ContainerPattern, 'z', 100);
    char where[64];
    std::snprintf(where, sizeof where, "ActionId = %d", row.ActionId);
    ASSERT_EQ(access.rowForQuery<KQAction>(where, used, nullptr), 0);
    EXPECT_EQ(used.ActionId, row.ActionId);
    EXPECT_STREQ(used.RecallReason, "short");
    EXPECT_STREQ(used.ContainerPattern, "");
    EXPECT_EQ(used.StartTime.year, 0);
    EXPECT_STREQ(used.StartTime.text, "");
    EXPECT_EQ(used.StartTime.flag, 0);

    // No row: the record stays as it was.
    KQAction_t untouched = action("kept");
    int rc = 0;
    EXPECT_EQ(access.rowForQuery<KQAction>(const_cast<char*>("ActionId = -1"), untouched, nullptr, &rc), -1);
    EXPECT_EQ(rc, db::kNoData);
    EXPECT_STREQ(untouched.RecallReason, "kept");
    EXPECT_STREQ(untouched.StartTime.text, "scratch");
}

TEST_F(RecordPaths, AStatementUsedAgainWithFewerValuesReadsTheRestAsNull) {
    int rc = 0;
    db::Connection* c = db::Connection::forThread(db::Connection::Target::Main, rc);
    ASSERT_NE(c, nullptr);
    db::ProcedureCall call("Probe", {}, *c, nullptr);
    std::vector<db::ResultRow> rows;
    // Plain markers that both back ends take, typed: a server must know a parameter's type
    // when nothing else in the text gives it.
    const char* sql = "SELECT CAST(? AS INTEGER), CAST(? AS TEXT)";
    ASSERT_EQ(call.query(sql, {std::int64_t{1}, std::string("two")}, rows), 0) << c->lastError();
    ASSERT_EQ(call.query(sql, {std::int64_t{5}}, rows), 0) << c->lastError();  // the same cached statement
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db::asText(rows[0][1]), "two");
    EXPECT_EQ(db::asInt(rows[1][0]), 5);
    EXPECT_TRUE(db::isNull(rows[1][1]));
}

}  // namespace
}  // namespace mmdb::test
