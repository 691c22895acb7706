// Library settings: the setters with their checks and exact value types, the attribute words with
// their side effects, inventory bookkeeping, and the queries beside them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Db/Tbl/MMDataPath.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMountPath.h"
#include "Db/Tbl/MMVolume.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/DB/StandIns.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// lib reads a library back through getInfo. A failed read is recorded as a test failure, but the
// record is still returned.
class LibrarySettings : public LibraryTest {
protected:
    MMLibrary_t lib(int id) {
        MMLibrary_t rec;
        EXPECT_EQ(libraries.getInfo(id, rec, nullptr), 0);
        return rec;
    }
    MMLibraryDB libraries{logger};
};

TEST_F(LibrarySettings, OneColumnSettersWriteTheirValueWhole) {
    const int id = library("L");
    const long big = 3'000'000'000L;  // above 2^31
    using Set = std::function<MmStatus(int)>;
    using Get = std::function<long long(const MMLibrary_t&)>;
    // Each case writes through one setter and reads the column back. Values above 2^31 must come
    // back whole, not cut to 32 bits.
    struct Case { const char* what; Set set; Get get; long long value; };
    // Some getters fold two columns into one number. Read retry: interval big+4 plus 3 attempts
    // gives big+7. Mailslot: start 1000 times 10 plus direction 1 gives 10001. Service time is the
    // fixture's fixed kNow, and the sited flag true is stored as 1.
    const Case cases[] = {
        {"TUR", [&](int l) { return libraries.setTURIntervalInSec(l, 17, nullptr); }, [](auto& r) { return r.TURIntervalInSec; }, 17},
        {"drives", [&](int l) { return libraries.setDriveCount(l, 4, nullptr); }, [](auto& r) { return r.DriveCount; }, 4},
        {"warning", [&](int l) { return libraries.setWarningLowWaterMarkMB(l, 70, nullptr); }, [](auto& r) { return r.WarningWaterMark; }, 70},
        {"attribute", [&](int l) { return libraries.setLibraryAttribute(l, -1, nullptr); }, [](auto& r) { return r.LibraryAttribute; }, -1},
        {"mount", [&](int l) { return libraries.setMountTimeout(l, 90, nullptr); }, [](auto& r) { return r.MountTimeoutSec; }, 90},
        {"unmount", [&](int l) { return libraries.setUnmountTimeout(l, 91, nullptr); }, [](auto& r) { return r.UnmountTimeoutSec; }, 91},
        {"use within", [&](int l) { return libraries.setUseWithinDaysInSec(l, big, nullptr); }, [](auto& r) { return r.UseWithinDaysInSec; }, big},
        {"clean", [&](int l) { return libraries.setDriveCleanInterval(l, big + 1, nullptr); }, [](auto& r) { return r.DriveCleanIntervalInSec; }, big + 1},
        {"overwrite", [&](int l) { return libraries.setOverwriteTimeInSec(l, big + 2, nullptr); }, [](auto& r) { return r.StdAlnMedRetentionTime; }, big + 2},
        {"next check", [&](int l) { return libraries.updateNextChkTime(l, big + 3, nullptr); }, [](auto& r) { return r.StdAlnNextChkTime; }, big + 3},
        {"read retry", [&](int l) { return libraries.setReadRetryIntvlAndAtmpt(l, big + 4, 3, nullptr); }, [](auto& r) { return r.ReadRetryIntervalInSec + r.ReadRetryAttempts; }, big + 7},
        {"media type", [&](int l) { return libraries.setDefaultMediaType(l, 2008, nullptr); }, [](auto& r) { return r.DefaultMediaTypeId; }, 2008},
        {"inventory", [&](int l) { return libraries.setInventoryInProgress(l, MmInventoryType{7}, nullptr); }, [](auto& r) { return r.InventoryInProgress; }, 7},
        {"inventory time", [&](int l) { return libraries.setLastInventoryTime(l, 1234, nullptr); }, [](auto& r) { return r.LastFullInventoryTime; }, 1234},
        {"sited", [&](int l) { return libraries.setConvertedToSited(l, true, nullptr); }, [](auto& r) { return r.IsConvertedToSited; }, 1},
        {"cache", [&](int l) { return libraries.setCacheMountPeriod(l, 45, nullptr); }, [](auto& r) { return r.CacheMountPeriodInSec; }, 45},
        {"percentage", [&](int l) { return libraries.setThresholdPercentage(l, 80, nullptr); }, [](auto& r) { return r.ThresholdPercentage; }, 80},
        {"variation", [&](int l) { return libraries.setThresholdVariation(l, 12, nullptr); }, [](auto& r) { return r.ThresholdVariation; }, 12},
        {"vtl", [&](int l) { return libraries.setVTLType(l, 2, nullptr); }, [](auto& r) { return r.VTLType; }, 2},
        {"out of space", [&](int l) { return libraries.setOutOfSpaceAlertInDays(l, 9, nullptr); }, [](auto& r) { return r.OutOfSpaceAlertInDays; }, 9},
        {"service", [&](int l) { return libraries.updateServiceTime(l, nullptr); }, [](auto& r) { return r.LastServiceTime; }, kNow},
        {"mailslot", [&](int l) { return libraries.setVirtualMailslot(l, 1000, 1, nullptr); }, [](auto& r) { return r.StartVMSElementAddress * 10 + r.VMSDirection; }, 10001},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.set(id), 0) << c.what << ": " << libraries.getLastErrorText();
        EXPECT_EQ(c.get(lib(id)), c.value) << c.what;
        // A setter aimed at an id with no row returns 0; an update that matches nothing is not an
        // error.
        EXPECT_EQ(c.set(id + 50), 0) << c.what;  // no such library: nothing to change
    }
    // updateMounts adds to the stored count rather than replacing it: 0 + 3 + 4 = 7.
    ASSERT_EQ(libraries.updateMounts(id, 3, nullptr), 0);
    ASSERT_EQ(libraries.updateMounts(id, 4, nullptr), 0);
    EXPECT_EQ(lib(id).NumberOfMounts, 7);
    // The library table has no reserve-space column.
    EXPECT_EQ(libraries.setMagneticReserveSpace(id, 10, nullptr), -1);
    // The refused reserve-space setter leaves code 289.
    EXPECT_EQ(libraries.getErrorCode(), 289);
}

