// Snapshot engines: list orders, the caller's numbers, value checks and the whole-row update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/SMSnapShotEngineDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/snapshots/SnapshotFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Fixture for SMSnapShotEngineDB that builds rows with caller-chosen numbers and reads lists back
// as id sequences.
class SnapShotEngines : public SnapshotFixture {
protected:
    // The engine name is derived from the id, so engine(0, ...) is named "engine 0", which the
    // order test reads back; vendor must fit SnapVendorName because strcpy does not check.
    SMSnapShotEngine_t engine(int id, long long capabilities, const char* vendor = "") {
        SMSnapShotEngine_t row;
        row.SnapShotEngineId = id;
        row.Capabilities = capabilities;
        std::strcpy(row.SnapVendorName, vendor);
        std::strcpy(row.SnapEngineName, ("engine " + n(id)).c_str());
        return row;
    }
    // ASSERT inside a void helper ends only the helper, not the calling test.
    void add(int id, long long capabilities, const char* vendor = "") {
        SMSnapShotEngine_t row = engine(id, capabilities, vendor);
        int newId = -1;
        ASSERT_EQ(engines.addSnapShotEngine(row, newId, nullptr), 0);
        ASSERT_EQ(newId, id);
    }
    // listed() gathers the chosen field and must also free the list and leave it null, which the
    // EXPECT checks.
    std::vector<int> ids(SMSnapShotEngine_t* list, int count) {
        std::vector<int> out = listed(engines, list, count, &SMSnapShotEngine_t::SnapShotEngineId);
        EXPECT_EQ(list, nullptr);
        return out;
    }

    SMSnapShotEngineDB engines{logger};
};

// Rows 5 (capabilities 3), 2 (0) and 9 (1) must list as 2,5,9 for order 0, as 5,9,2 for order 1
// and as 5,2,9 for order 2; engine 0 is stored but listed by none, though getInfo still finds it.
TEST_F(SnapShotEngines, ListsComeInTheSelectedOrder) {
    add(5, 3);
    add(2, 0);
    add(9, 1);
    add(0, 1);  // number 0 is never listed
    const struct {
        int order;
        std::vector<int> ids;
    } cases[] = {{0, {2, 5, 9}}, {1, {5, 9, 2}}, {2, {5, 2, 9}}};
    for (const auto& c : cases) {
        SMSnapShotEngine_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(engines.getList(list, count, nullptr, c.order), 0) << c.order;
        EXPECT_EQ(ids(list, count), c.ids) << c.order;
    }
    SMSnapShotEngine_t zero;
    ASSERT_EQ(engines.getInfo(0, zero, nullptr), 0);
    EXPECT_STREQ(zero.SnapEngineName, "engine 0");
}

// Orders 3 and -1 must fail in both getList overloads before any statement runs, leaving list,
// count and the error state exactly as they were.
TEST_F(SnapShotEngines, AnUnknownOrderReadsNothingAndRecordsNothing) {
    add(5, 3);
    for (int order : {3, -1}) {
        // 0x1 is a sentinel pointer that the call must neither dereference nor replace.
        SMSnapShotEngine_t* list = reinterpret_cast<SMSnapShotEngine_t*>(0x1);
        int count = 42;
        db::watchStatements(true);
        EXPECT_EQ(engines.getList(list, count, nullptr, order), -1);
        EXPECT_EQ(engines.getList(list, "v", count, nullptr, order), -1);
        EXPECT_TRUE(db::watchedStatements().empty());
        EXPECT_EQ(list, reinterpret_cast<SMSnapShotEngine_t*>(0x1));
        EXPECT_EQ(count, 42);
        EXPECT_EQ(engines.getErrorCode(), 0);
        EXPECT_FALSE(engines.getErrorFlag());
    }
}

