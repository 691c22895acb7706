// Drive types and the vendor catalogue: type reads outside the caller's transaction, setInfo's
// seven columns, the vendor key compared as the database compares texts.
#include <cstring>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMDriveTypeDB.h"
#include "MediaManager/DBInterface/MMDriveVendorInfoDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

class DriveTypes : public DriveFixture {
protected:
    // Builds a drive type with fixed values for throughput, default media type and type of drive,
    // so later checks can tell which columns setInfo leaves alone. snprintf cuts a name that is
    // too long to fit DriveTypeName. Returns the number that the insert writes back into the row;
    // in a fresh fixture the first call returns 1.
    int addType(const char* name, int threshold = 10) {
        MMDriveType_t row;
        std::snprintf(row.DriveTypeName, sizeof row.DriveTypeName, "%s", name);
        // The default threshold of 10 is what the mismatched setInfo below must leave in place.
        row.SoftErrsSinceCleanThreshold = threshold;
        row.RatedThroughputInMBPerSec = 160.5f;
        row.DefaultMediaTypeId = 3;
        row.TypeOfDrive = 2;
        insert<MMDriveType>(row);
        return row.DriveTypeId;
    }

    MMDriveTypeDB types{logger};
};

// getList must drop a type whose number has been moved to 0, and keep the rest in number order.
TEST_F(DriveTypes, ListSkipsNumbersNotAboveZeroAndComesInNumberOrder) {
    const int lto = addType("LTO-9");
    const int dlt = addType("DLT's");
    // The where clause relies on lto holding number 1, which the check on lto at the end of this
    // block confirms.
    char where[] = "DriveTypeId = 1";
    char set[] = "DriveTypeId = 0";
    ASSERT_EQ(types.executeUpdateQuery(where, set, nullptr), 0);  // the first type becomes number 0
    MMDriveType_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(types.getList(list, count, nullptr), 0);
    // listed gathers DriveTypeId from each of the count rows. Only dlt is left, because lto now
    // holds number 0.
    std::vector<int> ids = listed(types, list, count, &MMDriveType_t::DriveTypeId);
    EXPECT_EQ(ids, (std::vector<int>{dlt}));
    EXPECT_EQ(lto, 1);

    MMDriveType_t row;
    // The apostrophe in the name must not break the lookup by name.
    ASSERT_EQ(types.getInfo("DLT's", row, nullptr), 0);
    EXPECT_EQ(row.DriveTypeId, dlt);
    // An unknown number answers -1 and leaves MM_STATUS_ROW_NOT_FOUND for getErrorCode.
    EXPECT_EQ(types.getInfo(999, row, nullptr), -1);
    EXPECT_EQ(types.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// setInfo writes only the seven threshold and duration columns, and only to the row whose number
// and name both match the argument.
TEST_F(DriveTypes, SetInfoWritesExactlySevenColumnsAndOnlyWhenNumberAndNameMatch) {
    const int id = addType("LTO-9");
    MMDriveType_t row;
    ASSERT_EQ(types.getInfo(id, row, nullptr), 0);
    // The first seven fields below are the ones setInfo writes. The last six get values that must
    // never reach the table.
    row.SoftErrsSinceCleanThreshold = 1;
    row.SoftErrsLifeTimeThreshold = 2;
    row.HardErrsSinceCleanThreshold = 3;
    row.HardErrsLifeTimeThreshold = 4;
    row.MtsUsedSinceCleanThreshold = 5;
    row.MtsUsedLifeTimeThreshold = 6;
    row.CleaningDurationSec = 7;
    row.RatedThroughputInMBPerSec = 1.0f;
    row.DefaultMediaTypeId = 99;
    row.TypeOfDrive = 99;
    row.CanBeCleaned = 99;
    row.CostCategoryId = 99;
    row.EjectIfStandAlone = 99;

    // This copy has the same number but another name. setInfo still answers 0, yet it changes
    // nothing.
    MMDriveType_t mismatched = row;
    std::strcpy(mismatched.DriveTypeName, "LTO-8");
    ASSERT_EQ(types.setInfo(mismatched, nullptr), 0);
    MMDriveType_t stored;
    ASSERT_EQ(types.getInfo(id, stored, nullptr), 0);
    // 10 is addType's default, so the mismatched call wrote nothing.
    EXPECT_EQ(stored.SoftErrsSinceCleanThreshold, 10);

    ASSERT_EQ(types.setInfo(row, nullptr), 0);
    ASSERT_EQ(types.getInfo(id, stored, nullptr), 0);
    EXPECT_EQ(stored.SoftErrsSinceCleanThreshold, 1);
    EXPECT_EQ(stored.SoftErrsLifeTimeThreshold, 2);
    EXPECT_EQ(stored.HardErrsSinceCleanThreshold, 3);
    EXPECT_EQ(stored.HardErrsLifeTimeThreshold, 4);
    EXPECT_EQ(stored.MtsUsedSinceCleanThreshold, 5);
    EXPECT_EQ(stored.MtsUsedLifeTimeThreshold, 6);
    EXPECT_EQ(stored.CleaningDurationSec, 7);
    // Throughput, media type and type of drive keep addType's values. The three fields addType
    // never set read back as 0.
    EXPECT_FLOAT_EQ(stored.RatedThroughputInMBPerSec, 160.5f);
    EXPECT_EQ(stored.DefaultMediaTypeId, 3);
    EXPECT_EQ(stored.TypeOfDrive, 2);
    EXPECT_EQ(stored.CanBeCleaned, 0);
    EXPECT_EQ(stored.CostCategoryId, 0);
    EXPECT_EQ(stored.EjectIfStandAlone, 0);

    // With an injected 1105 on updates of MMDriveType, the same call answers -1 and leaves
    // MM_STATUS_UPDATE_FAILED.
    db::injectFailure("MMDriveType", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(types.setInfo(row, nullptr), -1);
    EXPECT_EQ(types.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

// Reads are meant to run outside the caller's transaction, yet this thread must still see its own
// uncommitted insert. It must see it through the transaction, by name without one, and in the
// list.
TEST_F(DriveTypes, ReadsIgnoreTheTransactionYetSeeTheThreadsUncommittedRow) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    MMDriveType_t row;
    std::strcpy(row.DriveTypeName, "uncommitted");
    MMDriveType* selector = nullptr;
    int rc = 0;
    // baseRowInsert fills row.DriveTypeId, and the reads below use that number.
    ASSERT_EQ(types.baseRowInsert(selector, row, rc, &tran), 0);

    MMDriveType_t read;
    ASSERT_EQ(types.getInfo(row.DriveTypeId, read, &tran), 0);
    EXPECT_STREQ(read.DriveTypeName, "uncommitted");
    // No transaction is passed here, and the uncommitted row is still found by name.
    ASSERT_EQ(types.getInfo("uncommitted", read, nullptr), 0);
    MMDriveType_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(types.getList(list, count, &tran), 0);
    EXPECT_EQ(count, 1);
    // The list from getList goes back through DeleteList along with the caller's file and line.
    types.DeleteList(list, __FILE__, __LINE__);

    // Once the transaction is rolled back the row is gone for every read.
    tran.rollbackTran();
    // After the rollback, the read by number answers -1, and getDBError holds 100.
    EXPECT_EQ(types.getInfo(row.DriveTypeId, read, nullptr), -1);
    EXPECT_EQ(types.getDBError(), 100);
}

// Same pattern for the vendor catalogue: rows built with entry and written through
// MMDriveVendorInfoDB.
class DriveVendors : public DriveFixture {
protected:
    // Builds a vendor row without writing it. snprintf cuts a vendor or model that is too long to
    // fit its field.
    MMDriveVendorInfo_t entry(const char* vendor, const char* model, int type) {
        MMDriveVendorInfo_t row;
        std::snprintf(row.Vendor, sizeof row.Vendor, "%s", vendor);
        std::snprintf(row.Model, sizeof row.Model, "%s", model);
        row.DriveTypeId = type;
        return row;
    }

    MMDriveVendorInfoDB vendors{logger};
};

// The vendor and model pair is the key, compared without regard to case or trailing blanks.
TEST_F(DriveVendors, PairIsTheKeyWithoutRegardToCaseOrTrailingBlanks) {
    MMDriveVendorInfo_t row = entry("O'Vendor", "Ultra 100%", 4);
    ASSERT_EQ(vendors.addMMS2DriveVendorInfo(row, nullptr), 0);
    // Each variant uses type 5 instead of 4. Each one, whether exact, in other case or with
    // trailing blanks, must be refused as MM_STATUS_DUPLICATE_ROW.
    for (auto [vendor, model] : {std::pair{"O'Vendor", "Ultra 100%"}, std::pair{"o'vendor", "ULTRA 100%"},
                                 std::pair{"O'Vendor  ", "Ultra 100% "}}) {
        MMDriveVendorInfo_t again = entry(vendor, model, 5);
        EXPECT_EQ(vendors.addMMS2DriveVendorInfo(again, nullptr), -1) << vendor << "/" << model;
        EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    }
    MMDriveVendorInfo_t found;
    // A lookup in lower case finds the type 4 row. A model that is only a prefix ("Ultra") does
    // not match.
    ASSERT_EQ(vendors.getInfo("o'vendor", "ultra 100%", found, nullptr), 0);
    EXPECT_EQ(found.DriveTypeId, 4);
    EXPECT_EQ(vendors.getInfo("O'Vendor", "Ultra", found, nullptr), -1);
    EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    int rc = 0;
    // GetRowForQuery takes a raw where clause. When no row matches, it answers -1 and sets rc to
    // 100.
    char where[] = "Vendor = 'none'";
    EXPECT_EQ(vendors.GetRowForQuery(where, found, rc, nullptr), -1);
    EXPECT_EQ(rc, 100);
}

TEST_F(DriveVendors, ListOrderedByVendorThenModelAndDeletesOfNothingSucceed) {
    MMDriveVendorInfo_t* list = nullptr;
    // count starts at -1 so the test shows getList writing 0. An empty table gives a null list,
    // and DeleteList must accept that null.
    int count = -1;
    ASSERT_EQ(vendors.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    vendors.DeleteList(list, __FILE__, __LINE__);

    // The rows are inserted out of order. The list must come back ordered by vendor and then by
    // model: A9, B1, B2.
    for (auto [v, m] : {std::pair{"B", "2"}, std::pair{"A", "9"}, std::pair{"B", "1"}}) {
        MMDriveVendorInfo_t row = entry(v, m, 1);
        ASSERT_EQ(vendors.addMMS2DriveVendorInfo(row, nullptr), 0);
    }
    ASSERT_EQ(vendors.getList(list, count, nullptr), 0);
    std::vector<std::string> order;
    for (int i = 0; i < count; ++i) order.push_back(std::string(list[i].Vendor) + list[i].Model);
    vendors.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(order, (std::vector<std::string>{"A9", "B1", "B2"}));

    char none[] = "Vendor = 'C'";
    // A delete that matches nothing answers 0 but still leaves MM_STATUS_DELETE_FAILED. A caller
    // must go by the return value.
    EXPECT_EQ(vendors.deleteRowForQuery(none, nullptr), 0);
    EXPECT_EQ(vendors.getErrorCode(), MM_STATUS_DELETE_FAILED);  // kept as the callers know it
    char one[] = "Vendor = 'B' AND Model = '1'";
    char set[] = "DriveTypeId = 7";
    int rc = -1;
    // This executeUpdateQuery overload also reports rc, which is 0 after the update matches B/1.
    ASSERT_EQ(vendors.executeUpdateQuery(one, set, rc, nullptr), 0);
    EXPECT_EQ(rc, 0);
    // Deleting B/1 leaves the two other entries.
    ASSERT_EQ(vendors.deleteRowForQuery(one, nullptr), 0);
    ASSERT_EQ(vendors.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    vendors.DeleteList(list, __FILE__, __LINE__);
}

}  // namespace
}  // namespace mmdb::test