TEST_F(LibrarySettings, TextSettersCheckNullLengthAndKeepQuotesAsData) {
    const int id = library("L");
    using Set = std::function<MmStatus(const char*)>;
    // Per setter: the greatest accepted length, and whether the empty text is allowed (only
    // firmware refuses it, with 111). Config and private take 256, firmware and serial 32, WWN 64
    // and alias 512.
    struct Case { const char* what; Set set; std::size_t greatest; bool emptyOk; std::function<std::string()> get; };
    const Case cases[] = {
        {"config", [&](const char* t) { return libraries.setConfigParam(id, t, nullptr); }, 256, true, [&] { return std::string(lib(id).ConfigParams); }},
        {"firmware", [&](const char* t) { return libraries.setFirmwareRevision(id, t, nullptr); }, 32, false, [&] { return std::string(lib(id).FirmwareRevision); }},
        {"serial", [&](const char* t) { return libraries.setSerialNumber(id, t, nullptr); }, 32, true, [&] { return std::string(lib(id).SerialNumber); }},
        {"wwn", [&](const char* t) { return libraries.setWWNNumber(id, t, nullptr); }, 64, true, [&] { return std::string(lib(id).WWNNumber); }},
        {"private", [&](const char* t) { return libraries.setPrivateData(id, t, nullptr); }, 256, true, [&] { return std::string(lib(id).PrivateData); }},
        {"alias", [&](const char* t) { return libraries.setAliasName(id, t, nullptr); }, 512, true, [&] { return std::string(lib(id).AliasName); }},
    };
    for (const Case& c : cases) {
        // Null is refused with 109 before the row is touched.
        EXPECT_EQ(c.set(nullptr), -1) << c.what;
        EXPECT_EQ(libraries.getErrorCode(), 109) << c.what;
        const std::string longest(c.greatest, 'x');
        ASSERT_EQ(c.set(longest.c_str()), 0) << c.what;
        EXPECT_EQ(c.get(), longest) << c.what;
        EXPECT_EQ(c.set((longest + "x").c_str()), -1) << c.what;
        EXPECT_EQ(libraries.getErrorCode(), 112) << c.what;
        // A text refused as too long leaves the earlier value in place.
        EXPECT_EQ(c.get(), longest) << c.what;
        EXPECT_EQ(c.set(""), c.emptyOk ? 0 : -1) << c.what;
        if (!c.emptyOk) {
            EXPECT_EQ(libraries.getErrorCode(), 111) << c.what;
        }
        // The quote, semicolon and comment marker are stored and read back exactly as given.
        ASSERT_EQ(c.set("it's'; --"), 0) << c.what;
        EXPECT_EQ(c.get(), "it's'; --") << c.what;
    }
    // After every write, still exactly one library row.
    EXPECT_EQ(countOf<MMLibrary>(), 1);
}

