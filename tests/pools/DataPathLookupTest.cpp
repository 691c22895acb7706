// Data-path reads, counts, lists, existence checks and single-column updates.
#include <gtest/gtest.h>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/pools/PoolFixture.h"

namespace mmdb::test {
namespace {

// Fixture whose SetUp builds one host, library, master pool, drive pool, policy and copy, so each
// test only adds the data paths it needs and reads them back through paths; listed turns a list
// answer into its ids and frees the list.
class DataPathLookup : public PoolFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first; the later calls depend on each other in order: the master
        // pool needs the library, the drive pool needs the master pool and the host, and the copy
        // needs the policy.
        PoolFixture::SetUp();
        host = addHost("mover");
        library = addLibrary("Lib");
        masterPool = addMasterPool(library);
        pool = addDrivePool(masterPool, host);
        policy = addPolicy("SP");
        copy = addCopy(policy, "Primary");
    }
    // count by reference: it is read after the list operation has run.
    std::vector<int> listed(MmStatus answer, MMDataPath_t*& list, const int& count) {
        // answer is the list operation's return value, evaluated as an argument before listed
        // runs, so list and count already hold its output here.
        EXPECT_EQ(answer, 0);
        // The ids are copied out before DeleteList frees the records they come from.
        std::vector<int> ids = pathIds(list, count);
        // Every list is freed here, so the next list operation in the same test starts again from
        // a null list.
        paths.DeleteList(list, __FILE__, __LINE__);
        // Checks that DeleteList also resets the caller's pointer, which the next list operation
        // relies on.
        EXPECT_EQ(list, nullptr);
        return ids;
    }

    // Ids of the rows made in SetUp; 0 until SetUp has run.
    int host = 0, library = 0, masterPool = 0, pool = 0, policy = 0, copy = 0;
    // Output slots shared by every list operation in a test; listed frees the list after each use.
    MMDataPath_t* list = nullptr;
    int count = 0;
};

