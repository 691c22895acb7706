// Drive records: the insert checks and their order, the look-ups by each key, the lists whose
// filters carry meaning, the counts, the setters and the description procedure.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMResource.h"
#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/ListedValues.h"
#include "tests/support/TextWidthCases.h"

namespace mmdb::test {
namespace {

// Adds the drive records and a helper that turns a returned list into its DriveIds in list order.
class DriveRecords : public DriveFixture {
protected:
    std::vector<int> ids(MMDrive_t* list, int count) {
        return listed(drives, list, count, &MMDrive_t::DriveId);
    }

    MMDriveDB drives{logger};
};

// ---- checkValues --------------------------------------------------------------------------------

TEST_F(DriveRecords, CheckValuesFirstFailureDecides) {
    // Each case changes a valid row in one way and names the status expected, or 0 when the row
    // must pass.
    struct Case {
        const char* what;
        std::function<void(MMDrive_t&)> change;
        int status;  // 0: accepted
    };
    // The order of the checks shows in the cases. Empty required texts give 111 before anything
    // else. Unterminated or over-long texts give 112 before the value checks. A preset DriveId, a
    // negative media, master pool 0 and drive type 0 give 103.
    const Case cases[] = {
        {"valid row", [](MMDrive_t&) {}, 0},
        {"name of 1,024 and alias of 4,096 characters",
         [](MMDrive_t& r) {
             // Fills the name to 1,024 characters and the alias to 4,096, with the terminator at
             // those indexes. Both are accepted.
             std::memset(r.DriveName, 'n', 1024);
             r.DriveName[1024] = '\0';
             std::memset(r.AliasName, 'a', 4096);
             r.AliasName[4096] = '\0';
         },
         0},
        {"empty name", [](MMDrive_t& r) { r.DriveName[0] = '\0'; }, 111},
        {"empty vendor before an unterminated firmware and a drive id",
         [](MMDrive_t& r) {
             r.DriveVendor[0] = '\0';
             // Fills the whole buffer, leaving no terminator.
             std::memset(r.FirmwareRevision, 'f', sizeof r.FirmwareRevision);
             r.DriveId = 5;
         },
         111},
        {"empty model", [](MMDrive_t& r) { r.DriveModel[0] = '\0'; }, 111},
        {"unterminated firmware before a drive id",
         [](MMDrive_t& r) {
             std::memset(r.FirmwareRevision, 'f', sizeof r.FirmwareRevision);
             r.DriveId = 5;
         },
         112},
        {"unterminated GUID", [](MMDrive_t& r) { std::memset(r.ExternalGUID, 'g', sizeof r.ExternalGUID); }, 112},
        {"GUID of 33",
         [](MMDrive_t& r) {
             // A 33-character GUID passes. The look-up test below refuses 34.
             std::memset(r.ExternalGUID, 'g', 33);
             r.ExternalGUID[33] = '\0';
         },
         0},
        {"drive id 5 with valid texts", [](MMDrive_t& r) { r.DriveId = 5; }, 103},
        {"negative media", [](MMDrive_t& r) { r.MediaId = -1; }, 103},
        {"master pool 0", [](MMDrive_t& r) { r.MasterPoolId = 0; }, 103},
        {"drive type 0", [](MMDrive_t& r) { r.DriveTypeId = 0; }, 103},
    };
    for (const Case& c : cases) {
        // Every case starts from a row whose only texts are name, vendor and model, with pool mp1
        // and drive type 1.
        MMDrive_t row;
        std::strcpy(row.DriveName, "drive");
        std::strcpy(row.DriveVendor, "V");
        std::strcpy(row.DriveModel, "M");
        row.MasterPoolId = mp1;
        row.DriveTypeId = 1;
        c.change(row);
        // A new checker for each case keeps one case's error state from showing up in the next.
        MMDriveDB checker(logger);
        EXPECT_EQ(checker.checkValues(row), c.status == 0 ? 0 : -1) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(checker.getErrorCode(), c.status) << c.what;
            EXPECT_TRUE(checker.getErrorFlag()) << c.what;
        }
    }
}

// ---- Look-ups -----------------------------------------------------------------------------------

TEST_F(DriveRecords, ElementAddressMapsThroughTheLibrarysBaseAddressAndMasterPools) {
    MMDrive_t row;
    // getInfo with an element address maps it through the library's base address. The same address
    // 257 finds d2 in lib1 and nothing in lib2.
    ASSERT_EQ(drives.getInfo(257, lib1, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d2);
    ASSERT_EQ(drives.getInfo(500, lib2, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d3);
    ASSERT_EQ(drives.getInfo(256, lib1, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d1);

    // Address 257 in library 2 is drive number -242: no drive, and the row stays as it was.
    EXPECT_EQ(drives.getInfo(257, lib2, row, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // The not-found status comes with the database code 100.
    EXPECT_EQ(drives.getDBError(), 100);
    // The failed look-up leaves row holding d1 from the call before.
    EXPECT_EQ(row.DriveId, d1);
}

TEST_F(DriveRecords, SerialNumberIsFoundOnlyWithinItsLibrary) {
    MMDrive_t row;
    // The serial SN-1 is held by a drive in each library, so the look-up is limited to the library
    // given.
    ASSERT_EQ(drives.getInfo("SN-1", lib1, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d1);
    ASSERT_EQ(drives.getInfo("SN-1", lib2, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d3);
    EXPECT_EQ(drives.getInfo("SN-2", lib2, row, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(DriveRecords, ArgumentChecksOfTheLookUpsRunNoStatement) {
    // Any statement on the drive table would fail with 1105 and give 261.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Any, .failCount = 100});
    const std::string guid34(34, 'g');
    MMDrive_t row;
    struct Case {
        const char* what;
        std::function<int()> call;
        int status;
    };
    const Case cases[] = {
        {"media 0", [&] { return drives.getInfoByMid(0, row, nullptr); }, 103},
        {"controller 0", [&] { return drives.getInfoByDrvCtrlId(0, row, nullptr); }, 103},
        {"GUID of 34", [&] { return drives.getInfoByGUID(guid34.c_str(), row, nullptr); }, 112},
        {"null GUID", [&] { return drives.getInfoByGUID(nullptr, row, nullptr); }, 109},
        {"null name", [&] { return drives.getInfo(static_cast<const char*>(nullptr), row, nullptr); }, 109},
        {"null alias", [&] { return drives.getInfoByAliasName(nullptr, row, nullptr); }, 109},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(drives.getErrorCode(), c.status) << c.what;
        EXPECT_TRUE(drives.getErrorFlag()) << c.what;
    }
}

TEST_F(DriveRecords, LookUpsByGuidMediaControllerNameAndVolume) {
    const std::string guid33(33, 'g');
    // executeUpdateQuery takes writable character buffers, hence the arrays and s.data() instead
    // of string literals.
    char set[] = "MediaId = 77";
    char where[64];
    std::snprintf(where, sizeof where, "DriveId = %d", d2);
    ASSERT_EQ(drives.executeUpdateQuery(where, set, nullptr), 0);
    ASSERT_EQ(drives.setPrivateData(d2, "p", nullptr), 0);
    {
        // The block keeps the temporary statement text out of the rest of the test.
        std::string s = "ExternalGUID = '" + guid33 + "'";
        ASSERT_EQ(drives.executeUpdateQuery(where, s.data(), nullptr), 0);
    }
    MMVolume_t volume;
    // A volume on media 77, which d2 now holds, lets the volume look-ups find d2.
    volume.MediaId = 77;
    insert<MMVolume>(volume);

    MMDrive_t row;
    ASSERT_EQ(drives.getInfoByGUID(guid33.c_str(), row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d2);
    ASSERT_EQ(drives.getInfoByMid(77, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d2);
    ASSERT_EQ(drives.getInfoByDrvCtrlId(c1B, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d1);
    // Fixture drives are named drive-<master pool>-<number>, so this is d3.
    const std::string name = "drive-" + std::to_string(mp2) + "-1";
    ASSERT_EQ(drives.getInfo(name.c_str(), row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d3);
    ASSERT_EQ(drives.getInfoByVolumeAndDrivePool(volume.VolumeId, dpB1, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d2);
    // The same volume looked up with pool dpA2 finds no drive.
    EXPECT_EQ(drives.getInfoByVolumeAndDrivePool(volume.VolumeId, dpA2, row, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// ---- Lists and counts ---------------------------------------------------------------------------

TEST_F(DriveRecords, NonReservedListForADrivePoolLeavesOutReservedBrokenAndDisabledDrives) {
    MMDrive_t* list = nullptr;
    int count = -1;
    ASSERT_EQ(drives.getNonReservedListForDP(dpA1, list, count, nullptr), 0);
    // Both fixture drives of dpA1 are free at first.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2}));

    MMResource_t reservation;
    reservation.DriveId = d1;
    insert<MMResource>(reservation);
    ASSERT_EQ(drives.getNonReservedListForDP(dpA1, list, count, nullptr), 0);
    // The reservation takes d1 out of the list.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d2}));

    char where[64];
    std::snprintf(where, sizeof where, "DriveId = %d", d2);
    char broken[] = "DriveBroken = 1";
    ASSERT_EQ(drives.executeUpdateQuery(where, broken, nullptr), 0);
    ASSERT_EQ(drives.getNonReservedListForDP(dpA1, list, count, nullptr), 0);
    // With d2 broken as well, nothing is left, and an empty result comes back as a null list with
    // a count of 0.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    // Drive d1 reaches pool dpB1 too; its reservation keeps it out there as well.
    ASSERT_EQ(drives.getNonReservedListForDP(dpB1, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(DriveRecords, OccupiedListsLeaveOutDiskDrivesAndOrderByMedia) {
    // Marks a drive occupied with a given media. The media numbers 9, 5 and 1 make the media order
    // differ from the drive order.
    auto occupy = [&](int driveId, int mediaId) {
        char where[64];
        char set[64];
        std::snprintf(where, sizeof where, "DriveId = %d", driveId);
        std::snprintf(set, sizeof set, "DriveOccupied = 1, MediaId = %d", mediaId);
        ASSERT_EQ(drives.executeUpdateQuery(where, set, nullptr), 0);
    };
    // A disk drive at number 3 and, at number 4, a drive flagged occupied but with no media.
    const int disk = addDrive(mp1, 3, "SN-D", [](MMDrive_t& r) { r.DriveTypeId = kMagneticDriveTypeId; });
    const int empty = addDrive(mp1, 4, "SN-E", [](MMDrive_t& r) { r.DriveOccupied = 1; });
    occupy(d1, 9);
    occupy(d2, 5);
    occupy(disk, 1);

    MMDrive_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(drives.getOccupiedListWithMedia(lib1, list, count, nullptr), 0);
    // Leaves out the disk drive and the drive without media, and orders the rest by media: d2 (5)
    // before d1 (9).
    EXPECT_EQ(ids(list, count), (std::vector<int>{d2, d1}));
    ASSERT_EQ(drives.getOccupiedDriveList(lib1, list, count, nullptr), 0);
    // Keeps the drive without media but still leaves out the disk drive.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2, empty}));
    ASSERT_EQ(drives.getOccupiedListWithMediaForStandAlone(lib1, list, count, nullptr), 0);
    // The stand-alone list keeps the disk drive and orders by media: 1, 5, 9.
    EXPECT_EQ(ids(list, count), (std::vector<int>{disk, d2, d1}));
    ASSERT_EQ(drives.getOccupiedListForDP(dpB1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1}));
    ASSERT_EQ(drives.getOccupiedListForMP(mp1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2, disk})) << "occupied with a media, disk drives too";

    ASSERT_EQ(drives.getOccupiedDrives(lib1, count, nullptr), 0);
    // The occupied count takes all four occupied drives of lib1, the disk and media-less ones
    // included.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(drives.getTotalDrives(lib1, count, nullptr), 0);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(drives.getTotalDrives(lib2, count, nullptr), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(DriveRecords, LibraryListComesInDriveNumberOrder) {
    // Number 0 comes before the fixture's drives, whose names end in 1.
    const int first = addDrive(mp1, 0, "SN-0");  // inserted last, numbered first
    MMDrive_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(drives.getList(lib1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{first, d1, d2}));
    ASSERT_EQ(drives.getListInMasterPool(mp2, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{d3}));
    ASSERT_EQ(drives.getListOnDriveAgent(hostB, list, count, nullptr), 0);
    // In this list the drive added last also comes last, so it does not follow drive numbers.
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2, first}));
    // The drives of every drive agent but client 1 (host A here, the only one with a pool on
    // mp2); disk drives left out.
    ASSERT_EQ(hostA, 1);
    // Adds a disk drive to show that this list leaves such drives out.
    addDrive(mp1, 5, "SN-D", [](MMDrive_t& r) { r.DriveTypeId = kMagneticDriveTypeId; });
    ASSERT_EQ(drives.getListOnAllDriveAgents(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{d1, d2, first}));
}

TEST_F(DriveRecords, ListFailureComesBackNullWithCountZero) {
    // The first fetch on MMDrive passes and the ones after it fail with 1105.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    MMDrive_t* list = nullptr;
    int count = 0;
    EXPECT_EQ(drives.getList(lib1, list, count, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(DriveRecords, DriveIsOnlineOnlyWhenSoftEnabledEnabledAndGood) {
    bool online = false;
    ASSERT_EQ(drives.isDriveOnline(d1, online, nullptr), 0);
    EXPECT_TRUE(online);
    char where[64];
    std::snprintf(where, sizeof where, "DriveId = %d", d1);
    char broken[] = "DriveBroken = 1";
    ASSERT_EQ(drives.executeUpdateQuery(where, broken, nullptr), 0);
    ASSERT_EQ(drives.isDriveOnline(d1, online, nullptr), 0);
    EXPECT_FALSE(online);

    // Set to true first, so the check below shows a failed look-up does not touch the output.
    online = true;
    EXPECT_EQ(drives.isDriveOnline(9999, online, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(online);
}

// ---- Setters ------------------------------------------------------------------------------------

TEST_F(DriveRecords, ValidationResultOrsTheBitsAndSwapsNoThroughput) {
    ASSERT_EQ(drives.setDriveAttribute(d1, 0x5, nullptr), 0);
    // The bits are ORed into the existing attributes: 0x05 | 0x12 = 0x17. 300 must land in the
    // write column and 200 in the read column.
    ASSERT_EQ(drives.updateValidationResult(d1, 0x12, 300, 200, nullptr), 0);
    const MMDrive_t row = drive(d1);
    EXPECT_EQ(row.Attributes, 0x17);
    EXPECT_EQ(row.WriteThrougputMBsec, 300);
    EXPECT_EQ(row.ReadThrougputMBsec, 200);
}

TEST_F(DriveRecords, SingleColumnSettersWriteTheirColumnOnly) {
    // renameDrive writes AliasName and leaves DriveName alone.
    ASSERT_EQ(drives.renameDrive(d1, "renamed", nullptr), 0);
    // A time of 0 stamps the fixture's kNow. The later call with 1234 stores 1234.
    ASSERT_EQ(drives.setRMStatusUpdateTime(d1, 0, nullptr), 0);
    ASSERT_EQ(drives.setOpPhase(d1, static_cast<DriveOpPhase>(7), nullptr), 0);
    ASSERT_EQ(drives.setRequestId(d1, 42, nullptr), 0);
    // An empty serial number is accepted, unlike an empty firmware revision.
    ASSERT_EQ(drives.setSerialNumber(d1, "", nullptr), 0);
    ASSERT_EQ(drives.setQWUsingDrive(d1, "central's", nullptr), 0);
    ASSERT_EQ(drives.setDriveReadThroughputMBSec(d1, 11, nullptr), 0);
    ASSERT_EQ(drives.setDriveWriteThroughputMBSec(d1, 12, nullptr), 0);
    MMDrive_t row = drive(d1);
    EXPECT_STREQ(row.AliasName, "renamed");
    EXPECT_STREQ(row.DriveName, ("drive-" + std::to_string(mp1) + "-1").c_str());
    EXPECT_EQ(row.RMStatusUpdateTime, kNow);
    EXPECT_EQ(row.OpPhase, 7);
    EXPECT_EQ(row.RequestId, 42);
    EXPECT_STREQ(row.SerialNumber, "");
    EXPECT_STREQ(row.LSQWName, "central's");
    EXPECT_EQ(row.ReadThrougputMBsec, 11);
    EXPECT_EQ(row.WriteThrougputMBsec, 12);
    DriveOpPhase phase{};
    ASSERT_EQ(drives.getOpPhase(d1, phase, nullptr), 0);
    EXPECT_EQ(static_cast<int>(phase), 7);

    ASSERT_EQ(drives.setRMStatusUpdateTime(d1, 1234, nullptr), 0);
    EXPECT_EQ(drive(d1).RMStatusUpdateTime, 1234);
    // A drive that does not exist: the update matches nothing and succeeds.
    EXPECT_EQ(drives.setRequestId(9999, 1, nullptr), 0);
    MMDrive_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(drives.getListByRequestId(42, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), std::vector<int>{d1});
}

TEST_F(DriveRecords, TextSetterChecksRunBeforeAnyStatement) {
    // Every statement on MMDrive would fail, so each code other than the last can only come from a
    // check made before any statement.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Any, .failCount = 100});
    // Each length is one past a width the checks accept: 32, 64, 256 and 4,096.
    const std::string s33(33, 's'), s65(65, 'w'), s257(257, 'p'), s4097(4097, 'a');
    struct Case {
        const char* what;
        std::function<int()> call;
        int status;
    };
    const Case cases[] = {
        {"rename null", [&] { return drives.renameDrive(d1, nullptr, nullptr); }, 109},
        {"rename empty", [&] { return drives.renameDrive(d1, "", nullptr); }, 111},
        {"rename 4,097", [&] { return drives.renameDrive(d1, s4097.c_str(), nullptr); }, 112},
        {"alias null", [&] { return drives.setAliasName(d1, nullptr, nullptr); }, 109},
        {"firmware empty", [&] { return drives.setFirmwareRevision(d1, "", nullptr); }, 111},
        {"firmware 33", [&] { return drives.setFirmwareRevision(d1, s33.c_str(), nullptr); }, 112},
        {"serial null", [&] { return drives.setSerialNumber(d1, nullptr, nullptr); }, 109},
        {"serial 33", [&] { return drives.setSerialNumber(d1, s33.c_str(), nullptr); }, 112},
        {"WWN 65", [&] { return drives.setWWNNumber(d1, s65.c_str(), nullptr); }, 112},
        {"private data 257", [&] { return drives.setPrivateData(d1, s257.c_str(), nullptr); }, 112},
        {"a statement that fails", [&] { return drives.setWWNNumber(d1, "w", nullptr); }, 289},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(drives.getErrorCode(), c.status) << c.what;
    }
}

TEST_F(DriveRecords, LongAndAwkwardTextsRoundTripUnchanged) {
    // 4,096 characters of an alias with quotes, percent signs and two-byte characters.
    std::string alias;
    while (alias.size() < 4090) alias += "O'h\xC3\xA4 100% ";
    // The pattern is 11 bytes, and 4,090 = 371 × 11 + 9, so the cut falls after "100" and splits
    // no two-byte character.
    alias.resize(4090);
    // Five more characters make 4,095, and the x brings the alias to the full 4,096.
    alias += "'%s%d";
    ASSERT_EQ(alias.size(), 4095u);
    alias += "x";
    ASSERT_EQ(drives.renameDrive(d2, alias.c_str(), nullptr), 0);
    MMDrive_t row;
    ASSERT_EQ(drives.getInfoByAliasName(alias.c_str(), row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d2);
    EXPECT_EQ(std::string(row.AliasName), alias);
    ASSERT_EQ(drives.setAliasName(d1, "it's 50% \xE2\x82\xAC", nullptr), 0);
    EXPECT_STREQ(drive(d1).AliasName, "it's 50% \xE2\x82\xAC");

    // Starts from d3's stored row and gives every text a quote, a percent sign or a two-byte
    // character, with the alias at full width.
    row = drive(d3);
    std::strcpy(row.DriveName, "name 'quoted' %d");
    std::memset(row.AliasName, 'z', 4096);
    row.AliasName[4096] = '\0';
    std::strcpy(row.DriveVendor, "V'ND");
    std::strcpy(row.DriveModel, "M%s");
    std::strcpy(row.FirmwareRevision, "1'0");
    std::strcpy(row.SerialNumber, "S'N");
    std::strcpy(row.WWNNumber, "W'W");
    std::strcpy(row.ExternalGUID, "G'UID");
    std::strcpy(row.PrivateData, "pr'iv\xC3\xA9");
    row.DriveTypeId = 4;
    row.DriveNumber = 9;
    ASSERT_EQ(drives.updateDriveInfo(row, nullptr), 0);
    const MMDrive_t stored = drive(d3);
    EXPECT_STREQ(stored.DriveName, row.DriveName);
    EXPECT_STREQ(stored.AliasName, row.AliasName);
    EXPECT_STREQ(stored.DriveVendor, row.DriveVendor);
    EXPECT_STREQ(stored.DriveModel, row.DriveModel);
    EXPECT_STREQ(stored.FirmwareRevision, row.FirmwareRevision);
    EXPECT_STREQ(stored.SerialNumber, row.SerialNumber);
    EXPECT_STREQ(stored.WWNNumber, row.WWNNumber);
    EXPECT_STREQ(stored.ExternalGUID, row.ExternalGUID);
    EXPECT_STREQ(stored.PrivateData, row.PrivateData);
    EXPECT_EQ(stored.DriveTypeId, 4);
    EXPECT_EQ(stored.DriveNumber, 9);
    // The look-up finds the serial with its quote intact.
    ASSERT_EQ(drives.getInfo("S'N", lib2, row, nullptr), 0);
    EXPECT_EQ(row.DriveId, d3);
}

TEST_F(DriveRecords, UncheckedTextsWiderThanTheirColumnAreRefusedWithTheUpdateStatus) {
    // Each entry gives a setter, its column width, the query that reads the column back and the
    // status expected for a text past the width.
    const std::string row = " FROM MMDrive WHERE DriveId = " + std::to_string(d1);
    checkTextWidths({
        {"alias", drives, [&](const std::string& text) { return drives.setAliasName(d1, text.c_str(), nullptr); },
         4096, "SELECT AliasName" + row, MM_STATUS_UPDATE_FAILED},
        {"server using the drive", drives,
         [&](const std::string& text) { return drives.setQWUsingDrive(d1, text, nullptr); }, 512,
         "SELECT LSQWName" + row, MM_STATUS_UPDATE_FAILED},
        {"slot of the volume", drives,
         [&](const std::string& text) { return drives.setVolume(d1, 8, 3, text.c_str(), 12, nullptr); }, 32,
         "SELECT SlotName" + row, MM_STATUS_UPDATE_FAILED},
    });
}

// ---- Description --------------------------------------------------------------------------------

class DriveDescription : public DriveRecords {
protected:
    // The tests flip the static b_newDBBase to 0, and putting it back to 1 keeps later tests on
    // the usual layer.
    void TearDown() override {
        DBtable::b_newDBBase = 1;
        DriveRecords::TearDown();
    }
};

TEST_F(DriveDescription, NullTextSendsSixEmptyTextsOnBothLayers) {
    std::vector<std::vector<db::SqlValue>> calls;
    // Records the inputs of each call and answers a single row holding 0, which setDescription
    // takes as success.
    db::registerProcedure("MMS2SetDescription", [&](db::ProcedureCall& call) {
        calls.push_back(call.inputs());
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{0}}}, .error = {}};
    });
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        calls.clear();
        EXPECT_EQ(drives.setDescription(d1, nullptr, nullptr), 0) << "layer " << layer;
        ASSERT_EQ(calls.size(), 1u);
        // A null text goes out as the table name, the id and six empty texts on both layers.
        const std::vector<db::SqlValue> expected{std::string("MMDrive"), std::int64_t{d1}, std::string(),
                                                 std::string(),          std::string(),    std::string(),
                                                 std::string(),          std::string()};
        EXPECT_EQ(calls[0], expected) << "layer " << layer;
    }
}

TEST_F(DriveDescription, FailureAnswersMinusOneAndLeavesTheErrorState) {
    MMDrive_t row;
    // A failed look-up leaves status 261 and database code 100.
    ASSERT_EQ(drives.getInfo(9999, row, nullptr), -1);  // status 261, code 100 before the call
    // A row holding 1 makes setDescription answer -1, yet the error state from the look-up
    // remains.
    db::registerProcedure("MMS2SetDescription", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{1}}}, .error = {}};
    });
    EXPECT_EQ(drives.setDescription(d1, "text", nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(drives.getDBError(), 100);

    // No row at all, and then an injected failure, each give -1 and still leave the earlier state.
    db::registerProcedure("MMS2SetDescription",
                          [](db::ProcedureCall&) { return db::ProcedureResult{.rc = 0, .rows = {}, .error = {}}; });
    EXPECT_EQ(drives.setDescription(d1, "text", nullptr), -1);
    db::injectFailure("MMS2SetDescription", 1105);
    EXPECT_EQ(drives.setDescription(d1, "text", nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(drives.getDBError(), 100);
}

template <class Binding>
std::string storedDescription(const char* key, int id) {
    Binding binding(nullptr);
    const std::string where = std::string(key) + " = " + std::to_string(id);
    binding.setWhere(where.c_str());
    if (getOneRow(binding, false, -1, 0) != 0) return "(no row)";
    const char* text = binding.getDataPtr()->Descript;
    return text ? text : "";
}

// Writes all six tables on both layers. Each value carries the layer number, so the second pass
// must overwrite the first.
TEST_F(DriveDescription, ShippedProcedureWritesEachOfTheSixTablesAndRefusesOthers) {
    MMMedia_t media;
    insert<MMMedia>(media);
    const std::string text = "it's 100% \xC3\xA4";
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        const std::string value = text + " " + std::to_string(layer);
        const char* v = value.c_str();
        EXPECT_EQ(helper.setDescriptionByProcedure("MMDrive", d2, v, nullptr), 0);
        EXPECT_EQ(helper.setDescriptionByProcedure("MMDrivePool", dpB1, v, nullptr), 0);
        EXPECT_EQ(helper.setDescriptionByProcedure("MMMasterPool", mp2, v, nullptr), 0);
        EXPECT_EQ(helper.setDescriptionByProcedure("MMHost", hostB, v, nullptr), 0);
        EXPECT_EQ(helper.setDescriptionByProcedure("MMLibrary", lib2, v, nullptr), 0);
        EXPECT_EQ(helper.setDescriptionByProcedure("MMMedia", media.MediaId, v, nullptr), 0);
        EXPECT_EQ(storedDescription<MMDrive>("DriveId", d2), value);
        EXPECT_EQ(storedDescription<MMDrivePool>("DrivePoolId", dpB1), value);
        EXPECT_EQ(storedDescription<MMMasterPool>("MasterPoolId", mp2), value);
        EXPECT_EQ(storedDescription<MMHost>("ClientId", hostB), value);
        EXPECT_EQ(storedDescription<MMLibrary>("LibraryId", lib2), value);
        EXPECT_EQ(storedDescription<MMMedia>("MediaId", media.MediaId), value);
        // Only the addressed row changes.
        EXPECT_EQ(storedDescription<MMDrive>("DriveId", d1), "");
    }
    // The drive records' own setter reaches the same procedure and stores its text in d1.
    EXPECT_EQ(drives.setDescription(d1, "through the drive records", nullptr), 0);
    EXPECT_EQ(storedDescription<MMDrive>("DriveId", d1), "through the drive records");

    // A table outside the six and a table name carrying extra SQL are both refused, and d1's
    // description stays as it was.
    EXPECT_EQ(helper.setDescriptionByProcedure("MMSlot", 1, "x", nullptr), -1);
    EXPECT_EQ(helper.setDescriptionByProcedure("MMDrive SET Descript = 'x' --", d1, "x", nullptr), -1);
    EXPECT_EQ(storedDescription<MMDrive>("DriveId", d1), "through the drive records");
}

}  // namespace
}  // namespace mmdb::test
