// The volume a job writes to: the current one, the tape procedure with its reuse fallback, the
// pass-over rules for media, and the mount-path walk of disk libraries.
#include <cstdint>
#include <string>
#include <vector>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mediagroups/MediaGroupFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

// Operation types passed to the volume calls. The reuse fallback tests require type 4.
constexpr ZKOpType kBackup{1};
constexpr ZKOpType kReuseOp{4};

// Fixture: library 1, media types 3 and 10001, recording format 1, spare pool 11, and a tape group
// whose id is kept in group_.
class TapeRoad : public MediaGroupFixture {
protected:
    void SetUp() override {
        MediaGroupFixture::SetUp();
        addLibrary(1, 1);
        sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides) VALUES (3, 'T3', 1), (10001, 'Disk', 1)");
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (1, 'F1')");
        addSparePool(11, 1, 1, 3);
        group_ = addGroup("tape", 100, 11, 3, 1);
    }

    // Lowest volume id of a media.
    int volumeOf(int media) { return ivalue("SELECT MIN(VolumeId) FROM MMVolume WHERE MediaId = " + str(media)); }
    // Counts Begin statements among those recorded while db::watchStatements is on, so a test can
    // prove a read opened no transaction.
    int watchedBegins() {
        int begins = 0;
        for (const auto& statement : db::watchedStatements()) begins += statement.operation == db::Op::Begin ? 1 : 0;
        return begins;
    }

    int group_ = 0;
};

// getActiveVolumeId returns the group's current volume, the one added with flag value 1, with zero
// Begin statements and no assignment. assignNewActiveVolume with newOnly true then skips that
// volume: it pulls the spare media into the group and gives its volume flag value 1.
TEST_F(TapeRoad, CurrentVolumeIsAnsweredWithoutATransactionAndNeverAssigned) {
    const int media = addMedia("T1", 1, 3, 1, 11);
    const int current = addVolume(media, group_, 1);
    const int spare = addMedia("T2", 1, 3, 0, 11);
    const int spareVolume = addVolume(spare, 0, 5);

    int volumeId = -1;
    db::watchStatements(true);
    ASSERT_EQ(groups.getActiveVolumeId(group_, volumeId, 9, kBackup, false, false, 0, false, 0, nullptr, false), 0);
    EXPECT_EQ(volumeId, current);
    EXPECT_EQ(watchedBegins(), 0);
    db::watchStatements(false);

    // A new volume only: the spare media is taken into the group, its first volume active.
    ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, true, 0, false, 0, nullptr, false), 0)
        << groups.getErrorCode();
    EXPECT_EQ(volumeId, spareVolume);
    EXPECT_EQ(volumeGroup(spareVolume), group_);
    EXPECT_EQ(volumeFlags(spareVolume), 1);
}

// Without newOnly, the group's volume with flag value 7 is returned and the error code stays 0.
// Each failure then leaves volumeId at 0 or returns -1 with its own code. No candidate gives 280.
// A failed Begin gives START_TRAN_FAILED. A failed MMS2GetVolumeForJob call gives FETCH_FAILED. A
// row naming an unreadable library gives ROW_NOT_FOUND.
TEST_F(TapeRoad, ProcedureAppendsOrFailsWithItsCode) {
    const int media = addMedia("T1", 1, 3, 1, 11);
    const int appendable = addVolume(media, group_, 7);
    int volumeId = -1;
    ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), 0);
    EXPECT_EQ(volumeId, appendable);
    EXPECT_EQ(groups.getErrorCode(), 0);

    // Nothing left: 280, volumeId 0, nothing written.
    sql("UPDATE MMVolume SET VolumeFlags = 2");
    volumeId = -1;
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), 280);
    EXPECT_EQ(volumeId, 0);

    // No transaction can start: nothing is chosen.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
    volumeId = -1;
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_START_TRAN_FAILED);
    EXPECT_EQ(volumeId, 0);
    db::clearInjectedFailures();

    // The call itself fails: 259.
    db::injectFailure("MMS2GetVolumeForJob", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_FETCH_FAILED);
    db::clearInjectedFailures();

    // The procedure names a library that cannot be read: that read's failure is the answer.
    const auto shipped = db::registeredProcedure("MMS2GetVolumeForJob");
    // Returns a single seven-column row with 280 first and 999 fourth. The fixture has no library
    // 999.
    db::registerProcedure("MMS2GetVolumeForJob", [](db::ProcedureCall&) {
        db::ProcedureResult result;
        result.rows.push_back({std::int64_t{280}, std::int64_t{0}, std::int64_t{0}, std::int64_t{999}, std::int64_t{0},
                               std::int64_t{0}, std::int64_t{0}});
        return result;
    });
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kReuseOp, false, 0, false, 0, nullptr, false), -1);
    db::registerProcedure("MMS2GetVolumeForJob", shipped);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// The reuse fallback needs the library attribute bit 0x4000 and operation type 4 together. With