TEST_F(LibrarySettings, TheWarningWaterMarkFollowsTheLowOneOnlyWhileUnset) {
    const int unset = library("Unset");
    const int set = library("Set");
    ASSERT_EQ(libraries.setWarningLowWaterMarkMB(set, 50, nullptr), 0);
    // Setting the low mark to 20 makes the unset warning mark 35. The library whose warning mark
    // was set to 50 keeps 50.
    for (int id : {unset, set}) ASSERT_EQ(libraries.setLowWaterMarkMB(id, 20, nullptr), 0);
    EXPECT_EQ(lib(unset).LowWaterMarkMB, 20);
    EXPECT_EQ(lib(unset).WarningWaterMark, 35);
    EXPECT_EQ(lib(set).WarningWaterMark, 50);
}

TEST_F(LibrarySettings, AttributeSideEffectsOnlyWhenBitOneFlips) {
    // A disk library starting with extended bit 0x1, plus one media with one volume. The volume
    // gets a VolumeFullReason of 42000 only when bit 0x1 goes from clear to set in mark-full mode.
    MMLibrary_t rec = libraryRecord("Disk", 3);
    rec.ExtendedAttributes = 0x1;
    const int id = put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
    MMMedia_t m;
    std::snprintf(m.BarCode, sizeof m.BarCode, "%s", "M1");
    m.LibraryId = id;
    const int mediaId = put<MMMedia>(m, &MMMedia_t::MediaId);
    MMVolume_t volume;
    volume.MediaId = mediaId;
    put<MMVolume>(volume);
    auto fullMarks = [&] { return countOf<MMVolume>("VolumeFullReason = 42000"); };
    // Trace: 0x3 keeps bit 0x1 set, so nothing is marked. 0x2 in EXTENDED mode clears it but takes
    // no media step. LIBRARY mode writes LibraryAttribute only. Then 0x1 in mark-full mode sets
    // the bit again and marks the one volume.
    ASSERT_EQ(libraries.setLibraryAttributes(id, 0x3, LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL, nullptr), 0);  // bit 1 kept
    EXPECT_EQ(fullMarks(), 0);
    ASSERT_EQ(libraries.setLibraryAttributes(id, 0x2, LIBRARY_ATTRIBUTES_EXTENDED, nullptr), 0);  // no media step
    EXPECT_EQ(fullMarks(), 0);
    EXPECT_EQ(lib(id).ExtendedAttributes, 0x2);
    ASSERT_EQ(libraries.setLibraryAttributes(id, 0x7, LIBRARY_ATTRIBUTES_LIBRARY, nullptr), 0);
    EXPECT_EQ(lib(id).LibraryAttribute, 0x7);
    EXPECT_EQ(fullMarks(), 0);
    ASSERT_EQ(libraries.setLibraryAttributes(id, 0x1, LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL, nullptr), 0);
    EXPECT_EQ(fullMarks(), 1);
    EXPECT_EQ(lib(id).ExtendedAttributes, 0x1);
    // The single-word setter writes ExtendedAttributes directly, here clearing it to 0.
    ASSERT_EQ(libraries.setLibraryExtendedAttribute(id, 0x0, nullptr), 0);
    EXPECT_EQ(lib(id).ExtendedAttributes, 0x0);
    // Both calls run before the loop. Each on a missing library returns -1, and code 261 is left.
    for (MmStatus answer : {libraries.setLibraryExtendedAttribute(id + 9, 1, nullptr),
                            libraries.setLibraryAttributes(id + 9, 1, LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL, nullptr)}) {
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(libraries.getErrorCode(), 261);
    }
}