// The vendor holds a quote and a percent sign, so matching engines 1 and 3 shows both pass into
// the condition as written; a null vendor lists engine 2, whose vendor is empty, and an unknown
// vendor lists nothing with a null list.
TEST_F(SnapShotEngines, TheVendorListFindsItsVendorAndANullNameTheEnginesWithoutOne) {
    add(1, 0, "Vendor 'A' 100%");
    add(2, 2, "");
    add(3, 0, "Vendor 'A' 100%");
    add(4, 2, "other");
    SMSnapShotEngine_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(engines.getList(list, "Vendor 'A' 100%", count, nullptr, 0), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{1, 3}));
    ASSERT_EQ(engines.getList(list, nullptr, count, nullptr, 2), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{2}));
    ASSERT_EQ(engines.getList(list, "nobody", count, nullptr, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SnapShotEngines, AddKeepsTheCallersNumberAndRefusesADuplicateOrALongName) {
    add(7, 0);
    SMSnapShotEngine_t again = engine(7, 0);
    // -5 must survive the duplicate refusal, as the caller's id did in the frame test.
    int newId = -5;
    EXPECT_EQ(engines.addSnapShotEngine(again, newId, nullptr), -1);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(newId, -5);

    // Names at 512 characters pass; one more, or a field with no terminator, is refused unrun.
    SMSnapShotEngine_t row = engine(8, 0);
    // 512 characters plus the terminator is the longest SnapEngineDLL accepted.
    std::memset(row.SnapEngineDLL, 'd', 512);
    row.SnapEngineDLL[512] = '\0';
    ASSERT_EQ(engines.addSnapShotEngine(row, newId, nullptr), 0);
    EXPECT_EQ(newId, 8);
    row = engine(9, 0);
    std::memset(row.SnapVendorName, 'v', 513);
    db::watchStatements(true);
    EXPECT_EQ(engines.addSnapShotEngine(row, newId, nullptr), -1);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    // Filling the whole field leaves no terminator, and this too must be refused without running a
    // statement.
    std::memset(row.SnapVendorName, 'v', sizeof row.SnapVendorName);
    EXPECT_EQ(engines.addSnapShotEngine(row, newId, nullptr), -1);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_TRUE(db::watchedStatements().empty());
    // newId still holds 8 from the last success, so neither refusal wrote it.
    EXPECT_EQ(newId, 8);
}

// Every column gets a value different from engine(4, 0), including a Capabilities value above 32
// bits and text with a quote and a percent sign.
TEST_F(SnapShotEngines, TheWholeRowUpdateWritesEveryColumnOrNothing) {
    add(4, 0);
    SMSnapShotEngine_t row = engine(4, 0x1234567890LL, "new vendor");
    row.SnapShotEngineFlags = -7;
    row.MountCacheExpiryInterval = 11;
    row.ReportRetryCount = 12;
    row.VendorId = 13;
    std::strcpy(row.SnapEngineExePath, "/opt/engine 'x' 50%");
    std::strcpy(row.VPDPages, "pages");
    ASSERT_EQ(engines.updateSnapShotEngineRow(row, nullptr), 0);
    SMSnapShotEngine_t read;
    ASSERT_EQ(engines.getInfo(4, read, nullptr), 0);
    EXPECT_EQ(read.Capabilities, 0x1234567890LL);
    EXPECT_EQ(read.SnapShotEngineFlags, -7);
    EXPECT_EQ(read.MountCacheExpiryInterval, 11);
    EXPECT_EQ(read.ReportRetryCount, 12);
    EXPECT_EQ(read.VendorId, 13);
    EXPECT_STREQ(read.SnapVendorName, "new vendor");
    EXPECT_STREQ(read.SnapEngineExePath, "/opt/engine 'x' 50%");
    EXPECT_STREQ(read.VPDPages, "pages");

    // A number without a row: 289 alone; the earlier failure's text and code stay.
    SMSnapShotEngine_t missing;
    // getInfo of a missing number fails and leaves error text; the flag is then cleared by hand so
    // the update's effect on it shows.
    EXPECT_EQ(engines.getInfo(99, missing, nullptr), -1);
    const std::string text = engines.getLastErrorText();
    engines.setErrorFlag(false);
    row.SnapShotEngineId = 99;
    // Updating a missing number answers -1 with MM_STATUS_UPDATE_FAILED, yet sets no flag, keeps
    // the earlier text and leaves database error 100.
    EXPECT_EQ(engines.updateSnapShotEngineRow(row, nullptr), -1);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(engines.getErrorFlag());
    EXPECT_EQ(engines.getLastErrorText(), text);
    EXPECT_EQ(engines.getDBError(), 100);
}

TEST_F(SnapShotEngines, TheWholeRowUpdateLeavesCommittingToTheCallerAndRollsBackAFailedCommit) {
    add(4, 0);
    SMSnapShotEngine_t row = engine(4, 0, "in transaction");
    // The update runs in the caller's transaction; rolling it back must discard the change, so the
    // update does not commit on its own.
    DBtran tran(false);
    int rc = 0;
    ASSERT_EQ(engines.startTransaction(&tran, rc), 0);
    ASSERT_EQ(engines.updateSnapShotEngineRow(row, &tran), 0);
    engines.rollbackTransaction(&tran);
    SMSnapShotEngine_t read;
    ASSERT_EQ(engines.getInfo(4, read, nullptr), 0);
    EXPECT_STREQ(read.SnapVendorName, "");

    // Without a transaction the update commits for itself; an injected commit failure must give
    // MM_STATUS_COMMIT_FAILED and leave the stored vendor empty.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(engines.updateSnapShotEngineRow(row, nullptr), -1);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    ASSERT_EQ(engines.getInfo(4, read, nullptr), 0);
    EXPECT_STREQ(read.SnapVendorName, "");
}

TEST_F(SnapShotEngines, RemovesAndColumnSettersSucceedOnNothingAndRefuseOtherColumns) {
    add(4, 0);
    // Removing a missing engine answers 0 but records MM_STATUS_DELETE_FAILED and database error
    // 100; setting a column on a missing engine also answers 0.
    EXPECT_EQ(engines.removeSnapShotEngine(99, nullptr), 0);
    EXPECT_EQ(engines.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(engines.getDBError(), 100);
    EXPECT_EQ(engines.setIntValueForField(99, "VendorId", 3, nullptr), 0);

    // A lower-case name is accepted, and Capabilities, a long long column, is settable like
    // VendorId.
    ASSERT_EQ(engines.setIntValueForField(4, "vendorid", 3, nullptr), 0);
    ASSERT_EQ(engines.setIntValueForField(4, "Capabilities", 6, nullptr), 0);
    SMSnapShotEngine_t read;
    ASSERT_EQ(engines.getInfo(4, read, nullptr), 0);
    EXPECT_EQ(read.VendorId, 3);
    EXPECT_EQ(read.Capabilities, 6);

    db::watchStatements(true);
    // A text column, a name carrying a second assignment, an unknown name and the empty name are
    // all refused before any statement runs.
    for (const char* column : {"SnapVendorName", "VendorId = 1, SnapVendorName", "NoSuchColumn", ""}) {
        EXPECT_EQ(engines.setIntValueForField(4, column, 1, nullptr), -1) << column;
        EXPECT_EQ(engines.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    }
    EXPECT_TRUE(db::watchedStatements().empty());

    // The real remove deletes the row, so getInfo then fails.
    ASSERT_EQ(engines.removeSnapShotEngine(4, nullptr), 0);
    EXPECT_EQ(engines.getInfo(4, read, nullptr), -1);
}

}  // namespace
}  // namespace mmdb::test
