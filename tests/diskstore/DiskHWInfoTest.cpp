// Disk hardware records of scale-out hosts and the storage-pool client group of a client.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Db/Tbl/APP_AdvanceSettings.h"
#include "MediaManager/DBInterface/MMDiskHWInfoDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/RowFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

class DiskHWInfo : public RowFixture {
protected:
    // Adds one disk row with the given host, device, flags, usage type and OS path. It returns the
    // diskId that addDiskHWInfo wrote back into the local row, and every other field keeps its
    // default. EXPECT_EQ rather than ASSERT_EQ lets a failed add still return, so the caller then
    // sees whatever diskId the row still held.
    int addDisk(int host, const std::string& path, long long flags = 0, int device = 1, int usage = 0) {
        MMDiskHWInfo_t disk;
        disk.hostId = host;
        disk.deviceId = device;
        disk.flags = flags;
        disk.mountPathUsageType = usage;
        // snprintf cuts the path to the size of deviceOSPath and always ends it with a terminator,
        // so an overlong path is stored shortened instead of overrunning the field.
        std::snprintf(disk.deviceOSPath, sizeof disk.deviceOSPath, "%s", path.c_str());
        EXPECT_EQ(disks.addDiskHWInfo(disk, nullptr), 0);
        return disk.diskId;
    }
    // The diskId is bound as a parameter, while the column list is pasted into the statement text.
    // A diskId that matches nothing yields "(no row)", so a missing row fails the comparison
    // visibly instead of comparing empty text.
    std::string column(int diskId, const std::string& name) {
        const auto rows = queryRows("SELECT " + name + " FROM MMDiskHWInfo WHERE diskId = ?", {std::int64_t{diskId}});
        return rows.empty() ? "(no row)" : rowText(rows[0]);
    }
    // The statements an operation sends, by object.
    template <class Call>
    std::size_t statements(Call call) {
        // Watching is on only around call, so the fixture's own queries are not counted. The count
        // is read before watching is switched off.
        db::watchStatements(true);
        call();
        const std::size_t count = db::watchedStatements().size();
        db::watchStatements(false);
        return count;
    }

    // One DB object serves every call of a test, so getErrorCode after a call reads the status
    // that call left behind.
    MMDiskHWInfoDB disks{logger};
};

TEST_F(DiskHWInfo, UpdateWritesTheMaskedColumnsOnly) {
    const int id = addDisk(3, "/dev/sdb");
    MMDiskHWInfo_t disk;
    disk.diskId = id;
    std::snprintf(disk.diskSerialNum, sizeof disk.diskSerialNum, "SN-1");
    disk.hostId = 7;
    disk.blockSize = 512;
    disk.numBlocks = 1LL << 40;
    disk.flags = 1;
    std::snprintf(disk.deviceLocation, sizeof disk.deviceLocation, "rack 1");
    std::snprintf(disk.deviceOSPath, sizeof disk.deviceOSPath, "/dev/sdc");
    disk.diskCapacityMB = 4'000'000;
    disk.ErrorCode = 9;
    disk.deviceId = 11;
    disk.blockNumber = 12;

    // A mask of zero, or one whose bits all lie above 0xFFF, sends no statement at all and still
    // returns 0. Each mask is traced so that a failure names it.
    for (unsigned long long mask : {0x0ULL, 0x1000ULL, 0xF000ULL}) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(statements([&] { EXPECT_EQ(disks.updateDiskHWInfo(disk, mask, nullptr), 0); }), 0u);
    }
    // Mask 0x12 wrote hostId 3→7 and flags 0→1, while blockSize stayed 0 and deviceOSPath stayed
    // /dev/sdb. Fields set in the passed row but outside the mask are ignored.
    ASSERT_EQ(disks.updateDiskHWInfo(disk, 0x12, nullptr), 0);
    EXPECT_EQ(column(id, "hostId, flags, blockSize, deviceOSPath"), "7,1,0,/dev/sdb");

    ASSERT_EQ(disks.updateDiskHWInfo(disk, 0xFFF, nullptr), 0);  // Properties null: the empty text
    // Mask 0xFFF writes all twelve columns. numBlocks is 1<<40 = 1099511627776 and comes back
    // whole, and the null Properties shows as the empty field between 9 and 11.
    EXPECT_EQ(column(id, "diskSerialNum, hostId, blockSize, numBlocks, flags, deviceLocation, deviceOSPath, "
                         "diskCapacityMB, ErrorCode, Properties, deviceId, blockNumber"),
              "SN-1,7,512,1099511627776,1,rack 1,/dev/sdc,4000000,9,,11,12");

    // Updating a diskId that has no row is not an error: it returns 0 just like a write that
    // changed something.
    disk.diskId = id + 100;  // no such disk
    EXPECT_EQ(disks.updateDiskHWInfo(disk, 0xFFF, nullptr), 0);
}

