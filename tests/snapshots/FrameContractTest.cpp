// The frame every snapshot-record class shares, checked on each of the eight classes: the insert
// hands back the key, refused inserts leave the caller's id, deletes and updates of nothing
// succeed, checkString's limits, DeleteList of null and the column check of the setters.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "MediaManager/DBInterface/SMControlHostDB.h"
#include "MediaManager/DBInterface/SMDeletedSnapShotDB.h"
#include "MediaManager/DBInterface/SMEndPointDB.h"
#include "MediaManager/DBInterface/SMHostAliasDB.h"
#include "MediaManager/DBInterface/SMSnapShotDB.h"
#include "MediaManager/DBInterface/SMSnapShotEngineDB.h"
#include "MediaManager/DBInterface/SMSnapToSnapDB.h"
#include "MediaManager/DBInterface/SMTestCloneDetailsDB.h"
#include "tests/snapshots/SnapshotFixture.h"

namespace mmdb::test {
namespace {

// What differs between the classes: the table, its key, how a row is added, whether the caller
// chooses the key and whether the class sets single integer columns.
template <class DB>
struct Frame;

// Engines take their number from the caller, so the insert must hand back the SnapShotEngineId
// already in the row; callersKey makes row() seed it with 5.
template <>
struct Frame<SMSnapShotEngineDB> {
    using Row = SMSnapShotEngine_t;
    static constexpr const char* table = "SMSnapShotEngine";
    static constexpr const char* keyColumn = "SnapShotEngineId";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = true;
    static constexpr bool setsColumns = true;
    // key reads and writes the row's own key field, so a test can compare the id an insert returns
    // with what the row holds afterwards.
    static int& key(Row& r) { return r.SnapShotEngineId; }
    static MmStatus add(SMSnapShotEngineDB& db, Row& r, int& id) { return db.addSnapShotEngine(r, id, nullptr); }
};
// Control hosts get their key from the table, so the first insert is expected to hand back 1.
template <>
struct Frame<SMControlHostDB> {
    using Row = SMControlHost_t;
    static constexpr const char* table = "SMControlHost";
    static constexpr const char* keyColumn = "ControlHostId";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = true;
    static int& key(Row& r) { return r.ControlHostId; }
    static MmStatus add(SMControlHostDB& db, Row& r, int& id) { return db.addControlHost(r, id, nullptr); }
};
template <>
struct Frame<SMSnapShotDB> {
    using Row = SMSnapShot_t;
    static constexpr const char* table = "SMSnapShot";
    static constexpr const char* keyColumn = "SnapShotId";
    static constexpr const char* intColumn = "ReserveField";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = true;
    static int& key(Row& r) { return r.SnapShotId; }
    // Setting CopyId and JobId non-zero skips the archive-file read that addSnapShot otherwise
    // makes (the record tests show it reads nothing when both are set), so this insert needs no
    // archFile rows.
    static MmStatus add(SMSnapShotDB& db, Row& r, int& id) {
        r.CopyId = 1;
        r.JobId = 1;
        return db.addSnapShot(r, id, nullptr);
    }
};
template <>
struct Frame<SMSnapToSnapDB> {
    using Row = SMSnapToSnap_t;
    static constexpr const char* table = "SMSnapToSnap";
    static constexpr const char* keyColumn = "SnapToSnapId";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = true;
    static int& key(Row& r) { return r.SnapToSnapId; }
    // addSnapToSnapRow reports only success and writes the key into the row; this adapter gives it
    // the status-plus-id shape of the others, answering -1 on any non-zero result and copying the
    // key out only on success, so a refused insert leaves id as the caller had it.
    static MmStatus add(SMSnapToSnapDB& db, Row& r, int& id) {
        if (db.addSnapToSnapRow(r, nullptr) != 0) return -1;
        id = r.SnapToSnapId;
        return 0;
    }
};
// Test-clone details, host aliases and end points have setsColumns false, so the column-setter
// test does nothing for them.
template <>
struct Frame<SMTestCloneDetailsDB> {
    using Row = SMTestCloneDetails_t;
    static constexpr const char* table = "SMTestCloneDetails";
    static constexpr const char* keyColumn = "Id";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = false;
    static int& key(Row& r) { return r.Id; }
    static MmStatus add(SMTestCloneDetailsDB& db, Row& r, int& id) { return db.addTestCloneDetail(r, id, nullptr); }
};
template <>
struct Frame<SMHostAliasDB> {
    using Row = SMHostAlias_t;
    static constexpr const char* table = "SMHostAlias";
    static constexpr const char* keyColumn = "Id";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = false;
    static int& key(Row& r) { return r.Id; }
    static MmStatus add(SMHostAliasDB& db, Row& r, int& id) { return db.addHostAlias(r, id, nullptr); }
};
template <>
struct Frame<SMEndPointDB> {
    using Row = SMEndPoint_t;
    static constexpr const char* table = "SMEndPoint";
    static constexpr const char* keyColumn = "Id";
    static constexpr const char* intColumn = "ReserveField1";
    static constexpr bool callersKey = false;
    static constexpr bool setsColumns = false;
    static int& key(Row& r) { return r.Id; }
    static MmStatus add(SMEndPointDB& db, Row& r, int& id) { return db.addEndPoint(r, id, nullptr); }
};
// Deleted snapshots, like engines, keep the key the caller puts in the row.
template <>
struct Frame<SMDeletedSnapShotDB> {
    using Row = SMDeletedSnapShot_t;
    static constexpr const char* table = "SMDeletedSnapShot";
    static constexpr const char* keyColumn = "SnapShotId";
    static constexpr const char* intColumn = "ReserveField";
    static constexpr bool callersKey = true;
    static constexpr bool setsColumns = true;
    static int& key(Row& r) { return r.SnapShotId; }
    static MmStatus add(SMDeletedSnapShotDB& db, Row& r, int& id) { return db.addDeletedSnapShot(r, id, nullptr); }
};

// Typed fixture: one instance for each class in Classes, each with its own DB object built on the
// fixture's logger.
template <class DB>
class FrameContract : public SnapshotFixture {
protected:
    using F = Frame<DB>;
    typename F::Row row() {
        typename F::Row r;
        // Only classes whose caller chooses the key get 5; for the others the key stays as the
        // row's default construction leaves it, and the table assigns one.
        if (F::callersKey) F::key(r) = 5;
        return r;
    }
    DB db{logger};
};

using Classes = ::testing::Types<SMSnapShotEngineDB, SMControlHostDB, SMSnapShotDB, SMSnapToSnapDB,
                                 SMTestCloneDetailsDB, SMHostAliasDB, SMEndPointDB, SMDeletedSnapShotDB>;
TYPED_TEST_SUITE(FrameContract, Classes);

// One insert into the empty table is read back by its key, then two injected insert failures must
// answer -1 and leave the caller's id untouched.
TYPED_TEST(FrameContract, TheInsertHandsBackTheKeyAndARefusedOneLeavesTheCallersId) {
    using F = typename TestFixture::F;
    auto first = this->row();
    int id = -1;
    ASSERT_EQ(F::add(this->db, first, id), 0);
    EXPECT_EQ(id, F::key(first));
    // The expected 1 holds only if the table starts empty for each test.
    EXPECT_EQ(id, F::callersKey ? 5 : 1);
    auto read = this->row();
    // getRowForQuery takes a bare condition such as "SnapShotId = 1", with no WHERE keyword.
    std::string where = std::string(F::keyColumn) + " = " + std::to_string(id);
    ASSERT_EQ(this->db.getRowForQuery(where.data(), read, nullptr), 0);
    EXPECT_EQ(F::key(read), id);

    // Injected code 101 on this table's insert must surface as MM_STATUS_DUPLICATE_ROW, and 1105
    // below as MM_STATUS_INSERT_FAILED; for caller-key classes second also carries key 5, which is
    // already stored.
    db::injectFailure(F::table, 101, {.operations = db::Op::Insert});
    auto second = this->row();
    // -7 is a sentinel: a refused insert must never write the id out.
    int kept = -7;
    EXPECT_EQ(F::add(this->db, second, kept), -1);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(kept, -7);
    db::injectFailure(F::table, 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(F::add(this->db, second, kept), -1);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(kept, -7);
}

// A condition that matches no row: the delete answers 0 yet records MM_STATUS_DELETE_FAILED with
// database error 100, while the update answers 0 with error code 0 and the same 100.
TYPED_TEST(FrameContract, DeletesAndUpdatesOfNothingSucceed) {
    char none[] = "1 = 0";
    EXPECT_EQ(this->db.deleteRowForQuery(none, nullptr), 0);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(this->db.getDBError(), 100);
    // Clears the recorded code so the update's own code can be checked on its own.
    this->db.setError(0, "");
    // The set clause names an integer column of this class's table, so only the empty match
    // decides the outcome.
    std::string set = std::string(Frame<TypeParam>::intColumn) + " = 1";
    EXPECT_EQ(this->db.executeUpdateQuery(none, set.data(), nullptr), 0);
    EXPECT_EQ(this->db.getErrorCode(), 0);
    EXPECT_EQ(this->db.getDBError(), 100);
    // An injected update failure turns the same empty update into -1 with MM_STATUS_UPDATE_FAILED,
    // so the return value tells an empty match from a failed statement.
    db::injectFailure(Frame<TypeParam>::table, 1105, {.operations = db::Op::Update});
    EXPECT_EQ(this->db.executeUpdateQuery(none, set.data(), nullptr), -1);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

// checkString accepts lengths up to and including the limit (10 passes, 11 fails); a refusal sets
// the flag and MM_STATUS_STRING_TOO_LONG but leaves the error text empty.
TYPED_TEST(FrameContract, CheckStringAndEmptyListsAndNullListsBehaveAlike) {
    const std::string atLimit(10, 'x');
    EXPECT_EQ(this->db.checkString(atLimit.c_str(), 10), 0);
    EXPECT_EQ(this->db.checkString("", 10), 0);
    EXPECT_EQ(this->db.checkString((atLimit + "x").c_str(), 10), -1);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_TRUE(this->db.getErrorFlag());
    EXPECT_STREQ(this->db.getLastErrorText(), "");

    typename Frame<TypeParam>::Row* list = nullptr;
    int count = -1;
    // A null condition must answer 0 with count 0 and a null list; DeleteList then takes that null
    // list and keeps it null.
    ASSERT_EQ(this->db.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    this->db.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
}

TYPED_TEST(FrameContract, ColumnSettersTakeOnlyIntegerColumnsOfTheirTable) {
    // if constexpr keeps setIntValueForField out of the instantiation for classes whose
    // setsColumns is false.
    if constexpr (Frame<TypeParam>::setsColumns) {
        db::watchStatements(true);
        // Unknown names, a text column, a name carrying an extra clause and the empty name must
        // all be refused before any statement runs, which the watched list confirms.
        for (const char* column : {"NoSuchColumn", "GUID", "ReserveFieldStr", "x = 1, y", ""}) {
            EXPECT_EQ(this->db.setIntValueForField(1, column, 1, nullptr), -1) << column;
            EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        }
        EXPECT_TRUE(db::watchedStatements().empty());
        // Any letter case names the column; no row with the key is no failure.
        std::string lower = Frame<TypeParam>::intColumn;
        // The cast to unsigned char keeps tolower defined for every char value.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Key 1 has no row here, yet the lower-case name is accepted and the update of nothing
        // answers 0.
        EXPECT_EQ(this->db.setIntValueForField(1, lower.c_str(), 1, nullptr), 0);
    }
}

}  // namespace
}  // namespace mmdb::test
