// Installing a library: the defaults of its type, its final name and alias, its spare pools, and
// all or nothing.
#include <gtest/gtest.h>

#include <string>

#include "Db/Tbl/MMConfigs.h"
#include "Db/Tbl/MMLibraryType.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Eight library types are inserted with serial ids. A stored library's mount timeout of 100+type
// and unmount timeout of 200+type show which type's defaults it copied.
class LibraryInstall : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (int id = 1; id <= 8; ++id) {  // serial ids: the n-th row is type n
            MMLibraryType_t type;
            type.MountTimeoutSec = 100 + id;
            type.UnmountTimeoutSec = 200 + id;
            type.CacheMountTimeSec = 60;
            put<MMLibraryType>(type);
        }
    }
    void TearDown() override {
        db::clearInjectedFailures();
        LibraryTest::TearDown();
    }
    // This writes the configuration row that install reads for the scratch pool's low water mark.
    void lowWaterMarkSetting(int value) {
        MMConfigs_t row;
        std::snprintf(row.name, sizeof row.name, "%s", mmdb::configkey::kLowWatermarkThreshold);
        row.value = value;
        put<MMConfigs>(row);
    }
    // The pool names come back in SpareGroupId order, which is creation order. The list is freed
    // with BaseDeleteList before returning.
    std::vector<std::string> poolsOf(int libraryId) {
        MMSpareGroup_t* list = nullptr;
        int count = 0;
        std::string where = "LibraryId = " + std::to_string(libraryId);
        char order[] = "SpareGroupId";
        EXPECT_EQ(rows.listForQuery<MMSpareGroup>(where.data(), order, list, count, nullptr, __FILE__, __LINE__), 0);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(list[i].SpareGroupName);
        rows.BaseDeleteList(list, __FILE__, __LINE__);
        return names;
    }
    MMLibraryDB libraries{logger};
};

TEST_F(LibraryInstall, DefaultsNameAliasAndPoolsFollowTheType) {
    lowWaterMarkSetting(33);
    const std::vector<std::string> five{"Default Scratch", "Retired Media", "Foreign Media", "Overwrite Protect Media",
                                        "Catalog Media"};
    std::vector<std::string> six = five;
    six.push_back("Cleaning Media");
    struct Case {
        int type;
        int subType;
        const char* alias;
        const char* guid;
        const char* expectedAlias;  // "%d" stands for the id
        int attribute;
        int extended;
        int cachePeriod;
        std::vector<std::string> pools;
    };
    // Without a GUID, type 1 gets six pools, including Cleaning Media; with a GUID it gets five. A
    // given alias is kept. Subtype 3 prefixes LS to the alias and uses a cache period of 300. Type
    // 3 gets the name as its alias, other attributes and no pools.
    for (const Case& c : {
             Case{1, 0, "", "", "VEND MODEL %d", 0xF03C0, 0x2, 60, six},
             Case{1, 0, "", "G-1", "VEND MODEL %d", 0xF03C0, 0x2, 60, five},
             Case{8, 0, "Mine", "", "Mine", 0xF03C0, 0x2, 60, six},
             Case{1, 3, "", "", "LS VEND MODEL %d", 0xF03C0, 0x2, 300, six},
             Case{3, 0, "", "", "Lib%d", 0xF0200, 0x40001, 60, {}},
         }) {
        MMLibrary_t rec = libraryRecord("Lib", c.type);
        std::snprintf(rec.AliasName, sizeof rec.AliasName, "%s", c.alias);
        std::snprintf(rec.ExternalGUID, sizeof rec.ExternalGUID, "%s", c.guid);
        rec.LibrarySubType = c.subType;
        int id = 0;
        // Each case gets a distinct scratch GUID, so the Default Scratch pool of each install can
        // be matched to it.
        const std::string guid = "SCRATCH-" + std::to_string(c.type) + "-" + std::to_string(c.subType) + c.alias + c.guid;
        ASSERT_EQ(libraries.installLibrary(rec, guid.c_str(), id, nullptr), 0)
            << c.type << " " << libraries.getErrorCode() << " " << libraries.getLastErrorText();
        // Install writes the new id into the caller's record and rewrites its alias.
        EXPECT_EQ(rec.LibraryId, id);
        MMLibrary_t stored;
        ASSERT_EQ(libraries.getInfo(id, stored, nullptr), 0);
        char alias[64];
        std::snprintf(alias, sizeof alias, c.expectedAlias, id);
        // The stored name is the given prefix followed by the new id, for example Lib7.
        EXPECT_EQ(std::string(stored.LibraryName), "Lib" + std::to_string(id));
        EXPECT_STREQ(stored.AliasName, alias);
        EXPECT_STREQ(rec.AliasName, alias);
        EXPECT_EQ(stored.LibrarySoftState, 1);
        EXPECT_EQ(stored.LibraryEnabled, 1);
        EXPECT_EQ(stored.LibraryInstallTime, kNow);
        EXPECT_EQ(stored.MountTimeoutSec, 100 + c.type);
        EXPECT_EQ(stored.UnmountTimeoutSec, 200 + c.type);
        EXPECT_EQ(stored.LibraryAttribute, c.attribute);
        EXPECT_EQ(stored.ExtendedAttributes, c.extended);
        EXPECT_EQ(stored.CacheMountPeriodInSec, c.cachePeriod);
        EXPECT_EQ(stored.origTRId, 2);
        EXPECT_EQ(poolsOf(id), c.pools) << c.type << " " << c.guid;
        // Only type 3 is checked for the threshold and water-mark values 85, 15, 15 and 30.
        if (c.type == 3) {
            EXPECT_EQ(stored.ThresholdPercentage, 85);
            EXPECT_EQ(stored.ThresholdVariation, 15);
            EXPECT_EQ(stored.LowWaterMarkMB, 15);
            EXPECT_EQ(stored.WarningWaterMark, 30);
        }
        if (!c.pools.empty()) {
            MMSpareGroup_t scratch;
            std::string where = "SpareGroupName = 'Default Scratch' AND LibraryId = " + std::to_string(id);
            ASSERT_EQ(rows.rowForQuery<MMSpareGroup>(where.data(), scratch, nullptr), 0);
            // The scratch pool takes its low water mark of 33 from the configuration row written
            // at the start of the test.
            EXPECT_EQ(scratch.LowWaterMark, 33);
            EXPECT_EQ(scratch.ExternalGUID, guid);
        }
    }
}

