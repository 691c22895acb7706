// Mount-path passwords never reach a log line, also while failure lines are on and the update
// fails.
#include <cstdio>
#include <fstream>

#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class Secrets : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        addMountPath(1, 0, 1);
        std::ofstream(kMMDBDebugMarkerFile).put('\n');
    }
    void TearDown() override {
        std::remove(kMMDBDebugMarkerFile);
        MountPathTest::TearDown();
    }
};

TEST_F(Secrets, ThePasswordIsInNoLogLine) {
    CaptureLog log;
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(mountPaths.setUserNameAndPassword(1, "svc", "Pa55-very-secret", nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(log.lines().empty());  // the failure line was written
    EXPECT_FALSE(log.contains("Pa55-very-secret"));
    EXPECT_EQ(std::string(mountPaths.getLastErrorText()).find("Pa55-very-secret"), std::string::npos);
}

}  // namespace
}  // namespace mmdb::test