TEST_F(DiskHWInfo, LongTextsWithQuotesAreStoredWhole) {
    const int id = addDisk(3, "/dev/sdb");
    MMDiskHWInfo_t disk;
    disk.diskId = id;
    // "it's " is 5 characters plus 1019 letters, so the location reaches exactly 1,024 characters
    // and contains a quote.
    const std::string location = "it's " + std::string(1019, 'l');  // 1,024 characters
    std::snprintf(disk.deviceLocation, sizeof disk.deviceLocation, "%s", location.c_str());
    // 1020 letters plus the 4 characters of '%d' give another 1,024-character text, holding quotes
    // and a percent sequence that must be stored literally.
    const std::string path = std::string(1020, 'p') + "'%d'";
    std::snprintf(disk.deviceOSPath, sizeof disk.deviceOSPath, "%s", path.c_str());
    // 19 + 20000 + 8 characters, far longer than the fixed text fields, with quotes and a percent
    // sign inside.
    const std::string properties = "<props note='100%'>" + std::string(20000, 'x') + "</props>";
    disk.Properties = mmdb::rowmodel::duplicateText(properties.c_str());
    // These three mask bits write deviceLocation, deviceOSPath and Properties, as the reads below
    // confirm.
    ASSERT_EQ(disks.updateDiskHWInfo(disk, 0x20 | 0x40 | 0x200, nullptr), 0);

    MMDiskHWInfo_t read;
    ASSERT_EQ(disks.getInfoByDiskId(id, read, nullptr), 0);
    EXPECT_EQ(std::string(read.deviceLocation), location);
    EXPECT_EQ(std::string(read.deviceOSPath), path);
    ASSERT_NE(read.Properties, nullptr);
    EXPECT_EQ(std::string(read.Properties), properties);
    // The path, quotes and all, finds the disk again.
    ASSERT_EQ(disks.getInfoByHostAndDiskPath(3, path.c_str(), read, nullptr), 0);
    // Finding the same diskId through the host-and-path lookup shows that the quoted path matches
    // exactly when used as a query value.
    EXPECT_EQ(read.diskId, id);
}

TEST_F(DiskHWInfo, UpdateFailureIsReportedAndLogged) {
    MMDiskHWInfo_t disk;
    disk.diskId = addDisk(3, "/dev/sdb");
    // From here on, every Update on MMDiskHWInfo fails with database error 1105; the add above had
    // already succeeded.
    db::injectFailure("MMDiskHWInfo", 1105, {.operations = db::Op::Update});
    CaptureLog log;
    // The failure returns -1 and leaves MM_STATUS_UPDATE_FAILED as the object's status.
    EXPECT_EQ(disks.updateDiskHWInfo(disk, 0x2, nullptr), -1);
    EXPECT_EQ(disks.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].function, "MMDiskHWInfoDB::updateDiskHWInfo");
    // Exactly one error is logged, under the method's qualified name. rfind at position 0 checks
    // that its text starts with the diskId and the database error number; the database message
    // that follows is not compared.
    EXPECT_EQ(errors[0].text.rfind("Update diskHWInfo diskId[" + std::to_string(disk.diskId) +
                                       "] failed due to dbErr[1105]. Error Message [",
                                   0),
              0u)
        << errors[0].text;
}

