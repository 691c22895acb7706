// The procedure readers: data-mover summary, hosts to resync, scale-out hardware, version and the
// scale-out status of a mount path.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Xml/AppMessages.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Tests here replace procedure bodies, so TearDown reinstalls the built-in ones before the base
// TearDown runs.
class HostProcedures : public HostFixture {
protected:
    void TearDown() override {
        // Replaced stand-ins come back with the next database; put the shipped ones back now too.
        db::installBuiltIns();
        HostFixture::TearDown();
    }
};

// A non-empty name wins over the id, an empty name falls back to the id, and no name with id 0
// answers -1 without touching the earlier error or the record.
TEST_F(HostProcedures, SummaryByNameOrById) {
    const int a = addHost("alpha");
    const int b = addHost("beta");
    MMGetRevevEzuzeInfo_t info;
    ASSERT_EQ(hosts.getRevevEzuzeInfo("alpha", b, info, nullptr), 0);  // the name decides
    EXPECT_EQ(info.o_HostClientId, a);
    // o_HostName is the client's host name as addClient set it.
    EXPECT_STREQ(info.o_HostName, "alpha.lab");
    ASSERT_EQ(hosts.getRevevEzuzeInfo("", b, info, nullptr), 0);
    EXPECT_EQ(info.o_HostClientId, b);
    EXPECT_EQ(info.o_ReleaseId, 16);

    hosts.setError(42, "before");
    info.o_HostClientId = 77;
    EXPECT_EQ(hosts.getRevevEzuzeInfo(nullptr, 0, info, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), 42);
    EXPECT_STREQ(hosts.getLastErrorText(), "before");
    EXPECT_EQ(info.o_HostClientId, 77);

    addClient("plain", "plain.lab", 16);
    CaptureLog log;
    // A client with no host row gives ROW_NOT_FOUND and a log line naming the client.
    EXPECT_EQ(hosts.getRevevEzuzeInfo("plain", 0, info, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(log.contains("Failed to get info for revevEzuzeName [plain]. Due to error [261:"));

    EXPECT_EQ(hosts.getRevevEzuzeInfo(nullptr, 4242, info, nullptr), -1);  // no host: no row
    // For an unknown id the failure is a fetch failure instead, and the log shows the empty name.
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(log.contains("Failed to execute stored procedure for revevEzuzeName [] revevEzuzeID [4242]"));
    EXPECT_EQ(info.o_HostClientId, 77);
}

TEST_F(HostProcedures, ResyncListMapsEveryColumnInTheProceduresOrder) {
    // The last argument of getListToResync, 5, must reach the procedure as its first input.
    db::registerProcedure("MMGetHostListForRevevEzuzeAdmin", [](db::ProcedureCall& call) {
        db::ProcedureResult result;
        EXPECT_EQ(db::asInt(call.input(0)), 5);
        auto row = [](std::int64_t id, std::int64_t stamp) {
            // Seventeen columns; the checks below pin the mapping: 0 ClientId, 4 OfflineReason, 5
            // OfflineTimeStamp, 6 PatchLevel, 8 password, 9 path, 11 Attribute, 13
            // MaxReservations, 14 RMStatus, 15 RMStatusUpdateTime, while the 77 in the last column
            // does not reach RolesBitMask and Descript stays null.
            return db::ResultRow{id, std::int64_t{1}, std::int64_t{1}, std::int64_t{1}, std::int64_t{2}, stamp,
                                 std::int64_t{3}, std::string("user"), std::string("pw"), std::string("path"),
                                 std::int64_t{1}, std::int64_t{0x305}, std::int64_t{60}, std::int64_t{25},
                                 std::int64_t{-1}, std::int64_t{9}, std::int64_t{77}};
        };
        result.rows = {row(9, -1), row(4, 100)};
        return result;
    });
    MMHost_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(hosts.getListToResync(list, count, nullptr, 5), 0);
    ASSERT_EQ(count, 2);
    // Rows keep the procedure's order, 9 before 4, and the -1 time stamp passes through unchanged.
    EXPECT_EQ(list[0].ClientId, 9);
    EXPECT_EQ(list[0].OfflineTimeStamp, -1LL);
    EXPECT_EQ(list[1].ClientId, 4);
    EXPECT_EQ(list[0].OfflineReason, 2);
    EXPECT_EQ(list[0].PatchLevel, 3);
    EXPECT_STREQ(list[0].IndexCachePassword, "pw");
    EXPECT_STREQ(list[0].IndexCachePathName, "path");
    EXPECT_EQ(list[0].Attribute, 0x305);
    EXPECT_EQ(list[0].MaxReservations, 25);
    EXPECT_EQ(list[0].RMStatus, -1);
    EXPECT_EQ(list[0].RMStatusUpdateTime, 9);
    EXPECT_EQ(list[0].Descript, nullptr);
    EXPECT_EQ(list[0].RolesBitMask, 0);
    hosts.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(HostProcedures, ResyncWithoutRowsOrWithAFailedFetch) {
    MMHost_t sentinel;
    MMHost_t* list = &sentinel;
    int count = 5;
    ASSERT_EQ(hosts.getListToResync(list, count, nullptr, 0), 0);  // the stand-in: no host, no row
    // Count is reset from 5 to 0 even though no list is built.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, &sentinel);  // kept as written: the list as passed

    addHost("a");
    addHost("b");
    // The injection carries passFirst 1; the call still answers -1 with count 0 and the list as
    // passed.
    db::injectFailure("MMGetHostListForRevevEzuzeAdmin", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    CaptureLog log;
    count = 5;
    EXPECT_EQ(hosts.getListToResync(list, count, nullptr, 0), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, &sentinel);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(log.contains("Failed to execute stored procedure."));

    // The stand-in: every host but clients 0 and 1, by id.
    list = nullptr;
    ASSERT_EQ(hosts.getListToResync(list, count, nullptr, 0), 0);
    EXPECT_EQ(count, 2);
    hosts.DeleteList(list, __FILE__, __LINE__);
}

// The built-in body answers a known host with 0 and an unknown one with -1 and a log line. The
// replacement then returns one row per case: the serialized info answers 0 with its value back at
// (1, 1, 7, 8); an empty text fails with no error line; broken XML and a document declaring an
// external entity both fail with the unserialize line.
TEST_F(HostProcedures, ScaleOutHardwareDescription) {
    const int id = addHost("node");
    MediaManager::WSPlatformHwInfo info;
    EXPECT_EQ(hosts.getScaleOutHardwareInformation(id, info, nullptr), 0);

    CaptureLog log;
    EXPECT_EQ(hosts.getScaleOutHardwareInformation(4242, info, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to get hw information from database for hostId = [4242]."));

    MediaManager::WSPlatformHwInfo filled;
    filled.setstring(1, 1, 7, 8, "disk");
    std::string xml;
    ASSERT_EQ(filled.serialize(xml, false), 0);
    struct Case { std::string xml; int answer; const char* line; };
    for (const Case& c : {Case{xml, 0, ""}, Case{"", -1, ""}, Case{"<broken", -1, "Failed to unserialize hw xml."},
                          Case{"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>", -1,
                               "Failed to unserialize hw xml."}}) {
        db::registerProcedure("MMScaleOutUpdateHwInformationForNode", [c](db::ProcedureCall&) {
            db::ProcedureResult result;
            result.rows.push_back({std::int64_t{7}, c.xml});  // a non-zero return code is not examined
            return result;
        });
        log.clear();
        MediaManager::WSPlatformHwInfo target;
        // Set before each call: no case, passing or failing, may change the error code.
        hosts.setError(42, "kept");
        EXPECT_EQ(hosts.getScaleOutHardwareInformation(id, target, nullptr), c.answer) << c.xml;
        EXPECT_EQ(hosts.getErrorCode(), 42);
        if (c.answer == 0) {
            EXPECT_EQ(target.getstringByRef(1, 1, 7, 8), "disk");
        }
        // An empty expected line means no error line at all.
        if (c.line[0] != '\0') {
            EXPECT_TRUE(log.contains(c.line));
        } else {
            EXPECT_TRUE(log.errors().empty());
        }
    }
}

// The version comes from the client addHost made at release 16; an unknown host answers -1, leaves
// both outputs at 5 and sets no error code.
TEST_F(HostProcedures, VersionOfADataMover) {
    const int id = addHost("mover");
    int release = -1, sp = -1;
    ASSERT_EQ(misc.getMAVersionInfo(id, release, sp), 0);
    EXPECT_EQ(release, 16);
    EXPECT_EQ(sp, 0);
    release = sp = 5;
    EXPECT_EQ(misc.getMAVersionInfo(4242, release, sp), -1);
    EXPECT_EQ(release, 5);
    EXPECT_EQ(sp, 5);
    EXPECT_EQ(misc.getErrorCode(), 0);
}

TEST_F(HostProcedures, ScaleOutMountPathOnlineJudgesTheDiskCounts) {
    // A mount path of library 3, whose distributed-storage pool has the factors of each case, on
    // device 40 with its disks.
    exec("INSERT INTO MMMountPath (MountPathId, LibraryId) VALUES (30, 3)");
    exec("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (30, 0, 40)");
    struct Case { int disperse, redundancy, disks, offline; bool online; };
    int next = 0;
    // Outcomes pinned per case: 6/2 with 12 disks stays online with 4 offline disks and not with
    // 5; 3/1 with 5 disks stays online with 1 and not with 2; disperse 0 stays online even with
    // all 12 offline.
    for (const Case& c : {Case{6, 2, 12, 4, true}, Case{6, 2, 12, 5, false}, Case{3, 1, 5, 2, false},
                          Case{3, 1, 5, 1, true}, Case{0, 2, 12, 12, true}}) {
        // Emptied per case so only this case's pool and disks are read; the pool id counts up to
        // stay unique.
        exec("DELETE FROM MMSDSStoragePool");
        exec("DELETE FROM MMDiskHWInfo");
        exec("INSERT INTO MMSDSStoragePool (StoragePoolId, StoragePoolName, LibraryId, DisperseFactor, "
             "RedundancyFactor) VALUES (" + std::to_string(++next) + ", 'pool', 3, " + std::to_string(c.disperse) +
             ", " + std::to_string(c.redundancy) + ")");
        for (int d = 0; d < c.disks; ++d)
            exec("INSERT INTO MMDiskHWInfo (deviceId, ErrorCode) VALUES (40, " + std::string(d < c.offline ? "5" : "0") +
                 ")");
        // Starts at the opposite of the expected value, so the check fails unless the call writes
        // it.
        bool online = !c.online;
        ASSERT_EQ(misc.isScaleOutMountPathOnline(30, online), 0);
        EXPECT_EQ(online, c.online) << c.disperse << "/" << c.redundancy << "/" << c.disks << " " << c.offline;
    }
    bool online = false;
    EXPECT_EQ(misc.isScaleOutMountPathOnline(31, online), -1);  // no row
    EXPECT_TRUE(online);
    // Reset so the next check sees the call set it again.
    online = false;
    db::injectFailure("MMS2GetScaleOutStatusForHost", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(misc.isScaleOutMountPathOnline(30, online), -1);  // kept as written: online on failure
    EXPECT_TRUE(online);
}

}  // namespace
}  // namespace mmdb::test