// Each single-row read takes the lowest matching id, and a read that matches nothing answers -1
// with error code 261.
TEST_F(DataPathLookup, SingleRowReadsTakeTheLowestIdAndMissingRowsAnswer261) {
    // Flag 4 marks a path as enabled in these tests; the pool-0 path is added second, so it has
    // the higher id.
    const int onPool = addPath(copy, pool, host, 4);
    const int onNoPool = addPath(copy, 0, host, 4);
    MMDataPath_t row;
    ASSERT_EQ(paths.getInfoByDrivePool(copy, pool, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, onPool);  // lower of the pool-N and the pool-0 path
    ASSERT_EQ(paths.getInfo(copy, 0, host, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, onNoPool);

    // The third argument is matched against the path's spare group: 0 matches the path, 77 matches
    // none.
    EXPECT_EQ(paths.getDataPathId(copy, pool, 0, nullptr), onPool);
    EXPECT_EQ(paths.getDataPathId(copy, pool, 77, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 261);

    // 999 is written first so the next lines can show that a failed read leaves row as it was.
    row.DataPathId = 999;
    EXPECT_EQ(paths.getInfo(copy, pool, host, 5, row, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 261);
    EXPECT_EQ(row.DataPathId, 999);
}

// The flush block size is set on a path and read back by media group and spare group.
TEST_F(DataPathLookup, FlushBlockSizeComesThroughTheMediaGroupsCopy) {
    const int spare = addSpareGroup(library, "Scratch");
    const int id = addPath(copy, pool, host, 4, spare);
    ASSERT_EQ(paths.setFlushBlockSizeKB(id, 256, nullptr), 0);
    const int group = addMediaGroup(copy, pool, spare);
    int size = -1;
    // Group and spare lead to the path added with spare group spare, which holds the 256 just
    // written.
    EXPECT_EQ(paths.getFluBlockSizeByMGNSGId(group, spare, size, nullptr), 0);
    EXPECT_EQ(size, 256);
    // With a spare group that matches no path, the call still answers 0 but sets size to 0 and
    // leaves error code 261.
    EXPECT_EQ(paths.getFluBlockSizeByMGNSGId(group, spare + 1, size, nullptr), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(paths.getErrorCode(), 261);
}

// A spare group finds a path whose spare group belongs to the same library, even when the two
// spare groups differ.
TEST_F(DataPathLookup, SpareGroupOfTheSameLibraryFindsThePath) {
    const int scratch = addSpareGroup(library, "Scratch");
    const int other = addSpareGroup(library, "Other");
    const int foreign = addSpareGroup(addLibrary("Elsewhere"), "Far");
    const int id = addPath(copy, pool, host, 4, scratch);
    MMDataPath_t row;
    // The path carries scratch, yet asking with other finds it, because both spare groups belong
    // to library.
    ASSERT_EQ(paths.getInfoForLibraryBySpareGroupAndCopy(copy, other, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, id);
    // A spare group of another library finds nothing and the call answers -1.
    EXPECT_EQ(paths.getInfoForLibraryBySpareGroupAndCopy(copy, foreign, row, nullptr), -1);
    addPath(copy, pool + 1, host, 4, 0);  // spare group 0 names no spare group, not the paths without one
    EXPECT_EQ(paths.getInfoForLibraryBySpareGroupAndCopy(copy, 0, row, nullptr), -1);
}

TEST_F(DataPathLookup, SiloBitCountsAndLists) {
    // Flags 5, 8 and 12: the value-8 bit marks a silo path and the value-4 bit an enabled one, so
    // 8 is a silo path that is not enabled.
    const int plain = addPath(copy, pool, host, 5);
    const int siloOff = addPath(copy, pool + 100, host, 8);
    const int silo = addPath(copy, pool + 200, host, 12);
    int silos = -1, others = -1;
    ASSERT_EQ(paths.getCopyFailoverListCountBySiloFlag(copy, silos, true, nullptr), 0);
    ASSERT_EQ(paths.getCopyFailoverListCountBySiloFlag(copy, others, false, nullptr), 0);
    // The silo count takes flags 8 and 12, which gives 2; the other count takes only 5, which
    // gives 1.
    EXPECT_EQ(silos, 2);
    EXPECT_EQ(others, 1);
    // Only flag 12 has both the silo bit and the enabled bit, so siloOff with flag 8 is left out.
    EXPECT_EQ(listed(paths.getListOfSiloBackupByCopy(copy, list, count, nullptr), list, count), std::vector<int>{silo});
    // Flags 12 and 5 carry the enabled bit and sort with the higher flag first; flag 8 does not,
    // so it is not listed.
    EXPECT_EQ(listed(paths.getListOfEnabledByCopy(copy, list, count, nullptr), list, count),
              (std::vector<int>{silo, plain}));  // Flag DESC
    bool found = false;
    EXPECT_EQ(paths.checkSiloDatapathByCopy(copy, found, nullptr), 0);
    EXPECT_TRUE(found);
    // found starts as true, so the false below shows the call wrote it for a copy with no paths.
    found = true;
    EXPECT_EQ(paths.checkSiloDatapathByCopy(copy + 1, found, nullptr), 0);
    EXPECT_FALSE(found);
    (void)siloOff;
}

// The sub-client silo list takes only paths linked under 7 and 1, in ascending order of the link's
// last argument: second with 1 comes before first with 2.
TEST_F(DataPathLookup, SiloListOfASubClientFollowsTheLinksPrecedence) {
    const int first = addPath(copy, pool, host, 12);
    const int second = addPath(copy, pool + 1, host, 12);
    const int unlinked = addPath(copy, pool + 2, host, 12);
    addLink(7, 1, first, 2);
    addLink(7, 1, second, 1);
    // unlinked has a link only under 8, so it stays out of the list for 7.
    addLink(8, 1, unlinked, 0);
    EXPECT_EQ(listed(paths.getListOfSiloBackupByCopyForSC(copy, 7, 1, 0, list, count, nullptr), list, count),
              (std::vector<int>{second, first}));
    bool found = false;
    EXPECT_EQ(paths.checkNonMagneticLibraryInSCDataPath(7, copy, found, nullptr), 0);
    EXPECT_FALSE(found);  // spare group 0 on every path
}

TEST_F(DataPathLookup, ListsByHostAndByEitherOfTwoHostsOfACopy) {
    const int other = addHost("other");
    const int third = addHost("third");
    const int otherCopy = addCopy(policy, "Second");
    // Arguments after the flag are spare group and priority; high has flag 12, the others flag 4.
    const int low = addPath(copy, pool, host, 4, 0, 2);
    const int high = addPath(copy, pool + 1, host, 12, 0, 5);
    const int first = addPath(copy, pool + 2, host, 4, 0, 1);
    const int elsewhere = addPath(otherCopy, pool, host, 4);
    const int ofOther = addPath(copy, pool + 3, other, 4, 0, 3);
    // This path's host is third, so neither list below contains it.
    addPath(copy, pool + 4, third, 4);
    // Flag DESC, then Priority.
    EXPECT_EQ(listed(paths.getListByHostClientId(host, list, count, nullptr), list, count),
              (std::vector<int>{high, elsewhere, first, low}));
    // Takes paths of copy on host or on other: elsewhere's copy differs, so it drops out and
    // ofOther, priority 3, comes last.
    EXPECT_EQ(listed(paths.getListOfAllByHostClientIdAndCopy(copy, host, other, list, count, nullptr), list, count),
              (std::vector<int>{high, first, low, ofOther}));
    // A host with no paths still answers 0 and gives an empty list.
    EXPECT_TRUE(listed(paths.getListByHostClientId(third + 1, list, count, nullptr), list, count).empty());
}

TEST_F(DataPathLookup, ReservedAndNotReservedPools) {
    const int otherPool = addDrivePool(masterPool, host);
    const int reserved = addPath(copy, pool, host, 4, 0, 2);
    const int free = addPath(copy, otherPool, host, 4, 0, 1);
    addPath(copy, otherPool, addHost("other"), 4);
    // The MMResource row reserves pool for copy; otherPool has no such row.
    sql("INSERT INTO MMResource (CopyId, DrivePoolId) VALUES (" + std::to_string(copy) + ", " + std::to_string(pool) +
        ")");
    // Only the path on the reserved pool is listed for host.
    EXPECT_EQ(listed(paths.getListOfEnabledAndRsvd(copy, host, list, count, nullptr), list, count),
              std::vector<int>{reserved});
    // For host the unreserved side holds only free; the path on otherPool of the other host is
    // filtered out by host.
    EXPECT_EQ(listed(paths.getListOfEnabledAndNotRsvd(copy, host, list, count, nullptr), list, count),
              std::vector<int>{free});
    // Without a host both paths on otherPool count, which gives 2.
    EXPECT_EQ(listed(paths.getListOfEnabledAndNotRsvd(copy, list, count, nullptr), list, count).size(), 2u);
}

TEST_F(DataPathLookup, LanFreeListPassesItsArgumentsInOrderAndSortsByPriority) {
    // A function that names the host's paths whose Priority encodes its last three arguments.
    db::registerTableFunctionSql("MMS2Func_GetLANFreeDataPaths", {"DataPathId"}, 5,
                                 "SELECT DataPathId FROM MMDataPath WHERE CopyId = ?1 AND HostClientId = ?2 AND "
                                 "Priority % 1000 = ?3 * 100 + ?4 * 10 + ?5");
    // Priorities 1000 and 0 both leave 0 modulo 1000, while 113 leaves 113.
    const int plainLate = addPath(copy, pool, host, 4, 0, 1000);
    const int plainEarly = addPath(copy, pool + 1, host, 4, 0, 0);
    const int asked = addPath(copy, pool + 2, host, 4, 0, 113);
    // The two plain paths sort by their full Priority, 0 before 1000, and the priority-113 path is
    // not listed.
    EXPECT_EQ(listed(paths.getListOfEnabledByCopyAndClient(copy, host, list, count, nullptr), list, count),
              (std::vector<int>{plainEarly, plainLate}));
    // Only the path with Priority 113 meets the function's formula for the sub-client call's
    // arguments.
    EXPECT_EQ(listed(paths.getListOfEnabledByCopyAndClientForSC(copy, host, 1, 3, true, list, count, nullptr), list,
                     count),
              std::vector<int>{asked});
}

// Without a registered function of its own, the list holds only host's path with flag 4: the
// flag-1 path and the other host's path drop out.
TEST_F(DataPathLookup, ShippedLanFreeFunctionNamesTheHostsEnabledPaths) {
    const int enabled = addPath(copy, pool, host, 4);
    addPath(copy, pool + 1, host, 1);
    addPath(copy, pool + 2, addHost("other"), 4);
    EXPECT_EQ(listed(paths.getListOfEnabledByCopyAndClient(copy, host, list, count, nullptr), list, count),
              std::vector<int>{enabled});
}

TEST_F(DataPathLookup, PrimaryCopyPathsOfALibrary) {
    // The last argument gives the drive pool its type 3, which the library query below asks for.
    const int nas = addDrivePool(masterPool, host, "nas", 3);
    const int primary = addPath(copy, nas, host, 4);
    addPath(copy, pool, host, 4);  // another pool type
    const int otherType = addPolicy("SP2");
    sql("UPDATE archGroup SET type = 2 WHERE id = " + std::to_string(otherType));
    addPath(addCopy(otherType, "Other"), nas, host, 4);  // default copy of a policy of type 2
    addPath(addCopy(policy, "Secondary"), nas, host, 4);  // not the default copy
    // Of the four paths only primary lies on a type-3 pool, belongs to the default copy and has a
    // policy whose type was not changed.
    EXPECT_EQ(listed(paths.getListByLibraryIdForPrimaryCopy(library, 3, list, count, nullptr), list, count),
              std::vector<int>{primary});
}

TEST_F(DataPathLookup, CountsAndAFailedCount) {
    // The fifth argument puts both paths in spare group 3.
    addPath(copy, pool, host, 4, 3);
    addPath(copy, pool + 1, addHost("two"), 4, 3);
    int n = -1;
    EXPECT_EQ(paths.getCopyFailoverListCount(copy, n, nullptr), 0);
    EXPECT_EQ(n, 2);
    // Only one of the two paths belongs to host; the other belongs to the host named two.
    EXPECT_EQ(paths.getCopyFailoverListCountForClient(copy, host, n, nullptr), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(paths.getListCountBySpareGroup(3, n, nullptr), 0);
    EXPECT_EQ(n, 2);
    // From here every count on MMDataPath fails with 1105.
    db::injectFailure("MMDataPath", 1105, {.operations = db::Op::Count});
    n = 7;
    EXPECT_EQ(paths.getCopyFailoverListCount(copy, n, nullptr), -1);
    // The failed count answers -1, overwrites the 7 with 0 and sets error code 262.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(paths.getErrorCode(), 262);
}

TEST_F(DataPathLookup, SingleColumnUpdates) {
    const int id = addPath(copy, pool, host, 4);
    const int sibling = addPath(copy + 1, pool, host, 4);
    struct Case { int asked; int stored; };
    // Only 0, 1, 2 and 8 are stored as asked; any other value, negative ones too, is stored as 0.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{8, 8}, Case{3, 0}, Case{7, 0}, Case{9, 0},
                         Case{-1, 0}}) {
        // Every row is reset to 5 before each case, so a stored 0 shows the call wrote the column.
        sql("UPDATE MMDataPath SET UseHardwareEncryption = 5");
        ASSERT_EQ(paths.setUseHardwareEncryption(id, c.asked, nullptr), 0);
        EXPECT_EQ(path(id).UseHardwareEncryption, c.stored) << c.asked;
    }
    ASSERT_EQ(paths.setHardwareCompression(id, true, nullptr), 0);
    ASSERT_EQ(paths.setChunkSizeMB(id, 4096, nullptr), 0);
    EXPECT_EQ(path(id).IsHardwareCompressed, 1);
    EXPECT_EQ(path(id).ChunkSizeMB, 4096);
    const int newHost = addHost("new");
    // The update is keyed by drive pool alone, so every path on pool gets the new host.
    ASSERT_EQ(paths.updateClientId(pool, newHost, nullptr), 0);
    EXPECT_EQ(path(id).HostClientId, newHost);
    EXPECT_EQ(path(sibling).HostClientId, newHost);  // whatever the copy
    // An id with no row still answers 0.
    EXPECT_EQ(paths.updateCFSpareGroupIdByDPId(9999, 3, nullptr), 0);
    // Keyed by copy and pool, this changes only id; sibling on copy + 1 keeps spare group 0.
    ASSERT_EQ(paths.updateCFSpareGroupId(copy, pool, 6, nullptr), 0);
    EXPECT_EQ(path(id).SpareGroupId, 6);
    EXPECT_EQ(path(sibling).SpareGroupId, 0);
    // Once updates on MMDataPath fail, setChunkSizeMB answers -1 with error code 289.
    db::injectFailure("MMDataPath", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(paths.setChunkSizeMB(id, 1, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 289);
}

}  // namespace
}  // namespace mmdb::test