TEST_F(DiskHWInfo, ADiskIsRecordedOncePerHostAndPath) {
    const int first = addDisk(3, "/dev/sdb");
    EXPECT_GT(first, 0);
    CaptureLog log;
    MMDiskHWInfo_t again;
    again.hostId = 3;
    again.blockSize = 99;
    std::snprintf(again.deviceOSPath, sizeof again.deviceOSPath, "/dev/sdb");
    // A second add with the same host and path returns 0 without inserting, and only logs the
    // existing pair, even though blockSize differs.
    ASSERT_EQ(disks.addDiskHWInfo(again, nullptr), 0);
    EXPECT_EQ(again.diskId, 0) << "the caller's row is not changed";
    EXPECT_TRUE(log.contains("Disk already configured with host[3] path[/dev/sdb]"));
    // Changing either the path or the host is enough for a new row, each with an id above the
    // first. Three rows in total show that the duplicate was not stored.
    EXPECT_GT(addDisk(3, "/dev/sdc"), first);
    EXPECT_GT(addDisk(4, "/dev/sdb"), first);
    EXPECT_EQ(queryRows("SELECT diskId FROM MMDiskHWInfo").size(), 3u);

    MMDiskHWInfo_t read;
    db::watchStatements(true);
    // A null path is rejected before any statement is sent, with -1 and
    // MM_STATUS_INVALID_ARGUMENT.
    EXPECT_EQ(disks.getInfoByHostAndDiskPath(3, nullptr, read, nullptr), -1);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
    EXPECT_EQ(disks.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
}

TEST_F(DiskHWInfo, ReadsByHostAndDevice) {
    const int a = addDisk(3, "/dev/sda", 0, 1);
    const int b = addDisk(3, "/dev/sdb", 0, 2);
    const int c = addDisk(3, "/dev/sdc", 0, 1);
    const int d = addDisk(4, "/dev/sda", 0, 1);
    using Lister = MmStatus (*)(MMDiskHWInfoDB&, MMDiskHWInfo_t*&, int&);
    struct Case {
        const char* name;
        Lister list;
        std::vector<int> expected;
    };
    // Each case pairs a query with the diskIds it must return, in ascending order. Device 1
    // matches a, c and d across hosts, host 3 with device 1 narrows that to a and c, and device 7
    // yields an empty list that still succeeds. The captureless lambdas convert to the Lister
    // function pointer.
    const Case cases[] = {
        {"host 3", [](MMDiskHWInfoDB& x, MMDiskHWInfo_t*& l, int& n) { return x.getListByHostId(3, l, n, nullptr); },
         {a, b, c}},
        {"host 3 device 1",
         [](MMDiskHWInfoDB& x, MMDiskHWInfo_t*& l, int& n) { return x.getListByHostAndDevice(3, 1, l, n, nullptr); },
         {a, c}},
        {"device 1", [](MMDiskHWInfoDB& x, MMDiskHWInfo_t*& l, int& n) { return x.getListByDeviceId(1, l, n, nullptr); },
         {a, c, d}},
        {"device 7", [](MMDiskHWInfoDB& x, MMDiskHWInfo_t*& l, int& n) { return x.getListByDeviceId(7, l, n, nullptr); },
         {}},
    };
    for (const Case& k : cases) {
        MMDiskHWInfo_t* list = nullptr;
        int count = -1;
        // count starts at -1 and list at null, so the listing cannot pass on values the call never
        // wrote.
        ASSERT_EQ(k.list(disks, list, count), 0) << k.name;
        std::vector<int> ids = listed(disks, list, count, &MMDiskHWInfo_t::diskId);
        EXPECT_EQ(ids, k.expected) << k.name;
    }
    MMDiskHWInfo_t read;
    ASSERT_EQ(disks.getInfoByHostAndDevice(3, 2, read, nullptr), 0);
    EXPECT_EQ(read.diskId, b);
    // Host 4 has no disk on device 2, so the single-row read returns -1 with
    // MM_STATUS_ROW_NOT_FOUND rather than 0 with an untouched row.
    EXPECT_EQ(disks.getInfoByHostAndDevice(4, 2, read, nullptr), -1);
    EXPECT_EQ(disks.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(DiskHWInfo, DisksToConfigureAndGlusterMembership) {
    bool inGluster = true;
    // With no disk rows at all, the membership check still succeeds and clears the flag that was
    // preset to true.
    ASSERT_EQ(disks.isHostPartOfGluster(3, inGluster, nullptr), 0);  // no disks
    EXPECT_FALSE(inGluster);

    // Host 3 gets flags 0, 1, 2 and 3 on /dev/sd0 to /dev/sd3, the first two on device 1 and the
    // last two on device 2. Host 5 gets one disk with flags 2.
    for (long long flags : {0, 1, 2, 3}) addDisk(3, "/dev/sd" + std::to_string(flags), flags, flags < 2 ? 1 : 2);
    addDisk(5, "/dev/sda", 2);
    MMDiskHWInfo_t* list = nullptr;
    int count = 0;
    // Only host 3's disks with flags 0 and 2 come back, in that order. Its disks with flags 1 and
    // 3, and host 5's disk, are left out.
    ASSERT_EQ(disks.getDisksToConfigureForHost(3, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].flags, 0);
    EXPECT_EQ(list[1].flags, 2);
    disks.DeleteList(list, __FILE__, __LINE__);

    struct Case {
        int host;
        int device;  // 0: any device
        bool expected;
    };
    // Host 3 counts as a member, and so does host 3 on device 1, where its flags-1 disk sits. Host
    // 5, whose only disk has flags 2, does not, and neither does device 9, which has no disks.
    for (const Case& c : {Case{3, 0, true}, Case{5, 0, false}, Case{3, 1, true}, Case{3, 9, false}}) {
        SCOPED_TRACE(std::to_string(c.host) + "/" + std::to_string(c.device));
        // The flag is preset to the opposite answer, so each call must write it for the case to
        // pass.
        inGluster = !c.expected;
        ASSERT_EQ(c.device == 0 ? disks.isHostPartOfGluster(c.host, inGluster, nullptr)
                                : disks.isHostPartOfGluster(c.host, c.device, inGluster, nullptr),
                  0);
        EXPECT_EQ(inGluster, c.expected);
    }

    // A failed fetch is no answer.
    db::injectFailure("MMDiskHWInfo", 1105, {.operations = db::Op::Fetch});
    // With fetches failing, the check returns -1 with MM_STATUS_FETCH_FAILED and reports the flag
    // as false.
    EXPECT_EQ(disks.isHostPartOfGluster(3, inGluster, nullptr), -1);
    EXPECT_FALSE(inGluster);
    EXPECT_EQ(disks.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

TEST_F(DiskHWInfo, ABrickNeedsUsageTypeTwo) {
    // The first disk has usage type 1. The second has usage type 2 and a quote in its path, and
    // only the second is found as a brick.
    addDisk(3, "/bricks/a", 0, 1, 1);
    const int brick = addDisk(3, "/bricks/b'1", 0, 1, 2);
    MMDiskHWInfo_t row;
    row.blockSize = 77;
    bool exists = true;
    // A path whose only row has usage type 1 gives exists false with a return of 0, and row is not
    // overwritten, as the preset blockSize 77 shows.
    ASSERT_EQ(disks.isBrickExistForHost(3, "/bricks/a", exists, row, nullptr), 0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(row.blockSize, 77);
    ASSERT_EQ(disks.isBrickExistForHost(3, "/bricks/b'1", exists, row, nullptr), 0);
    EXPECT_TRUE(exists);
    EXPECT_EQ(row.diskId, brick);

    // Opening a query now fails. setError(0) clears any earlier status, so the check below shows
    // whether this call sets one of its own.
    db::injectFailure("MMDiskHWInfo", 1105, {.operations = db::Op::Open});
    disks.setError(0);
    // The failed lookup returns -1 and still reports exists as false.
    EXPECT_EQ(disks.isBrickExistForHost(3, "/bricks/b'1", exists, row, nullptr), -1);
    EXPECT_FALSE(exists);
    EXPECT_EQ(disks.getErrorCode(), 0) << "no status of its own";
}

TEST_F(DiskHWInfo, DeletesWhenNothingMatches) {
    // On an empty table, deleting by diskId or by device and host succeeds with nothing removed.
    EXPECT_EQ(disks.deleteDiskHWInfo(42, nullptr), 0);
    EXPECT_EQ(disks.deleteDiskHWInfoByDeviceAndHost(1, 3, nullptr), 0);
    EXPECT_EQ(disks.deleteDiskHwInfoByDeviceId(1, nullptr), -1);  // no row is -1 here

    addDisk(3, "/dev/sdb", 0, 1);
    addDisk(4, "/dev/sdb", 0, 1);
    const int other = addDisk(3, "/dev/sdc", 0, 2);
    // Only host 3's device-1 row is removed. The host 4 row on device 1 and host 3's device-2 row
    // remain, leaving two rows.
    EXPECT_EQ(disks.deleteDiskHWInfoByDeviceAndHost(1, 3, nullptr), 0);
    EXPECT_EQ(queryRows("SELECT diskId FROM MMDiskHWInfo").size(), 2u);
    // Deleting by device id alone removes the host 4 row on device 1. Deleting other by its id
    // then empties the table.
    EXPECT_EQ(disks.deleteDiskHwInfoByDeviceId(1, nullptr), 0);
    EXPECT_EQ(disks.deleteDiskHWInfo(other, nullptr), 0);
    EXPECT_TRUE(queryRows("SELECT diskId FROM MMDiskHWInfo").empty());
}

TEST_F(DiskHWInfo, ClientGroupMarkedAsStoragePool) {
    // Inserts a client group described as "described" and returns the id that the insert assigned
    // to the row.
    auto addGroup = [&](const char* name) {
        APP_ClientGroup_t group;
        std::snprintf(group.name, sizeof group.name, "%s", name);
        group.description = mmdb::rowmodel::duplicateText("described");
        insert<APP_ClientGroup>(group);
        return group.id;
    };
    // Adds a StoragePool setting for a group. entityType defaults to 28, the type
    // getClientGroupInfo accepts below; the setting with 27 is not accepted.
    auto setting = [&](int group, const char* value, int enabled, int entityType = 28) {
        APP_AdvanceSettings_t row;
        row.entityId = group;
        row.entityType = entityType;
        row.enabled = enabled;
        std::snprintf(row.keyName, sizeof row.keyName, "StoragePool");
        row.value = mmdb::rowmodel::duplicateText(value);
        insert<APP_AdvanceSettings>(row);
    };
    const int plain = addGroup("plain");
    const int pool = addGroup("pool");
    const int disabled = addGroup("disabled");
    const int other = addGroup("other type");
    // Client 8 is in plain, whose value is "false", and in pool, which is enabled with "true".
    // Client 9 is in disabled, whose setting has enabled 0, and in other, whose setting has entity
    // type 27.
    setting(pool, "true", 1);
    setting(disabled, "true", 0);
    setting(other, "true", 1, 27);
    setting(plain, "false", 1);
    sql("INSERT INTO APP_ClientGroupAssoc (ClientGroupId, ClientId) VALUES (" + std::to_string(plain) + ", 8), (" +
        std::to_string(pool) + ", 8), (" + std::to_string(disabled) + ", 9), (" + std::to_string(other) + ", 9)");

    APP_ClientGroup_t group;
    group.description = mmdb::rowmodel::duplicateText("replaced");
    // For client 8 only pool qualifies, so its id comes back, and the stored description replaces
    // the earlier "replaced" text in the row.
    ASSERT_EQ(disks.getClientGroupInfo(8, 0, group, nullptr), 0);
    EXPECT_EQ(group.id, pool);
    EXPECT_STREQ(group.description, "described");

    // Both of client 9's groups fail a condition, so the lookup returns -1 with
    // MM_STATUS_ROW_NOT_FOUND and sets the error text below. group keeps the values of the last
    // successful read.
    EXPECT_EQ(disks.getClientGroupInfo(9, 0, group, nullptr), -1);
    EXPECT_EQ(disks.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_STREQ(disks.getLastErrorText(), "The APP_Client may not be installed?");
    EXPECT_EQ(group.id, pool);
}

}  // namespace
}  // namespace mmdb::test