TEST_F(LibrarySettings, TheInventoryJobIdRoundTripsAbove2To32) {
    const int id = library("L");
    // 5 is stored as InventoryJobId_h. The low part 0xFFFFFFF0 lies above 2^31, so the round trip
    // proves both halves are rebuilt unsigned into the 64-bit id.
    const long long job = (5LL << 32) + 0xFFFFFFF0LL;
    ASSERT_EQ(libraries.setInventoryJobId(id, job, nullptr), 0);
    EXPECT_EQ(lib(id).InventoryJobId_h, 5);
    long long out = -7;
    // With no inventory in progress, getInventoryJobId returns 0 and leaves out as it was.
    ASSERT_EQ(libraries.getInventoryJobId(id, &out, nullptr), 0);
    EXPECT_EQ(out, -7);  // no inventory in progress: untouched
    ASSERT_EQ(libraries.setInventoryInProgress(id, MM_INVENTORY_STAND_ALONE_CHECK, nullptr), 0);
    ASSERT_EQ(libraries.getInventoryJobId(id, &out, nullptr), 0);
    EXPECT_EQ(out, job);
    // A negative job id makes the read return -1.
    ASSERT_EQ(libraries.setInventoryJobId(id, -3, nullptr), 0);
    EXPECT_EQ(libraries.getInventoryJobId(id, &out, nullptr), -1);

    bool running = true;
    MMLibrary_t rec;
    // No library holds the job, so the answer is 0 with running false. Once one library holds it,
    // running is true and rec is that library. Two libraries holding the same job give -1 with
    // running false.
    ASSERT_EQ(libraries.checkInventoryJobRunning(job, running, rec, nullptr), 0);
    EXPECT_FALSE(running);
    ASSERT_EQ(libraries.setInventoryJobId(id, job, nullptr), 0);
    ASSERT_EQ(libraries.checkInventoryJobRunning(job, running, rec, nullptr), 0);
    EXPECT_TRUE(running);
    EXPECT_EQ(rec.LibraryId, id);
    const int other = library("Other");
    ASSERT_EQ(libraries.setInventoryJobId(other, job, nullptr), 0);
    EXPECT_EQ(libraries.checkInventoryJobRunning(job, running, rec, nullptr), -1);
    EXPECT_FALSE(running);
}