// either missing, the answer is 280 and nothing moves. The old media qualifies by being in a slot
// of library 1, last written 5000 s before kNow against a retention of 1000 s, and foreign (origin
// 5) with attribute 0x10000000.
TEST_F(TapeRoad, ReuseFallbackNeedsTheLibraryAttributeAndOperationType4) {
    // Fixing the clock at kNow makes the age check deterministic: 5000 s old against a 1000 s
    // retention.
    clock.set(std::chrono::system_clock::from_time_t(kNow));
    sql("UPDATE MMLibrary SET StdAlnMedRetentionTime = 1000 WHERE LibraryId = 1");
    // An old written media of another group, in the library's slot.
    const int other = addGroup("other", 100, 11);
    const int old = addMedia("OLD", 1, 3, 1, 11);
    sql("UPDATE MMMedia SET LastBackupTime = " + std::to_string(kNow - 5000) +
        ", origTRtarrovinID = 5, Attributes = " + str(0x10000000) + ", MediaLocation = 1 WHERE MediaId = " + str(old));
    sql("INSERT INTO MMSlot (SlotName, MediaId, SlotType, ConfidenceLevel) VALUES ('S1', " + str(old) + ", 1, 2)");
    const int oldVolume = addVolume(old, other, 2);

    int volumeId = -1;
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kReuseOp, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), 280);  // the library does not allow reuse
    sql("UPDATE MMLibrary SET LibraryAttribute = " + str(0x4000) + " WHERE LibraryId = 1");
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), 280);  // not operation type 4
    // The failed attempts left the old volume in its own group.
    EXPECT_EQ(volumeGroup(oldVolume), other);

    // On success, the old media's volume joins the group, attribute 0x10000000 is cleared,
    // origTRtarrovinID becomes 2, and IsInMediaGroup becomes 1. The first event has id 0x200000B0,
    // and the first alert has id 2002 with condition 2061.
    CaptureEvents captured;
    ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kReuseOp, false, 0, false, 0, nullptr, false), 0)
        << groups.getErrorCode() << " " << groups.getLastErrorText() << " " << groups.getContextName();
    EXPECT_GT(volumeId, 0);
    EXPECT_EQ(ivalue("SELECT MediaId FROM MMVolume WHERE VolumeId = " + str(volumeId)), old);
    EXPECT_EQ(volumeGroup(volumeId), group_);
    EXPECT_EQ(ivalue("SELECT Attributes FROM MMMedia WHERE MediaId = " + str(old)) & 0x10000000, 0);
    EXPECT_EQ(ivalue("SELECT origTRtarrovinID FROM MMMedia WHERE MediaId = " + str(old)), 2);
    EXPECT_EQ(ivalue("SELECT IsInMediaGroup FROM MMMedia WHERE MediaId = " + str(old)), 1);
    const auto events = captured.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].messageId, 0x200000B0);
    const auto alerts = captured.alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].fields.alertId.value_or(0), 2002);
    EXPECT_EQ(alerts[0].fields.condition.value_or(0), 2061);
}

