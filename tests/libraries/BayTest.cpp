// Bays: add-or-update by name, accessibility, and removing a library's bays with their slots.
#include <string>

#include "MediaManager/DBInterface/MMBayDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Every test starts with library L1 and works on its bays.
class Bays : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        lib = library("L1");
    }
    // Reads the bay back and returns its accessibility flag; a failed read is only an EXPECT
    // failure.
    int accessibleOf(int bayId) {
        MMBay_t row;
        EXPECT_EQ(bays.getInfo(bayId, row, nullptr), 0);
        return row.BayAccessible;
    }
    MMBayDB bays{logger};
    int lib = 0;
};

TEST_F(Bays, AddOrUpdateByNameChecksTheNameFirst) {
    const std::string sixteen(16, 'b'), seventeen(17, 'b');
    struct Case {
        const char* what;
        const char* name;
        int status;
    };
    // The name checks come before any insert: 16 characters insert one bay, while 17 characters,
    // an empty name and a null name each fail with their own status and leave the bay count
    // unchanged.
    for (const Case& c : {Case{"16 characters", sixteen.c_str(), 0}, Case{"17 characters", seventeen.c_str(), 112},
                          Case{"empty", "", 111}, Case{"null", nullptr, 109}}) {
        const int before = countOf<MMBay>();
        // A nonzero status in the case means the call must return -1, and zero means 0.
        EXPECT_EQ(bays.updateBay(lib, c.name, 1, nullptr), c.status ? -1 : 0) << c.what;
        if (c.status) {
            EXPECT_EQ(bays.getErrorCode(), c.status) << c.what;
        }
        EXPECT_EQ(countOf<MMBay>(), before + (c.status ? 0 : 1)) << c.what;
    }
}

TEST_F(Bays, AnExistingNameUpdatesEveryBayOfThatNameAndAnotherLibraryInserts) {
    // Two bays share the name "it's", whose single quote must still match in the look-up by name.
    const int first = bay(lib, "it's");
    const int twin = bay(lib, "it's");
    const int other = bay(lib, "other");
    // Updating an existing name inserts nothing: both bays of that name become accessible, the
    // count stays 3, and "other" keeps 0.
    ASSERT_EQ(bays.updateBay(lib, "it's", 1, nullptr), 0);
    EXPECT_EQ(countOf<MMBay>(), 3);
    EXPECT_EQ(accessibleOf(first), 1);
    EXPECT_EQ(accessibleOf(twin), 1);
    EXPECT_EQ(accessibleOf(other), 0);
    bool exists = false;
    ASSERT_EQ(bays.getBayStatus(lib, "it's", exists, nullptr), 0);
    EXPECT_TRUE(exists);

    // The same name in library L2 is not found there, so the call inserts a fourth bay.
    ASSERT_EQ(bays.updateBay(library("L2"), "it's", 1, nullptr), 0);
    EXPECT_EQ(countOf<MMBay>(), 4);
}

TEST_F(Bays, AccessibilityByIdAndName) {
    const int b = bay(lib, "B1");
    // Enable and disable, by id and by name, set the same flag, read back through accessibleOf.
    ASSERT_EQ(bays.enableBayById(b, nullptr), 0);
    EXPECT_EQ(accessibleOf(b), 1);
    ASSERT_EQ(bays.disableBayByName(lib, "B1", nullptr), 0);
    EXPECT_EQ(accessibleOf(b), 0);
    ASSERT_EQ(bays.enableBayById(b, nullptr), 0);
    ASSERT_EQ(bays.disableBayById(b, nullptr), 0);
    EXPECT_EQ(accessibleOf(b), 0);
    // A name or id without a bay, and removing a missing id, all return 0 with no effect.
    ASSERT_EQ(bays.enableBayByName(lib, "missing", nullptr), 0);
    ASSERT_EQ(bays.enableBayById(b + 99, nullptr), 0);
    EXPECT_EQ(bays.removeBayById(b + 99, nullptr), 0);

    db::injectFailure("MMBay", 1105, {});  // no statement may run for a null name
    bool exists = true;
    // With every MMBay statement failing, the -1 and the null-argument status show the null name
    // is refused before any statement runs.
    EXPECT_EQ(bays.enableBayByName(lib, nullptr, nullptr), -1);
    EXPECT_EQ(bays.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(bays.setBayAccessible(lib, nullptr, 1, nullptr), -1);
    EXPECT_EQ(bays.getBayStatus(lib, nullptr, exists, nullptr), -1);
    EXPECT_EQ(bays.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    // A failing getBayStatus leaves the caller's exists value as it was.
    EXPECT_TRUE(exists);
}

TEST_F(Bays, RemoveAllBaysTakesTheSlotsAndRollsBackItsOwnTransactionOnly) {
    // L1 has bays B1 (slots 1 and 2) and B2 (slot 3); L2 has its own B1 with slot 4, which no
    // removal for L1 may touch.
    const int b1 = bay(lib, "B1");
    const int b2 = bay(lib, "B2");
    slot(b1, {.name = "1"});
    slot(b1, {.name = "2"});
    slot(b2, {.name = "3"});
    const int keep = bay(library("L2"), "B1");
    slot(keep, {.name = "4"});

    // The second bay's slot delete fails: the first bay's slots are back.
    db::injectFailure("MMSlot", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    // passFirst = 1 lets the first slot delete through; with no transaction given, removeAllBays
    // uses its own, so its rollback also keeps all 3 bays.
    EXPECT_EQ(bays.removeAllBays(lib, nullptr), -1);
    EXPECT_EQ(bays.getErrorCode(), MM_STATUS_DELETE_FAILED);
    db::clearInjectedFailures();
    EXPECT_EQ(countOf<MMSlot>(), 4);
    EXPECT_EQ(countOf<MMBay>(), 3);

    // In a caller's transaction the failure is left to the caller: the first bay's slots are
    // gone until it rolls back.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    db::injectFailure("MMSlot", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    EXPECT_EQ(bays.removeAllBays(lib, &tran), -1);
    db::clearInjectedFailures();
    // countOf already sees the uncommitted deletes: 2 of the 4 slots.
    EXPECT_EQ(countOf<MMSlot>(), 2);
    tran.rollbackTran();
    EXPECT_EQ(countOf<MMSlot>(), 4);

    // A full run leaves only L2's bay and its slot.
    ASSERT_EQ(bays.removeAllBays(lib, nullptr), 0);
    EXPECT_EQ(countOf<MMBay>(), 1);
    EXPECT_EQ(countOf<MMSlot>(), 1);
    EXPECT_EQ(bays.removeAllBays(lib, nullptr), 0) << "a library without bays";

    MMBay_t* list = nullptr;
    // count starts at 5 to show that an empty list resets it to 0 and the pointer to null.
    int count = 5;
    ASSERT_EQ(bays.getList(lib, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace mmdb::test
