// Links of mount paths to storage devices and Centera clusters.
#include <vector>

#include "MediaManager/DBInterface/MMMountPathToStorageDeviceDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Adds a link table interface that shares the fixture's logger. No mount path rows are created, so
// these tests touch the link table alone.
class Links : public MountPathTest {
protected:
    // Collects the mount path ids of a link list in list order; listed also frees the list, as
    // ids() does for mount paths.
    std::vector<int> linkIds(MMMountPathToStorageDevice_t*& list, int count) {
        return listed(links, list, count, &MMMountPathToStorageDevice_t::MountPathId);
    }
    MMMountPathToStorageDeviceDB links{logger};
};

TEST_F(Links, AddsReadsListsAndDeletesLinks) {
    ASSERT_EQ(links.addMountPathToCentera(5, 9, nullptr), 0);
    ASSERT_EQ(links.addMountPathToDevice(6, 3, nullptr), 0);
    ASSERT_EQ(links.addMountPathToCentera(4, 9, nullptr), 0);

    MMMountPathToStorageDevice_t row;
    ASSERT_EQ(links.getInfoByMountPath(5, row, nullptr), 0);
    // A Centera link keeps DeviceId 0 and a device link keeps CenteraId 0, so one row holds either
    // kind.
    EXPECT_EQ(row.CenteraId, 9);
    EXPECT_EQ(row.DeviceId, 0);
    ASSERT_EQ(links.getInfoByMountPath(6, row, nullptr), 0);
    EXPECT_EQ(row.CenteraId, 0);
    EXPECT_EQ(row.DeviceId, 3);

    MMMountPathToStorageDevice_t* list = nullptr;
    int count = -1;
    ASSERT_EQ(links.getListByCenteraId(9, list, count, nullptr), 0);
    // The links were added as 5 then 4 but are read back as 4, 5, so lists come in ascending mount
    // path order.
    EXPECT_EQ(linkIds(list, count), (std::vector<int>{4, 5}));
    ASSERT_EQ(links.getListByDeviceId(3, list, count, nullptr), 0);
    EXPECT_EQ(linkIds(list, count), (std::vector<int>{6}));
    // An unknown device is not an error: the read answers 0 with count 0 and a null list.
    ASSERT_EQ(links.getListByDeviceId(77, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    links.DeleteList(list, __FILE__, __LINE__);

    ASSERT_EQ(links.deleteMountPathToStorageDevice(5, nullptr), 0);
    EXPECT_EQ(links.getInfoByMountPath(5, row, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // A path without a link: nothing to delete is success.
    EXPECT_EQ(links.deleteMountPathToStorageDevice(5, nullptr), 0);
}

TEST_F(Links, FailuresCarryTheirStatus) {
    ASSERT_EQ(links.addMountPathToDevice(5, 3, nullptr), 0);
    // Path 5 already has a device link, so a Centera link for it is a duplicate. Each mount path
    // gets one link, whatever its kind.
    EXPECT_EQ(links.addMountPathToCentera(5, 9, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_DUPLICATE_ROW);

    db::injectFailure("MMMountPathToStorageDevice", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(links.deleteMountPathToStorageDevice(5, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_DELETE_FAILED);

    db::injectFailure("MMMountPathToStorageDevice", 1105, {.operations = db::Op::Fetch});
    MMMountPathToStorageDevice_t* list = nullptr;
    int count = -1;
    EXPECT_EQ(links.getListByDeviceId(3, list, count, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_FETCH_FAILED);
    // The read fails, yet its outputs are still reset: count goes from -1 to 0 and the list stays
    // null.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace mmdb::test