TEST_F(LibrarySettings, StandAloneInventoriesAreResetAfter600Seconds) {
    struct Case { int type; long nextCheck; int inProgress; int after; };
    std::vector<std::pair<int, int>> made;
    // Only the cases 601 seconds old with value 5, of types 4 and 5, are reset to 0. Exactly 600
    // seconds old is kept, type 1 is kept however old, and value 3 is kept. So the age test is
    // strictly above 600.
    for (const Case c : {Case{4, static_cast<long>(kNow - 601), 5, 0}, Case{5, static_cast<long>(kNow - 601), 5, 0},
                         Case{4, static_cast<long>(kNow - 600), 5, 5}, Case{1, static_cast<long>(kNow - 9000), 5, 5},
                         Case{4, static_cast<long>(kNow - 9000), 3, 3}}) {
        const int id = library(("L" + std::to_string(made.size())).c_str(), c.type);
        ASSERT_EQ(libraries.updateNextChkTime(id, c.nextCheck, nullptr), 0);
        ASSERT_EQ(libraries.setInventoryInProgress(id, MmInventoryType{c.inProgress}, nullptr), 0);
        made.emplace_back(id, c.after);
    }
    ASSERT_EQ(libraries.resetAllInventoryInProgressForStandAlone(nullptr), 0);
    for (auto [id, after] : made) EXPECT_EQ(lib(id).InventoryInProgress, after) << id;
    // The general reset clears every library, whatever its type or age.
    ASSERT_EQ(libraries.resetAllInventoryInProgress(nullptr), 0);
    for (auto [id, after] : made) EXPECT_EQ(lib(id).InventoryInProgress, 0);

    // The interval is stored, and the next check time becomes kNow + 3600.
    ASSERT_EQ(libraries.setStdAlnMediaChkInterval(made[0].first, 3600, nullptr), 0);
    EXPECT_EQ(lib(made[0].first).StdAlnNextChkTime, kNow + 3600);
    EXPECT_EQ(lib(made[0].first).StdAlnChkIntervalInSec, 3600);
}

