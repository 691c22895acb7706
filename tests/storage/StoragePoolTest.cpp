// Distributed storages of mount paths, log-cache dumps, storage pools of libraries and the
// combinations a storage pool lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Db/Tbl/MMSDSStoragePool.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/storage/StorageFixture.h"

namespace mmdb::test {
namespace {

// Tests that set the EnableStoragePool override rely on TearDown to clear it, so the setting never
// reaches the next test.
class StoragePools : public StorageFixture {
protected:
    void TearDown() override {
        config::clearOverride("GlobalParam", "EnableStoragePool");
        StorageFixture::TearDown();
    }
};

TEST_F(StoragePools, TheDistributedStorageOfAMountPath) {
    // No link row for mount path 1 yet, so this call inserts 1:50.
    ASSERT_EQ(misc.setDistributedStorageForMountPath(1, 50), 0);  // none: inserts
    db::watchStatements(true);
    ASSERT_EQ(misc.setDistributedStorageForMountPath(1, 50), 0);  // the same: writes nothing
    // With the link already at 50, every statement issued has the Open operation, so nothing is
    // inserted or updated.
    for (const auto& statement : db::watchedStatements()) EXPECT_EQ(statement.operation, db::Op::Open);
    db::watchStatements(false);
    ASSERT_EQ(misc.setDistributedStorageForMountPath(1, 51), 0);  // another: updates
    ASSERT_EQ(misc.setDistributedStorageForMountPath(3, 51), 0);
    ASSERT_EQ(misc.setDistributedStorageForMountPath(2, 51), 0);
    // Path 1 was moved to 51, and paths 3 and 2 were inserted; the rows come back in MountPathId
    // order.
    EXPECT_EQ(joined("SELECT MountPathId || ':' || DistributedStorageId FROM MMMountPathToDistributedStorage ORDER BY "
                     "MountPathId"),
              "1:51,2:51,3:51");

    int storage = -1;
    ASSERT_EQ(misc.getDistributedStorageForMountPath(1, storage), 0);
    EXPECT_EQ(storage, 51);
    // A mount path with no link fails with row-not-found and DB error 100, and the output keeps
    // its earlier 51.
    EXPECT_EQ(misc.getDistributedStorageForMountPath(9, storage), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(misc.getDBError(), 100);
    EXPECT_EQ(storage, 51);

    std::vector<int> paths{7};
    ASSERT_EQ(misc.getMountPathsForDistributedStorage(51, paths), 0);
    // The look-up appends to the vector instead of clearing it: the existing 7 stays first, then
    // paths 1, 2, 3 in id order.
    EXPECT_EQ(paths, (std::vector<int>{7, 1, 2, 3}));
    ASSERT_EQ(misc.getMountPathsForDistributedStorage(52, paths), 0);
    // A storage with no mount paths still succeeds and adds nothing, so the size stays 4.
    EXPECT_EQ(paths.size(), 4u);

    // Two link rows of one mount path: the first decides, the update writes both.
    sql("INSERT INTO MMMountPathToDistributedStorage VALUES (1, 60)");
    ASSERT_EQ(misc.setDistributedStorageForMountPath(1, 51), 0);
    // Both rows of path 1 survive the update; none is removed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMMountPathToDistributedStorage WHERE MountPathId = 1"), "2");

    // An injected insert failure with DB error 1105, for mount path 8 that has no link, gives -1,
    // insert-failed and the DB error 1105.
    db::injectFailure("MMMountPathToDistributedStorage", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(misc.setDistributedStorageForMountPath(8, 51), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(misc.getDBError(), 1105);
}

TEST_F(StoragePools, LogCacheDumpsOfAMountPath) {
    sql("INSERT INTO APP_SubclientToMountpathMapping (subClientId, fullTimeStamp, mountPathId) VALUES (4, 0, 2)");
    bool has = false;
    // One mapping row of mount path 2 is enough to report a dump.
    ASSERT_EQ(misc.isMPHasSubclientLogCacheDump(2, has), 0);
    EXPECT_TRUE(has);
    // The output is overwritten to false for a path without rows, not just left as it was.
    ASSERT_EQ(misc.isMPHasSubclientLogCacheDump(3, has), 0);
    EXPECT_FALSE(has);
}

TEST_F(StoragePools, ThePoolOfALibrary) {
    MMSDSStoragePool_t pool;
    pool.StoragePoolId = -4;
    std::strcpy(pool.StoragePoolName, "first");
    pool.LibraryId = 8;
    pool.Metadata = new char[6]{'m', 'e', 't', 'a', '1', '\0'};
    ASSERT_EQ(misc.addSDSStoragePool(pool, nullptr), 0);
    // The add does not write an id back into the record; the -4 passed in stays.
    EXPECT_EQ(pool.StoragePoolId, -4);
    std::strcpy(pool.StoragePoolName, "second");
    // A second pool on the same library 8 is accepted, so the table holds two rows.
    ASSERT_EQ(misc.addSDSStoragePool(pool, nullptr), 0);

    MMSDSStoragePool_t read;
    ASSERT_EQ(misc.getSDSStoragePoolByLibraryId(8, read, nullptr), 0);
    // With two pools on library 8, the look-up returns the one added first.
    EXPECT_STREQ(read.StoragePoolName, "first");
    ASSERT_NE(read.Metadata, nullptr);
    EXPECT_STREQ(read.Metadata, "meta1");

    std::strcpy(read.StoragePoolName, "renamed");
    read.StoragePoolStatus = 3;
    ASSERT_EQ(misc.updateSDSStoragePool(read, nullptr), 0);
    // The update finds the row by the record's StoragePoolId; the other pool keeps status 0.
    EXPECT_EQ(joined("SELECT StoragePoolName || ':' || StoragePoolStatus FROM MMSDSStoragePool ORDER BY StoragePoolId"),
              "renamed:3,second:0");
    read.StoragePoolId = 99;
    EXPECT_EQ(misc.updateSDSStoragePool(read, nullptr), -1);
    EXPECT_EQ(misc.getSDSStoragePoolByLibraryId(9, pool, nullptr), -1);
    // A library without a pool fails and leaves the record as the earlier look-up filled it.
    EXPECT_STREQ(pool.StoragePoolName, "second");
}

TEST_F(StoragePools, MissingCombinationsOnlyWhenPoolsAreEnabled) {
    int calls = 0;
    // The shipped body is kept, wrapped to count calls, and registered again at the end.
    const auto shipped = db::registeredProcedure("MMGetMPDeviceAndMACombinationMissingFromStoragePool");
    db::registerProcedure("MMGetMPDeviceAndMACombinationMissingFromStoragePool", [&](db::ProcedureCall& call) {
        ++calls;
        return shipped(call);
    });
    MissingStoragePoolCombinations combinations{{1, {2, {3, "old"}}}};
    std::string name = "untouched";
    ASSERT_EQ(misc.getMissingMPDeviceAndMAFromStoragePool(combinations, name, 5, nullptr), 0);
    EXPECT_TRUE(combinations.empty());
    EXPECT_EQ(name, "untouched");
    // With the setting off, the procedure is never called, the map is emptied of its preloaded
    // entry and the name stays as given.
    EXPECT_EQ(calls, 0);

    config::setOverride("GlobalParam", "EnableStoragePool", "1");
    // Three rows for input 5 and one for input 6, which must not appear in the result.
    sql("INSERT INTO MMStoragePoolMissingCombination (input, MountPathId, DeviceId, MAId, "
        "MountPathName, StoragePoolName) VALUES (5, 20, 1, 7, 'mp20', 'pool-a'), (5, 10, 2, 8, 'mp10', 'pool-a'), "
        "(5, 20, 3, 9, 'mp20', 'pool-b'), (6, 30, 1, 1, 'mp30', 'other')");
    ASSERT_EQ(misc.getMissingMPDeviceAndMAFromStoragePool(combinations, name, 5, nullptr), 0);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(combinations.size(), 3u);
    auto it = combinations.begin();
    // Entries are ordered by mount path id, so 10 comes first; the two rows of path 20 then follow
    // with devices 1 and 3.
    EXPECT_EQ(it->first, 10);
    ++it;
    EXPECT_EQ(it->first, 20);
    EXPECT_EQ(it->second.first, 1);
    EXPECT_EQ(it->second.second.first, 7);
    EXPECT_EQ(it->second.second.second, "mp20");
    ++it;
    EXPECT_EQ(it->second.first, 3);
    // The name ends as the storage pool of the last input-5 row.
    EXPECT_EQ(name, "pool-b");

    db::injectFailure("MMGetMPDeviceAndMACombinationMissingFromStoragePool", 1105);
    // A failure injected into the procedure itself makes the look-up return -1.
    EXPECT_EQ(misc.getMissingMPDeviceAndMAFromStoragePool(combinations, name, 5, nullptr), -1);
    db::registerProcedure("MMGetMPDeviceAndMACombinationMissingFromStoragePool", shipped);
}

}  // namespace
}  // namespace mmdb::test
