// Index-cache texts: stored whole, and the password never in a log line (failure lines on).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Index-cache texts of full length with quotes are stored whole; the password never reaches a
// log line, whether the statement succeeds or fails (failure lines on).
class IndexCache : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        markerExisted = std::filesystem::exists(kMMDBDebugMarkerFile);
        if (!markerExisted) std::fclose(std::fopen(kMMDBDebugMarkerFile, "w"));
    }
    void TearDown() override {
        if (!markerExisted) std::filesystem::remove(kMMDBDebugMarkerFile);
        HostFixture::TearDown();
    }
    bool markerExisted = false;
};

TEST_F(IndexCache, LongTextsWithQuotesAreStoredWholeAndThePasswordIsNeverLogged) {
    const int id = addHost("mover");
    MMHost_t row;
    const std::string user = "o'user" + std::string(1018, 'u');              // 1,024 characters
    const std::string secret = "s3cr'et" + std::string(2041, 'p');           // 2,048 characters
    const std::string path = "C:\\it's\\" + std::string(1016, 'x');         // 1,024 characters
    std::snprintf(row.IndexCacheUser, sizeof row.IndexCacheUser, "%s", user.c_str());
    std::snprintf(row.IndexCachePassword, sizeof row.IndexCachePassword, "%s", secret.c_str());
    std::snprintf(row.IndexCachePathName, sizeof row.IndexCachePathName, "%s", path.c_str());
    row.IsIndexShared = 1;

    CaptureLog log;
    ASSERT_EQ(hosts.setIndexCacheInfo(id, row, nullptr), 0);
    MMHost_t stored = host(id);
    EXPECT_EQ(stored.IndexCacheUser, user);
    EXPECT_EQ(stored.IndexCachePassword, secret);
    EXPECT_EQ(stored.IndexCachePathName, path);
    EXPECT_EQ(stored.IsIndexShared, 1);

    row.IsIndexShared = 0;
    row.IndexCachePassword[0] = 'S';
    ASSERT_EQ(hosts.setIndexCacheInfoWithOutShare(id, row, nullptr), 0);
    stored = host(id);
    EXPECT_EQ(stored.IsIndexShared, 1);  // left as it was
    EXPECT_EQ(stored.IndexCachePassword[0], 'S');

    db::injectFailure("MMHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.setIndexCacheInfo(id, row, nullptr), -1);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.contains("3cr"));
    EXPECT_FALSE(log.contains("pppppppp"));
    EXPECT_STRNE(hosts.getLastErrorText(), "");
    EXPECT_EQ(std::string(hosts.getLastErrorText()).find("pppppppp"), std::string::npos);
}

}  // namespace
}  // namespace mmdb::test