// With no configuration row, install logs the failed read and goes on with 20 rather than failing.
TEST_F(LibraryInstall, WithoutTheSettingTheScratchPoolsLowWaterMarkIs20) {
    CaptureLog log;
    MMLibrary_t rec = libraryRecord("Lib", 1);
    int id = 0;
    ASSERT_EQ(libraries.installLibrary(rec, "", id, nullptr), 0);
    MMSpareGroup_t scratch;
    std::string where = "SpareGroupType = 2";
    ASSERT_EQ(rows.rowForQuery<MMSpareGroup>(where.data(), scratch, nullptr), 0);
    EXPECT_EQ(scratch.LowWaterMark, 20);
    EXPECT_TRUE(log.contains("Failed to get default low watermark for new library [Lib"));
    EXPECT_TRUE(log.contains("Continue with default as 20."));
}

// Success and failure alike free the heap description and set Descript to null, so the caller must
// not free it again.
TEST_F(LibraryInstall, RefusalsAndFailuresLeaveNothingAndNoDescription) {
    auto withDescription = [&](const char* prefix) {
        MMLibrary_t rec = libraryRecord(prefix, 1);
        rec.Descript = new char[5]{"desc"};
        return rec;
    };
    MMLibrary_t rec = withDescription("Lib");
    int id = -1;
    // A null scratch GUID is refused with 109 before anything is written.
    EXPECT_EQ(libraries.installLibrary(rec, nullptr, id, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 109);
    EXPECT_EQ(rec.Descript, nullptr);

    // Nine libraries are made first, so the id the next install would take has two digits, and the
    // 127-character prefix becomes too long, refused with 112.
    for (int i = 0; i < 9; ++i) library(("pad" + std::to_string(i)).c_str());
    const std::string prefix(127, 'p');  // with a two-digit id: 129 characters
    rec = withDescription(prefix.c_str());
    EXPECT_EQ(libraries.installLibrary(rec, "", id, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 112);
    EXPECT_EQ(rec.Descript, nullptr);

    // The third spare-pool insert fails. Only the nine padding libraries remain, and no pool
    // survives, so the library row and its first two pools are undone together.
    db::injectFailure("MMSpareGroup", 1105, {.operations = db::Op::Insert, .passFirst = 2});
    rec = withDescription("Lib");
    EXPECT_EQ(libraries.installLibrary(rec, "", id, nullptr), -1);
    EXPECT_EQ(rec.Descript, nullptr);
    EXPECT_EQ(countOf<MMLibrary>(), 9);
    EXPECT_EQ(countOf<MMSpareGroup>(), 0);

    rec = withDescription("Lib");
    EXPECT_EQ(libraries.installLibrary(rec, "", id, nullptr), 0);
    EXPECT_EQ(rec.Descript, nullptr);
}

}  // namespace
}  // namespace mmdb::test