// Reuse is allowed but no media exists at all: 251 rather than 280, and volumeId 0.
TEST_F(TapeRoad, FallbackOverNoMediaIs251) {
    sql("UPDATE MMLibrary SET LibraryAttribute = " + str(0x4000) + " WHERE LibraryId = 1");
    int volumeId = -1;
    EXPECT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kReuseOp, false, 0, false, 0, nullptr, false), -1);
    EXPECT_EQ(groups.getErrorCode(), 251);
    EXPECT_EQ(volumeId, 0);
}

// Each case creates one spare media at location 0 with a volume of flag value 5, alters it, and
// passes it as a one-element list for library 1 to findActiveMediaInList. A taken media's volume
// joins the group. A rejected one gives -1 with 280, except media outside the library, which gives
// 251. Skipping library checks lets that media through.
TEST_F(TapeRoad, MediaPassedOverByTheListRules) {
    MMMediaGroup_t target = group(group_);
    struct Case {
        const char* what;
        std::string assignments;  // applied to the candidate media
        bool reserve;
        bool skipLibraryChecks;
        bool taken;
    };
    const Case cases[] = {
        {"usable", "", false, false, true},
        {"foreign domain", "origTRtarrovinID = 5", false, false, false},
        {"foreign but marked usable", "origTRtarrovinID = 5, Attributes = 268435456", false, false, true},
        {"bad", "MediaFlags = 2", false, false, false},
        {"deprecated", "MediaFlags = 3", false, false, false},
        {"reserved", "", true, false, false},
        {"outside the library", "LibraryId = 2", false, false, false},
        {"outside, checks skipped", "LibraryId = 2", false, true, true},
        {"never to be taken", "Attributes = 536870912", false, false, false},
    };
    for (const Case& c : cases) {
        // Clears the previous case's reservation, so only the "reserved" case has one.
        sql("DELETE FROM MMResource");
        // The case index makes the media names distinct, C0 through C8.
        const int media = addMedia("C" + std::to_string(&c - cases), 1, 3, 0, 11);
        sql("UPDATE MMMedia SET MediaLocation = 0 WHERE MediaId = " + str(media));
        addVolume(media, 0, 5);
        if (!c.assignments.empty()) sql("UPDATE MMMedia SET " + c.assignments + " WHERE MediaId = " + str(media));
        if (c.reserve) sql("INSERT INTO MMResource (MediaId) VALUES (" + str(media) + ")");
        MMMedia_t row;
        MMMediaDB reader(logger);
        // The list holds the media row as read back after the case's updates.
        ASSERT_EQ(reader.getInfo(media, row, nullptr), 0);
        FindActiveMediaInfo_t info;
        info.mediaCount = 1;
        info.mediaList = &row;
        info.library.LibraryId = 1;
        info.mediaGroup = target;
        info.skipLibraryChecks = c.skipLibraryChecks;
        int volumeId = 0;
        const MmStatus answer = groups.findActiveMediaInList(info, volumeId, false, nullptr);
        EXPECT_EQ(answer, c.taken ? 0 : -1) << c.what << " " << groups.getErrorCode() << " "
                                            << groups.getLastErrorText();
        if (c.taken) {
            EXPECT_EQ(volumeGroup(volumeId), group_) << c.what;
        } else {
            // 251 belongs only to the outside-the-library case; every other rejection is 280.
            EXPECT_EQ(groups.getErrorCode(), c.what == std::string("outside the library") ? 251 : 280) << c.what;
        }
    }
    // From an appendable list nothing taken leaves the status at 0.
    FindActiveMediaInfo_t empty;
    int volumeId = 0;
    // An empty list with the appendable switch on returns -1 but leaves the error code at 0,
    // unlike the rejections above.
    EXPECT_EQ(groups.findActiveMediaInList(empty, volumeId, true, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 0);
}

// With UseWithinDaysInSec at 1000, a group media written 5000 s before kNow is passed over, and
// one written exactly 1000 s before is taken, so the limit is inclusive. Once that media gets
// MediaFlags 1 and origin 5, the search still returns 0 but reports found false with error 280.
TEST_F(TapeRoad, AppendableVolumeSearch) {
    sql("UPDATE MMLibrary SET UseWithinDaysInSec = 1000 WHERE LibraryId = 1");
    const int stale = addMedia("S1", 1, 3, 1, 11);
    sql("UPDATE MMMedia SET LastBackupTime = " + std::to_string(kNow - 5000) + " WHERE MediaId = " + str(stale));
    addVolume(stale, group_, 7);
    const int fresh = addMedia("F1", 1, 3, 1, 11);
    // Written exactly the library's limit ago: still within it.
    sql("UPDATE MMMedia SET LastBackupTime = " + std::to_string(kNow - 1000) + " WHERE MediaId = " + str(fresh));
    const int freshVolume = addVolume(fresh, group_, 7);
    int volumeId = 0;
    bool found = false;
    ASSERT_EQ(groups.findAppendableVolume(volumeId, group_, found, nullptr), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(volumeId, freshVolume);
    sql("UPDATE MMMedia SET MediaFlags = 1, origTRtarrovinID = 5 WHERE MediaId = " + str(fresh));
    ASSERT_EQ(groups.findAppendableVolume(volumeId, group_, found, nullptr), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(groups.getErrorCode(), 280);
}

TEST_F(TapeRoad, MarkingTheCurrentVolumeFull) {
    // The current volume is asked for with values 0 and both switches off.
    std::vector<std::int64_t> asked;
    // Wraps the procedure to record its inputs and still return its real result.
    const auto shipped = db::registeredProcedure("MMS2GetCurrentVolForMG");
    db::registerProcedure("MMS2GetCurrentVolForMG", [&asked, shipped](db::ProcedureCall& call) {
        for (const db::SqlValue& input : call.inputs()) asked.push_back(db::asInt(input));
        return shipped(call);
    });
    // With no current volume, the procedure is asked with the group id followed by five zeros, and
    // nothing is marked.
    const MmStatus none = groups.markActiveMediaFull(group_, false, 42000, 9, nullptr);
    db::registerProcedure("MMS2GetCurrentVolForMG", shipped);
    ASSERT_EQ(none, 0);  // no current volume: nothing marked
    EXPECT_EQ(asked, (std::vector<std::int64_t>{group_, 0, 0, 0, 0, 0}));
    const int disk = addMedia("D1", 1, 10001, 1, 11);
    const int diskVolume = addVolume(disk, group_, 1);
    const int sibling = addVolume(disk, group_, 7);
    // On the disk media, only the volume with flag value 1 becomes 2. Its sibling with flag value
    // 7 is left untouched.
    ASSERT_EQ(groups.markActiveMediaFull(group_, false, 42000, 9, nullptr), 0) << groups.getErrorCode();
    EXPECT_EQ(volumeFlags(diskVolume), 2);
    EXPECT_EQ(volumeFlags(sibling), 7);

    // A marking that fails hands its status on and leaves the volume as it was.
    sql("UPDATE MMVolume SET VolumeFlags = 1 WHERE VolumeId = " + str(diskVolume));
    // A separate object, so its error code is not mixed with that of groups.
    MMMediaGroupDB failing(logger);
    // Failing MMS2SetVolumeFull must return -1 with FETCH_FAILED and leave the volume at flag
    // value 1.
    db::injectFailure("MMS2SetVolumeFull", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(failing.markActiveMediaFull(group_, false, 42000, 9, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(failing.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(volumeFlags(diskVolume), 1);

    // An unknown group 999 gives ROW_NOT_FOUND.
    EXPECT_EQ(groups.markActiveMediaFull(999, false, 42000, 9, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Fixture for exchange. The old media sits in the group with ScheduleRunId 555 and a current
// volume, held by reservation 1 for job 77 with ReleaseTime 99 and loaded in drive D. A new spare
// media has a volume of flag value 5 outside any group.
class Exchange : public TapeRoad {
protected:
    void SetUp() override {
        TapeRoad::SetUp();
        oldMedia_ = addMedia("OLD1", 1, 3, 1, 11);
        sql("UPDATE MMMedia SET ScheduleRunId = 555 WHERE MediaId = " + str(oldMedia_));
        oldVolume_ = addVolume(oldMedia_, group_, 1);
        sql("INSERT INTO MMResource (ReservationId, VolumeId, MediaId, MediaGroupId, HasJobInterrupted) VALUES (1, " +
            str(oldVolume_) + ", " + str(oldMedia_) + ", " + str(group_) + ", 0)");
        sql("INSERT INTO MMResourceToJob (RCID, ReservationId, JobId_h, JobId_l, ReleaseTime) VALUES (1, 1, 0, 77, 99)");
        sql("INSERT INTO MMDrive (DriveName, VolumeId, MasterPoolId) VALUES ('D', " + str(oldVolume_) + ", 10)");
        newMedia_ = addMedia("NEW1", 1, 3, 0, 11);
        newVolume_ = addVolume(newMedia_, 0, 5);
    }
    int oldMedia_ = 0, oldVolume_ = 0, newMedia_ = 0, newVolume_ = 0;
};

// With the drop switch off, the new volume joins the group and takes over reservation 1.
// ReleaseTime resets to 0, the schedule run id 555 moves to the new media, and the old volume gets
// VolumeFullReason 42003. The drive still lists the old volume.
TEST_F(Exchange, TheMediaInTheDriveTakesOverReservationAndScheduleRun) {
    int volumeId = 0;
    ASSERT_EQ(groups.exchangeForMediaInDrive(group_, newMedia_, 77, volumeId, false, 1, false, nullptr), 0)
        << groups.getErrorCode() << " " << groups.getLastErrorText();
    EXPECT_EQ(volumeId, newVolume_);
    EXPECT_EQ(volumeGroup(newVolume_), group_);
    EXPECT_EQ(ivalue("SELECT VolumeId FROM MMResource WHERE ReservationId = 1"), newVolume_);
    EXPECT_EQ(ivalue("SELECT MediaId FROM MMResource WHERE ReservationId = 1"), newMedia_);
    EXPECT_EQ(ivalue("SELECT ReleaseTime FROM MMResourceToJob WHERE RCID = 1"), 0);
    EXPECT_EQ(value("SELECT ScheduleRunId FROM MMMedia WHERE MediaId = " + str(newMedia_)), 555);
    EXPECT_EQ(ivalue("SELECT VolumeFullReason FROM MMVolume WHERE VolumeId = " + str(oldVolume_)), 42003);
    EXPECT_EQ(ivalue("SELECT VolumeId FROM MMDrive"), oldVolume_);
}

// With the drop switch on, the drive moves to the new volume and the old media's row is deleted.
TEST_F(Exchange, DroppingTheOldMediaMovesTheDriveAndDeletesIt) {
    int volumeId = 0;
    ASSERT_EQ(groups.exchangeForMediaInDrive(group_, newMedia_, 77, volumeId, true, 1, false, nullptr), 0)
        << groups.getErrorCode() << " " << groups.getLastErrorText();
    EXPECT_EQ(ivalue("SELECT VolumeId FROM MMDrive"), newVolume_);
    EXPECT_EQ(rows<MMMedia>("MediaId = " + str(oldMedia_)), 0);
}

TEST_F(Exchange, AFailureUndoesEverything) {
    // The MMResourceToJob update fails. The checks below show that every earlier change of the
    // exchange is undone.
    db::injectFailure("MMResourceToJob", 1105, {.operations = db::Op::Update});
    int volumeId = 0;
    EXPECT_EQ(groups.exchangeForMediaInDrive(group_, newMedia_, 77, volumeId, false, 1, false, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(volumeGroup(newVolume_), 0);
    EXPECT_EQ(ivalue("SELECT VolumeId FROM MMResource WHERE ReservationId = 1"), oldVolume_);
    EXPECT_EQ(volumeFlags(oldVolume_), 1);
    // A job holding no reservation of the old volume: 282.
    EXPECT_EQ(groups.exchangeForMediaInDrive(group_, newMedia_, 78, volumeId, false, 1, false, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 282);
}

// Fixture: disk library 1, drive pool 100 on client 5, an active library controller on client 6,
// disk type and format 10001, a 100 MB free-space margin, and a disk group with copy 7 and one
// stream.
class DiskRoad : public MediaGroupFixture {
protected:
    void SetUp() override {
        MediaGroupFixture::SetUp();
        addLibrary(1, 3);
        sql("UPDATE MMDrivePool SET ClientId = 5 WHERE DrivePoolId = 100");
        sql("INSERT INTO MMHost (ClientId) VALUES (5), (6)");
        sql("INSERT INTO MMLibraryController (LibraryControllerName, ClientId, LibraryControllerActive, LibraryId) "
            "VALUES ('LC', 6, 1, 1)");
        sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) VALUES (10001, 'Disk')");
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (10001, 'Disk')");
        setMargin(100);
        group_ = addGroup("disk", 100, 0, 10001, 10001);
        addCopy(7, 70);
        addStream(7, 1, group_);
    }

    // Replaces the single margin row in MMConfigs. Without it, the walk fails with ROW_NOT_FOUND.
    void setMargin(int megabytes) {
        sql("DELETE FROM MMConfigs WHERE name = 'RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT'");
        sql("INSERT INTO MMConfigs (name, value) VALUES ('RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT', " +
            str(megabytes) + ")");
    }

    // Defaults for addMountPath. writers -1 acts as no limit in the writer test. type 2 is the
    // kind checked against devices, while type 1 skips those checks.
    struct Path {
        int writers = -1;
        int type = 1;
        long long freeMB = 10000;
        int reserveMB = 0;
        int maxDataMB = 0;
    };
    // A disk media with one side and a mount path on it; answers the mount path id.
    int addMountPath(const Path& p) {
        // paths_ supplies both the mount path id and a distinct media name.
        const int media = addMedia("MP" + str(++paths_), 1, 10001, 1);
        sql("INSERT INTO MMMediaSide (MediaId, FreeBytesMB) VALUES (" + str(media) + ", " + std::to_string(p.freeMB) +
            ")");
        // MAX picks the side row just inserted.
        const int side = ivalue("SELECT MAX(MediaSideId) FROM MMMediaSide");
        sql("INSERT INTO MMMountPath (MountPathId, MountPathName, MediaSideId, IsEnabled, IsOffline, "
            "MaxConcurrentWriters, MountPathTypeId, MaxDataToWriteMB, MagneticSpaceRsrvInMB, LibraryId) VALUES (" +
            str(paths_) + ", 'mp" + str(paths_) + "', " + str(side) + ", 1, 0, " + str(p.writers) + ", " +
            str(p.type) + ", " + str(p.maxDataMB) + ", " + str(p.reserveMB) + ", 1)");
        return paths_;
    }
    int mediaOfPath(int mountPath) {
        return ivalue("SELECT MS.MediaId FROM MMMountPath MP JOIN MMMediaSide MS ON MS.MediaSideId = MP.MediaSideId "
                      "WHERE MP.MountPathId = " + str(mountPath));
    }
    // A volume on the mount path's side, the one side of its disk media; answers its id.
    int addVolumeOnPath(int mountPath, int mediaGroup, int flags) {
        sql("INSERT INTO MMVolume (MediaId, MediaSideId, VolumeFlags, MediaGroupId, RecordingFormatId) SELECT "
            "MS.MediaId, MS.MediaSideId, " + str(flags) + ", " + str(mediaGroup) + ", 1 FROM MMMountPath MP JOIN "
            "MMMediaSide MS ON MS.MediaSideId = MP.MediaSideId WHERE MP.MountPathId = " + str(mountPath));
        return ivalue("SELECT MAX(VolumeId) FROM MMVolume");
    }
    // A type-2 reservation from client 5 on the path's media counts as one writer on that path.
    void addWriter(int mountPath) {
        sql("INSERT INTO MMResource (MediaId, ReservationType, ClientId, HasJobInterrupted) VALUES (" +
            str(mediaOfPath(mountPath)) + ", 2, 5, 0)");
    }
    // physicalSize is in bytes, so 904 MB is stored as 904*1024*1024.
    void addChunkMB(int mountPath, long long megabytes) {
        const int volume = addVolumeOnPath(mountPath, 0, 2);
        // One chunk per volume: the volume's id serves as the chunk's.
        sql("INSERT INTO ArchChunk (id, tarrovinId, volumeId, physicalSize) VALUES (" + str(volume) + ", 2, " +
            str(volume) + ", " + std::to_string(megabytes * 1024 * 1024) + ")");
    }
    // The mount path of the volume the walk chose, or -status.
    int walk(int previousVolumeId = 0, bool exclude = false, bool newOnly = true) {
        // A negative status lets each test compare one int against either a mount path id or an
        // error code.
        int volumeId = 0;
        if (groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, newOnly, 0, false, previousVolumeId, nullptr,
                                         exclude) != 0)
            return -groups.getErrorCode();
        return ivalue("SELECT MP.MountPathId FROM MMMountPath MP JOIN MMVolume V ON V.MediaSideId = MP.MediaSideId "
                      "WHERE V.VolumeId = " + str(volumeId));
    }

    int group_ = 0;
    int paths_ = 0;
};

// No mount path gives 312. A path allowing 0 writers, or allowing 1 that already has one, gives
// 278. A path allowing 2 with one writer is chosen. Once it has two writers, the -1 path is chosen
// even with two of its own.
TEST_F(DiskRoad, WalkOverMountPaths) {
    EXPECT_EQ(walk(), -312);

    const int closed = addMountPath({.writers = 0});
    EXPECT_EQ(walk(), -278);
    const int one = addMountPath({.writers = 1});
    addWriter(one);
    EXPECT_EQ(walk(), -278);
    const int two = addMountPath({.writers = 2});
    addWriter(two);
    EXPECT_EQ(walk(), two);
    addWriter(two);
    const int unlimited = addMountPath({.writers = -1});
    addWriter(unlimited);
    addWriter(unlimited);
    EXPECT_EQ(walk(), unlimited);
    (void)closed;
}

// The previous volume's path is already full. Passing that volume exempts its path from the writer
// limit; with exclude on, the path is skipped and the walk fails with 278.
TEST_F(DiskRoad, PreviousVolumesMountPathIsExemptOrExcluded) {
    const int full = addMountPath({.writers = 1});
    addWriter(full);
    const int previous = addVolumeOnPath(full, group_, 2);
    EXPECT_EQ(walk(previous, false), full);
    EXPECT_EQ(walk(previous, true), -278);
}

// Free space must reach reserve plus margin: 1000 MB against 900+100 passes, and against 900+101
// gives 20011. Under a 5000 MB write limit, 904 MB of existing data passes and 905 gives 20010. A
// limit of 0 imposes none.
TEST_F(DiskRoad, RoomTests) {
    struct Case {
        const char* what;
        long long freeMB;
        int reserveMB, margin, maxDataMB;
        long long dataMB;
        int expected;  // 0: accepted, else the status
    };
    const Case cases[] = {
        {"free equals reserve plus margin", 1000, 900, 100, 0, 0, 0},
        {"one short", 1000, 900, 101, 0, 0, 20011},
        {"904 MB under a 5,000 MB limit", 10000, 0, 0, 5000, 904, 0},
        {"905 MB under a 5,000 MB limit", 10000, 0, 0, 5000, 905, 20010},
        {"no limit", 10000, 0, 0, 0, 9000, 0},
    };
    for (const Case& c : cases) {
        // Only the current case's mount path remains for the walk.
        sql("DELETE FROM MMMountPath");
        setMargin(c.margin);
        const int path = addMountPath({.freeMB = c.freeMB, .reserveMB = c.reserveMB, .maxDataMB = c.maxDataMB});
        if (c.dataMB > 0) addChunkMB(path, c.dataMB);
        EXPECT_EQ(walk(), c.expected == 0 ? path : -c.expected) << c.what;
    }
    sql("DELETE FROM MMConfigs");
    EXPECT_EQ(walk(), -MM_STATUS_ROW_NOT_FOUND);
}

// A type-2 path needs a linked enabled device and an enabled, accessible controller on client 5
// with access type 2. A reservation from client 8 gives 457. Access type 1, or a broken device,
// gives 278. A type-1 path skips these checks and is chosen.
TEST_F(DiskRoad, DevicesAndControllersDropMountPaths) {
    const int dynamic = addMountPath({.type = 2});
    sql("INSERT INTO MMDevice (DeviceId, AliasName, DeviceEnabled) VALUES (1, 'dev', 1)");
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, DeviceId) VALUES (" + str(dynamic) + ", 1)");
    sql("INSERT INTO MMDeviceController (ClientId, DeviceId, DeviceControllerEnabled, DeviceAccessible, "
        "DeviceAccessType) VALUES (5, 1, 1, 1, 2)");
    EXPECT_EQ(walk(), dynamic);
    // Another host's reservation on the media: the device cannot be reserved.
    sql("INSERT INTO MMResource (MediaId, ClientId, HasJobInterrupted) VALUES (" + str(mediaOfPath(dynamic)) + ", 8, 0)");
    EXPECT_EQ(walk(), -457);
    sql("DELETE FROM MMResource");
    sql("UPDATE MMDeviceController SET DeviceAccessType = 1");
    EXPECT_EQ(walk(), -278);
    sql("UPDATE MMDeviceController SET DeviceAccessType = 2");
    sql("UPDATE MMDevice SET DeviceBroken = 1");
    EXPECT_EQ(walk(), -278);
    // Types without a device skip the device tests.
    const int plain = addMountPath({});
    EXPECT_EQ(walk(), plain);
}

// With ExtendedAttributes 1, a call without newOnly reuses the side's volume of flag value 7 and
// sets it to 1; with newOnly, a new group volume is made. In the loop's first pass that volume is
// no longer 7. In the second it is 7 again, but its media has origin 5. Each pass must create a
// volume.
TEST_F(DiskRoad, RoundRobinReusesAnAppendableVolumeUnlessNewOnly) {
    sql("UPDATE MMLibrary SET ExtendedAttributes = 1 WHERE LibraryId = 1");
    const int path = addMountPath({});
    const int appendable = addVolumeOnPath(path, group_, 7);
    int volumeId = 0;
    ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), 0)
        << groups.getErrorCode();
    EXPECT_EQ(volumeId, appendable);
    EXPECT_EQ(volumeFlags(appendable), 1);
    ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, true, 0, false, 0, nullptr, false), 0);
    EXPECT_NE(volumeId, appendable);
    EXPECT_EQ(volumeGroup(volumeId), group_);

    // Nothing appendable on the side, or only a volume whose media another installation made: a new volume.
    for (const bool foreign : {false, true}) {
        // Any newly created volume has an id above this maximum.
        const int before = ivalue("SELECT MAX(VolumeId) FROM MMVolume");
        if (foreign) {
            sql("UPDATE MMVolume SET VolumeFlags = 7 WHERE VolumeId = " + str(appendable));
            sql("UPDATE MMMedia SET origTRtarrovinID = 5 WHERE MediaId = " + str(mediaOfPath(path)));
        }
        ASSERT_EQ(groups.assignNewActiveVolume(group_, volumeId, 9, kBackup, false, 0, false, 0, nullptr, false), 0)
            << foreign << " " << groups.getErrorCode();
        EXPECT_GT(volumeId, before) << foreign;
    }
}

}  // namespace
}  // namespace mmdb::test