TEST_F(LibrarySettings, QueriesBesideTheSettings) {
    const int id = library("Disk", 3);
    long long total = -1;
    long long free = -1;
    // Id 0 is refused with 103 without raising the error flag, and total and free are left
    // untouched. A library with no mount paths gives total 0.
    EXPECT_EQ(libraries.getTotalCapacityAndFreeSpaceOnMagLib(0, total, free), -1);
    EXPECT_EQ(libraries.getErrorCode(), 103);
    EXPECT_FALSE(libraries.getErrorFlag());
    EXPECT_EQ(total, -1);
    ASSERT_EQ(libraries.getTotalCapacityAndFreeSpaceOnMagLib(id, total, free), 0);
    EXPECT_EQ(total, 0);

    // Answers -1 with code 261 until an MMOstrelinStorage row names a mount path of the library,
    // then 0.
    EXPECT_EQ(libraries.isOstrelinStorage(id, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 261);
    MMMountPath_t path;
    path.LibraryId = id;
    const int pathId = put<MMMountPath>(path, &MMMountPath_t::MountPathId);
    {
        std::string insert = "INSERT INTO MMOstrelinStorage (MountPathId) VALUES (" + std::to_string(pathId) + ")";
        ASSERT_EQ(db::executeSql(insert), 0);
    }
    EXPECT_EQ(libraries.isOstrelinStorage(id, nullptr), 0);

    bool mismatch = true;
    ASSERT_EQ(libraries.doesLibraryHaveDrivesWithDeviceIdMismatch(id, mismatch, nullptr), 0);
    EXPECT_FALSE(mismatch);
    db::injectFailure("MMDoesLibHaveDrvWithDeviceIdMismatch", 1105, {.operations = db::Op::Call});
    mismatch = true;
    // The flag is cleared first, so it can only be set by this call. On failure the answer is -1
    // with code 259 and the flag set, and mismatch is reset to false.
    libraries.setErrorFlag(false);
    EXPECT_EQ(libraries.doesLibraryHaveDrivesWithDeviceIdMismatch(id, mismatch, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 259);
    EXPECT_TRUE(libraries.getErrorFlag());
    EXPECT_FALSE(mismatch);
    db::clearInjectedFailures();

    // Quotes in the XML and the description are kept as written.
    ASSERT_EQ(libraries.setLibraryServerXMLConfig(id, "<config a='1'/>", nullptr), 0);
    EXPECT_STREQ(lib(id).LibSvrConfig, "<config a='1'/>");
    ASSERT_EQ(libraries.setDescription(id, "it's a disk", nullptr), 0);
    EXPECT_STREQ(lib(id).Descript, "it's a disk");

    const int masterPool = this->masterPool(id);
    const int drivePool = this->drivePool(masterPool);
    MMDataPath_t dataPath;
    dataPath.CopyId = 44;
    dataPath.DrivePoolId = drivePool;
    put<MMDataPath>(dataPath);
    // The copy is reached through the chain data path, drive pool, master pool, library. Copy 45
    // has no data path and gives an empty list.
    const auto [status, list] = libraries.getMagLibListByCopyId(44, nullptr);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LibraryId, id);
    EXPECT_TRUE(libraries.getMagLibListByCopyId(45, nullptr).second.empty());

    // Silo data: a volume with a silo status on a media of the library.
    bool silo = true;
    ASSERT_EQ(libraries.libraryHasSiloData(id, silo, nullptr), 0);
    EXPECT_FALSE(silo);
    MMMedia_t media;
    media.LibraryId = id;
    const int mediaId = put<MMMedia>(media, &MMMedia_t::MediaId);
    MMVolume_t volume;
    volume.MediaId = mediaId;
    volume.SiloStatus = 2;
    put<MMVolume>(volume);
    // A volume with SiloStatus 2 on the library's media makes the answer true. Another library id
    // gives false, and the output is overwritten with false.
    ASSERT_EQ(libraries.libraryHasSiloData(id, silo, nullptr), 0);
    EXPECT_TRUE(silo);
    ASSERT_EQ(libraries.libraryHasSiloData(id + 1, silo, nullptr), 0);
    EXPECT_FALSE(silo);
}

TEST_F(LibrarySettings, UpdateLibraryInfoRewritesTheDescriptiveColumnsAsData) {
    const int id = library("L");
    ASSERT_EQ(libraries.setLowWaterMarkMB(id, 30, nullptr), 0);
    MMLibrary_t rec = lib(id);
    std::snprintf(rec.LibraryName, sizeof rec.LibraryName, "%s", "new'name");
    // Quotes, statement text and printf-style sequences must be stored literally in every
    // rewritten column.
    std::snprintf(rec.AliasName, sizeof rec.AliasName, "%s", "alias'); DELETE FROM MMLibrary; --");
    std::snprintf(rec.LibraryVendor, sizeof rec.LibraryVendor, "%s", "V'");
    std::snprintf(rec.SerialNumber, sizeof rec.SerialNumber, "%s", "SN%d%s");
    std::snprintf(rec.PrivateData, sizeof rec.PrivateData, "%s", "100%");
    rec.LibraryTypeId = 4;
    rec.DriveCount = 6;
    rec.BaseAddress = 500;
    rec.LowWaterMarkMB = 99;  // not one of the rewritten columns
    ASSERT_EQ(libraries.updateLibraryInfo(rec, nullptr), 0) << libraries.getLastErrorText();
    const MMLibrary_t after = lib(id);
    EXPECT_STREQ(after.LibraryName, "new'name");
    EXPECT_STREQ(after.AliasName, "alias'); DELETE FROM MMLibrary; --");
    EXPECT_STREQ(after.LibraryVendor, "V'");
    EXPECT_STREQ(after.SerialNumber, "SN%d%s");
    EXPECT_STREQ(after.PrivateData, "100%");
    EXPECT_EQ(after.LibraryTypeId, 4);
    EXPECT_EQ(after.DriveCount, 6);
    EXPECT_EQ(after.BaseAddress, 500);
    // LowWaterMarkMB is not among the rewritten columns, so the 99 in the record is ignored and
    // the stored 30 stays.
    EXPECT_EQ(after.LowWaterMarkMB, 30);
}

}  // namespace
}  // namespace mmdb::test
