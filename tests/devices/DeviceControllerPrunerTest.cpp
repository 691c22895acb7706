// The pruner election of a cloud mount path over the access paths in controller order: an
// existing pruner kept, the first qualifying host elected with its other flag bits kept,
// micro-pruning switched off when none qualifies, and failed reads that write nothing.
#include <string>
#include <vector>

#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class DeviceControllerPruner : public DeviceTest {
protected:
    struct Access {
        int release;
        int servicePack;
        int access;
        int useCount = 0;
        bool client = true;  // whether the host has a client row
    };
    // Mount path `path` (attribute 0x21) on a device of its own, one controller per access.
    std::vector<int> mountPathWith(int path, const std::vector<Access>& accesses) {
        addDevice(path);
        addMountPath(path, path, "", 0, 0x21);
        std::vector<int> ids;
        for (const Access& a : accesses) {
            const int host = ++hosts;
            if (a.client) addClient(host, a.release, a.servicePack);
            ids.push_back(addController(host, path, "", a.access, "", a.useCount));
        }
        return ids;
    }
    long long attribute(int path) { return scalar("SELECT Attribute FROM MMMountPath WHERE MountPathId = " + n(path)); }
    int hosts = 100;
};

TEST_F(DeviceControllerPruner, ElectionOverOrderedAccessPaths) {
    struct Case {
        const char* name;
        std::vector<Access> accesses;
        int elected;         // index of the controller that ends with bit 0x1 added; -1 none
        long long useCount;  // its UseCount afterwards
        long long attribute;
    };
    const std::vector<Case> cases = {
        {"15/11 before 17", {{15, 11, 2}, {17, 0, 2}}, 0, 0x1, 0x21},
        {"existing pruner after a qualifying row", {{17, 0, 2}, {14, 0, 0, 0x1}}, 1, 0x1, 0x21},
        {"other bits kept", {{16, 0, 0x6, 0x4}}, 0, 0x5, 0x21},
        {"none qualifies", {{15, 10, 2}, {16, 0, 0x4}, {14, 20, 2}}, -1, 0, 0x1},
        {"no access paths", {}, -1, 0, 0x1},
    };
    int path = 10;
    for (const Case& c : cases) {
        const std::vector<int> ids = mountPathWith(++path, c.accesses);
        ASSERT_EQ(controllers.setPrunerMAForCloudMountPath(path, nullptr), 0) << c.name;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const long long flags = controllerColumn(ids[i], "UseCount");
            if (static_cast<int>(i) == c.elected)
                EXPECT_EQ(flags, c.useCount) << c.name;
            else
                EXPECT_EQ(flags, c.accesses[i].useCount) << c.name << " row " << i;
        }
        EXPECT_EQ(attribute(path), c.attribute) << c.name;
    }
}

TEST_F(DeviceControllerPruner, AnUnreadableHostStopsTheElectionBeforeAnyWrite) {
    const std::vector<int> ids = mountPathWith(1, {{17, 0, 2, 0, false}, {17, 0, 2}});
    CaptureLog log;
    EXPECT_EQ(controllers.setPrunerMAForCloudMountPath(1, nullptr), -1);
    EXPECT_EQ(controllerColumn(ids[1], "UseCount"), 0);
    EXPECT_EQ(attribute(1), 0x21);
    EXPECT_TRUE(log.contains("Failed to fetch clientInfo for clientId[101]"));
}

TEST_F(DeviceControllerPruner, AFailedScanWritesNothingEvenWithACandidateRead) {
    const std::vector<int> ids = mountPathWith(1, {{17, 0, 2}, {14, 0, 0}});
    db::injectFailure("MMS2GetDevicePathsForMountPath", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    EXPECT_EQ(controllers.setPrunerMAForCloudMountPath(1, nullptr), -1);
    EXPECT_EQ(controllerColumn(ids[0], "UseCount"), 0);
    EXPECT_EQ(attribute(1), 0x21);

    db::clearInjectedFailures();
    mountPathWith(2, {{14, 0, 2}});
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update});
    CaptureLog log;
    EXPECT_EQ(controllers.setPrunerMAForCloudMountPath(2, nullptr), -1);
    EXPECT_TRUE(log.contains("Unset microPruning for mount path [2]."));
    EXPECT_EQ(attribute(2), 0x21);
}

}  // namespace
}  // namespace mmdb::test
