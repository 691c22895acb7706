// Distributed-storage pools, hybrid cloud mappings, volume cache mount paths and the client
// groups of storage pools.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMCloudVolCacheMountPathDB.h"
#include "MediaManager/DBInterface/MMHybridCloudMappingDB.h"
#include "MediaManager/DBInterface/MMSDSStoragePoolDB.h"
#include "MediaManager/DBInterface/MMStoragePoolClientGroupAssociationDB.h"
#include "tests/support/RowFixture.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// Adds nothing to RowFixture; each test builds its own DB objects from the fixture's logger.
class PoolsAndLinks : public RowFixture {};

TEST_F(PoolsAndLinks, DistributedStoragePoolsByVolumeNameAndPolicy) {
    MMSDSStoragePool_t pool;
    // The quoted name vol'7 and the plain vol7 are two pools, so a lookup must match the quote
    // exactly rather than drop it.
    std::snprintf(pool.StoragePoolName, sizeof pool.StoragePoolName, "vol'7");
    pool.GlobalDedupPolicyId = 40;
    pool.NetworkInformation = mmdb::rowmodel::duplicateText("10.0.0.1");
    // Flags above 32 bits, 1<<40, must read back unchanged.
    pool.Flags = 1LL << 40;
    insert<MMSDSStoragePool>(pool);
    MMSDSStoragePool_t bare;
    std::snprintf(bare.StoragePoolName, sizeof bare.StoragePoolName, "vol7");
    insert<MMSDSStoragePool>(bare);

    MMSDSStoragePoolDB pools(logger);
    MMSDSStoragePool_t read;
    // The read target is given earlier texts so the test can see them replaced: NetworkInformation
    // by the stored value, and Metadata, never set on the pool, by null.
    read.NetworkInformation = mmdb::rowmodel::duplicateText("earlier");
    read.Metadata = mmdb::rowmodel::duplicateText("earlier");
    ASSERT_EQ(pools.getInfoByGlusterVolumeName("vol'7", read, nullptr), 0);
    EXPECT_EQ(read.StoragePoolId, pool.StoragePoolId);
    EXPECT_STREQ(read.NetworkInformation, "10.0.0.1");
    EXPECT_EQ(read.Metadata, nullptr);
    EXPECT_EQ(read.Flags, 1LL << 40);
    ASSERT_EQ(pools.getInfoByGlusterVolumeName("vol7", read, nullptr), 0);
    EXPECT_EQ(read.StoragePoolId, bare.StoragePoolId);
    // The bare pool has no network information, so the earlier text in read is replaced by null
    // rather than kept.
    EXPECT_EQ(read.NetworkInformation, nullptr);

    ASSERT_EQ(pools.getInfoByGlobalDedupPolicyId(40, read, nullptr), 0);
    EXPECT_EQ(read.StoragePoolId, pool.StoragePoolId);
    // An unknown policy id returns -1 with MM_STATUS_ROW_NOT_FOUND and leaves read as the
    // successful lookup filled it.
    EXPECT_EQ(pools.getInfoByGlobalDedupPolicyId(41, read, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(read.StoragePoolId, pool.StoragePoolId);

    char where[] = "StoragePoolId = 999";
    char set[] = "StoragePoolStatus = 2";
    // An update whose where clause matches no pool still returns 0. The where and set texts are
    // passed as writable char arrays.
    EXPECT_EQ(pools.executeUpdateQuery(where, set, nullptr), 0);
    MMSDSStoragePool_t* list = nullptr;
    int count = 0;
    // A null where lists both pools, and BaseDeleteList releases the array afterwards.
    ASSERT_EQ(pools.GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].NetworkInformation, "10.0.0.1");
    pools.BaseDeleteList(list, __FILE__, __LINE__);
}

TEST_F(PoolsAndLinks, HybridCloudMappingsMoveBetweenDiskLibraries) {
    MMHybridCloudMappingDB mappings(logger);
    // Cloud library 4, added by ids, and cloud library 5, added from a row, both map to disk
    // library 8.
    ASSERT_EQ(mappings.addHybridCloudMapping(4, 8, nullptr), 0);
    MMHybridCloudMapping_t row;
    row.cloudLibId = 5;
    row.diskLibId = 8;
    ASSERT_EQ(mappings.addHybridCloudMapping(row, nullptr), 0);

    MMHybridCloudMapping_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(mappings.getListByDiskLibId(8, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    mappings.DeleteList(list, __FILE__, __LINE__);

    // Cloud library 4 moves to disk library 9, leaving only cloud library 5 on disk library 8.
    ASSERT_EQ(mappings.updateHybridCloudMapping(4, 9, nullptr), 0);
    ASSERT_EQ(mappings.updateHybridCloudMapping(6, 9, nullptr), 0);  // no mapping: nothing changes
    ASSERT_EQ(mappings.getInfoByCloudLibId(4, row, nullptr), 0);
    EXPECT_EQ(row.diskLibId, 9);
    ASSERT_EQ(mappings.getListByDiskLibId(8, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].cloudLibId, 5);
    mappings.DeleteList(list, __FILE__, __LINE__);
    // The update for cloud library 6 created nothing, so reading it fails with
    // MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(mappings.getInfoByCloudLibId(6, row, nullptr), -1);
    EXPECT_EQ(mappings.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Deleting by disk library 8 removes cloud library 5's mapping, and deleting by cloud library
    // 4 removes the one on 9. A repeated delete with nothing left still returns 0, and the empty
    // list comes back null.
    EXPECT_EQ(mappings.deleteHybridCloudMappingByDiskLib(8, nullptr), 0);
    EXPECT_EQ(mappings.deleteHybridCloudMappingByCloudLib(4, nullptr), 0);
    EXPECT_EQ(mappings.deleteHybridCloudMappingByCloudLib(4, nullptr), 0);  // nothing left
    ASSERT_EQ(mappings.getListByDiskLibId(9, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PoolsAndLinks, VolumeCacheMountPaths) {
    MMCloudVolCacheMountPathDB caches(logger);
    // Each call links a volume to a cache mount path: volume 12 to mount path 3 and volume 13 to
    // mount path 4, as the reads below show.
    ASSERT_EQ(caches.addCloudVolCacheMP(12, 3, nullptr), 0);
    ASSERT_EQ(caches.addCloudVolCacheMP(13, 4, nullptr), 0);
    MMCloudVolCacheMountPath_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(caches.getListByMountPathId(3, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].volumeId, 12);
    caches.DeleteList(list, __FILE__, __LINE__);

    MMCloudVolCacheMountPath_t row;
    ASSERT_EQ(caches.getInfoByVolId(13, row, nullptr), 0);
    EXPECT_EQ(row.cacheMountPathId, 4);
    // A volume with no cache mount path returns -1 with MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(caches.getInfoByVolId(14, row, nullptr), -1);
    EXPECT_EQ(caches.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Both delete forms return 0 whether or not a row matched, and afterwards the table is empty.
    EXPECT_EQ(caches.deleteCloudVolCacheMountPathByMountPathId(3, nullptr), 0);
    EXPECT_EQ(caches.deleteCloudVolCacheMountPathByVolId(13, nullptr), 0);
    EXPECT_EQ(caches.deleteCloudVolCacheMountPathByVolId(13, nullptr), 0);
    EXPECT_TRUE(queryRows("SELECT volumeId FROM MMCloudVolCacheMountPath").empty());
}

TEST_F(PoolsAndLinks, ClientGroupsOfStoragePoolsAreRecordedOnce) {
    MMStoragePoolClientGroupAssociationDB pairs(logger);
    MMStoragePoolClientGroupAssociation_t* list = nullptr;
    int count = 0;
    // An empty table lists as a null array, and the call still succeeds.
    ASSERT_EQ(pairs.getList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);

    // (1,7) is given twice but stored once. The list comes back ordered by pool and then by group,
    // not in insertion order.
    for (auto [pool, group] : {std::pair{2, 9}, std::pair{1, 7}, std::pair{2, 3}, std::pair{1, 7}})
        EXPECT_EQ(pairs.setValue(pool, group, nullptr), 0);
    ASSERT_EQ(pairs.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::pair(list[0].storagePoolId, list[0].clientGroupId), std::pair(1, 7));
    EXPECT_EQ(std::pair(list[1].storagePoolId, list[1].clientGroupId), std::pair(2, 3));
    EXPECT_EQ(std::pair(list[2].storagePoolId, list[2].clientGroupId), std::pair(2, 9));
    // DeleteList resets the caller's pointer, so the second call receives null.
    pairs.DeleteList(list, __FILE__, __LINE__);
    pairs.DeleteList(list, __FILE__, __LINE__);  // null: nothing

    MMStoragePoolClientGroupAssociation_t row;
    ASSERT_EQ(pairs.getValue(2, 3, row, nullptr), 0);
    // Deleting an existing pair, and then deleting it again, both return 0; only the read
    // afterwards shows that it is gone.
    EXPECT_EQ(pairs.deleteValue(2, 3, nullptr), 0);
    EXPECT_EQ(pairs.deleteValue(2, 3, nullptr), 0);
    EXPECT_EQ(pairs.getValue(2, 3, row, nullptr), -1);
    EXPECT_EQ(pairs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

}  // namespace
}  // namespace mmdb::test
