/*
 * Tests of reading settings through ZKPlatformInfo, the ZKPI accessors, ZKGlobalParam and
 * mmdb::config. The fixture writes a settings file into a temporary directory, points MMDB_CONFIG
 * at it and reloads. Its TearDown clears overrides, unsets the variable and reloads, so no test's
 * settings reach another. Section and key lookups ignore case. Numbers go into unsigned outputs;
 * absent or non-numeric entries return false and keep the caller's value. Overrides win over the
 * file until they are cleared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "Platform/Config/Settings.h"
#include "Platform/Config/ZKGlobalParam.h"
#include "Platform/Config/ZKPlatformAccessors.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "tests/support/TempDir.h"

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = dir_ / "mmdb.ini";
        // Section and key spellings here differ in case from some lookups below, on purpose.
        std::ofstream(file) << "; settings of the test\n"
                               "[MediaManager]\n"
                               "DB_MAX_RETRY_TIMES = -1\n"
                               "MMRefreshVolumeSizeInDays = 7\n"
                               "Big = 0x100000000\n"
                               "Word = seven\n"
                               "LogMemoryForDBInterface = 1\n"
                               "[quenwold]\n"
                               "hostname = central.example\n"
                               "ClientName = central\n"
                               "[GlobalParam]\n"
                               "EnableStoragePool = 1\n"
                               "TooBig = 3000000000\n";
        setenv("MMDB_CONFIG", file.c_str(), 1);
        mmdb::config::reload();
    }
    void TearDown() override {
        mmdb::config::clearOverrides();
        unsetenv("MMDB_CONFIG");
        mmdb::config::reload();
    }

    mmdb::test::TempDir dir_;
    ZKPlatformInfo info_;
};

TEST_F(Settings, ReadsTheFileWithoutRegardToCase) {
    unsigned long days = 0;
    // All-lowercase names still find the mixed-case section and key of the file.
    EXPECT_TRUE(info_.getNumber("mediamanager", "mmrefreshvolumesizeindays", &days));
    EXPECT_EQ(days, 7u);
    std::string host;
    EXPECT_TRUE(info_.getString("Quenwold", "HostName", host));
    EXPECT_EQ(host, "central.example");

    ZKPI_PlatformBase platform;
    platform.setFocus(ZKPI_Focus::getFocus());
    EXPECT_EQ(platform.getQuenwoldHostName(), "central.example");
    EXPECT_EQ(platform.getQuenwoldClientName(), "central");
    EXPECT_NE(ZKPI_MediaManager().getLogMemoryForDBInterface(), 0u);
}

TEST_F(Settings, NegativeNumbersReadBackAsSignedAndWideOnesKeep64Bits) {
    unsigned long retries = 3;
    EXPECT_TRUE(info_.getNumber("MediaManager", "DB_MAX_RETRY_TIMES", &retries));
    // A -1 read into an unsigned long comes back as -1 once cast to a signed 64-bit value.
    EXPECT_EQ(static_cast<std::int64_t>(retries), -1);

    unsigned long big = 0;
    EXPECT_TRUE(info_.getNumber("MediaManager", "Big", &big));
    EXPECT_EQ(big, 0x100000000ul);
    unsigned int low = 99;
    EXPECT_TRUE(info_.getNumber("MediaManager", "Big", &low));
    EXPECT_EQ(low, 0u);  // the 32-bit form keeps the low half
}

TEST_F(Settings, AbsentOrNonNumericSettingsLeaveTheCallersDefault) {
    unsigned long wide = 3;
    unsigned int narrow = 4;
    EXPECT_FALSE(info_.getNumber("MediaManager", "NoSuchKey", &wide));
    EXPECT_FALSE(info_.getNumber("NoSuchSection", "DB_MAX_RETRY_TIMES", &narrow));
    EXPECT_FALSE(info_.getNumber("MediaManager", "Word", &wide));
    EXPECT_EQ(wide, 3u);
    EXPECT_EQ(narrow, 4u);
    std::string text = "kept";
    EXPECT_FALSE(info_.getString("Quenwold", "Nothing", text));
    EXPECT_EQ(text, "kept");

    // A value that fits in 32 bits reads into the int. 3000000000 does not fit, so the call
    // returns false and param keeps its 5.
    int param = 0;
    EXPECT_TRUE(ZKGlobalParam::get("EnableStoragePool", param, nullptr));
    EXPECT_EQ(param, 1);
    param = 5;
    EXPECT_FALSE(ZKGlobalParam::get("TooBig", param, nullptr));  // outside 32 bits
    EXPECT_FALSE(ZKGlobalParam::get("Missing", param, nullptr));
    EXPECT_EQ(param, 5);
}

TEST_F(Settings, OverridesWinOverTheFileUntilCleared) {
    // An override given in other letter case replaces the file's -1. An override can also add a
    // key the file lacks.
    mmdb::config::setOverride("MEDIAMANAGER", "db_max_retry_times", "10");
    unsigned long retries = 3;
    EXPECT_TRUE(info_.getNumber("MediaManager", "DB_MAX_RETRY_TIMES", &retries));
    EXPECT_EQ(retries, 10u);
    mmdb::config::setOverride("Locks", "Directory", "/tmp/x");
    EXPECT_EQ(mmdb::config::get("locks", "directory"), "/tmp/x");

    mmdb::config::clearOverride("MediaManager", "DB_MAX_RETRY_TIMES");
    // With the override cleared, the file's -1 shows again as all bits set.
    EXPECT_EQ(mmdb::config::getNumber("MediaManager", "DB_MAX_RETRY_TIMES"), std::uint64_t(-1));
    mmdb::config::clearOverrides();
    EXPECT_EQ(mmdb::config::get("Locks", "Directory"), std::nullopt);
}

// A named file that is missing and no variable at all both give no settings. The accessor then
// reads 0, where the file's 1 gave a nonzero value.
TEST_F(Settings, NoFileMeansNoSettings) {
    setenv("MMDB_CONFIG", (dir_ / "missing.ini").c_str(), 1);
    mmdb::config::reload();
    EXPECT_EQ(mmdb::config::get("MediaManager", "DB_MAX_RETRY_TIMES"), std::nullopt);
    unsetenv("MMDB_CONFIG");
    mmdb::config::reload();
    EXPECT_EQ(mmdb::config::get("MediaManager", "DB_MAX_RETRY_TIMES"), std::nullopt);
    EXPECT_EQ(ZKPI_MediaManager().getLogMemoryForDBInterface(), 0u);
}

}  // namespace
