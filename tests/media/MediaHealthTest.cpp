// Media health: side and media thresholds (alert, event, Bad with reason 6, failure text), the
// virtual-tape-library switch, the deprecation verdict, Bad and Deprecated with pools and alerts.
#include <string>

#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

// Every test starts with media type 3 and library 1, matching the NewMedia defaults, and records
// alerts and events through captured.
class MediaHealth : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        addType(3, "LTO3");
        addLibrary(1, "Main", 3);
    }
    // Counts media-level state history rows, the ones with VolumeId 0.
    int historyRows(int mediaId) {
        return rows<MMMediaStateHistory>("MediaId = " + std::to_string(mediaId) + " AND VolumeId = 0");
    }
    CaptureEvents captured;
};

// A threshold fires only when the new value is strictly above it, and 0 turns the check off.
// Restores 92: 40 restores plus 50 backups plus 3 gives 93 > 92, so it fires; at threshold 93 it
// does not. Backups: 43 + 50 + 1 = 94 > 92. Soft 5: 5 + 1 = 6 fires; at 6 it does not. Hard 2: 1 +
// 2 = 3 fires.
TEST_F(MediaHealth, SideThresholdsFireOnlyAboveAPositiveThreshold) {
    enum Kind { Restores, Backups, Soft, Hard };
    struct Case {
        Kind kind;
        int threshold;
        int before;  // restores + backups (usage) or the error counter
        int count;
        bool fires;
        int event;
    };
    const Case cases[] = {
        {Restores, 92, 90, 3, true, 0x2000005E}, {Restores, 93, 90, 3, false, 0},
        {Restores, 0, 90, 3, false, 0},          {Backups, 92, 93, 1, true, 0x2000005E},
        {Soft, 5, 5, 1, true, 0x2000005F},       {Soft, 6, 5, 1, false, 0},
        {Hard, 2, 1, 2, true, 0x20000060},       {Hard, 0, 9, 9, false, 0},
    };
    for (const Case& c : cases) {
        captured.clear();
        // Restores and backups share the usage threshold stored in ShortLengthDurabilityThreshold;
        // each error kind has its own column.
        setThresholds(3, c.kind <= Backups ? c.threshold : 0, c.kind == Soft ? c.threshold : 0,
                      c.kind == Hard ? c.threshold : 0, 0, 0);
        const int id = addMedia({.barCode = "S"});
        // The usage total before the call is split as before - 50 restores and 50 backups, e.g. 90
        // becomes 40 and 50.
        const int side = addSide(id, c.kind <= Backups ? c.before - 50 : 0, c.kind <= Backups ? 50 : 0);
        sql("UPDATE MMMediaSide SET NumberOfSoftErrors = " + std::to_string(c.kind == Soft ? c.before : 0) +
            ", NumberOfHardErrors = " + std::to_string(c.kind == Hard ? c.before : 0) + " WHERE MediaSideId = " +
            std::to_string(side));
        // The counter updates are made inside a caller transaction, because without one they are
        // refused.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        MmStatus answer = -1;
        switch (c.kind) {
            case Restores: answer = sides.updateRestores(side, c.count, &tran); break;
            case Backups: answer = sides.updateBackups(side, c.count, &tran); break;
            case Soft: answer = sides.updateSoftErrors(side, c.count, &tran); break;
            case Hard: answer = sides.updateHardErrors(side, c.count, &tran); break;
        }
        ASSERT_EQ(answer, 0) << c.kind << "/" << c.threshold;
        ASSERT_EQ(tran.commitTran(), 0);
        const std::string what = std::to_string(c.kind) + "/" + std::to_string(c.threshold);
        int sideAlerts = 0;
        // Only alerts with alertId 2002 are counted, so other alerts raised by the same call do
        // not affect the check.
        for (const auto& alert : captured.alerts()) sideAlerts += alert.fields.alertId.value_or(0) == 2002 ? 1 : 0;
        EXPECT_EQ(sideAlerts, c.fires ? 1 : 0) << what;
        bool eventSeen = false;
        for (const auto& event : captured.events()) eventSeen = eventSeen || event.messageId == c.event;
        EXPECT_EQ(eventSeen, c.fires) << what;
        const MMMediaSide_t after = readSide(side);
        if (c.kind == Restores) {
            EXPECT_EQ(after.NumberOfRestores, c.before - 50 + c.count) << what;
        }
        const bool errors = c.kind == Soft || c.kind == Hard;
        // Only error thresholds mark the media Bad (flags 2) with reason 6 and a failure text on
        // the side; a usage threshold raises an alert and an event but leaves the flags at 1.
        EXPECT_EQ(read(id).MediaFlags, errors && c.fires ? 2 : 1) << what;
        if (errors && c.fires) {
            EXPECT_EQ(read(id).MediaStatusReason, 6) << what;
            EXPECT_STREQ(after.FailureReason, c.kind == Soft ? "Number of Soft Errors exceeded Threshold for MediaType"
                                                             : "Number of Hard Errors exceeded Threshold for MediaType");
        }
    }
}

// With a null transaction updateBackups answers -1 with MM_STATUS_NULL_ARGUMENT and writes
// nothing. For a missing side updateRestores answers 0, while updateSoftErrors answers -1 with
// MM_STATUS_ROW_NOT_FOUND.
TEST_F(MediaHealth, CountersNeedATransactionAndAMissingSideCountsNothing) {
    const int id = addMedia({});
    const int side = addSide(id);
    EXPECT_EQ(sides.updateBackups(side, 1, nullptr), -1);
    EXPECT_EQ(sides.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    EXPECT_EQ(sides.updateRestores(side + 9, 1, &tran), 0);
    EXPECT_EQ(sides.updateSoftErrors(side + 9, 1, &tran), -1);
    EXPECT_EQ(sides.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_EQ(readSide(side).NumberOfBackups, 0);
}

// Library 2 has VTLType 1, and the MMConfigs switch tells media in it to skip the usage
// thresholds.
TEST_F(MediaHealth, VirtualTapeLibrarySwitchTurnsUsageThresholdsOffButNotErrorThresholds) {
    addLibrary(2, "VTL", 3, 1);
    sql("INSERT INTO MMConfigs (name, value) VALUES ('MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL', 1)");
    setThresholds(3, 1, 1, 1, 1, 0);
    const int id = addMedia({.library = 2, .reuses = 5});
    const int side = addSide(id, 5, 5);
    // The media's library is the virtual one and the switch is on, so the usage thresholds are
    // ignored for it.
    EXPECT_TRUE(media.shouldIgnoreUsageThresholds(id, nullptr));
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // Backups reach 11 and reuses reach 6, both over threshold 1, yet no alert fires and the flags
    // stay 1; the reuse count itself is still stored.
    ASSERT_EQ(sides.updateBackups(side, 1, &tran), 0);
    ASSERT_EQ(media.updateReuses(id, 1, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_TRUE(captured.alerts().empty());
    EXPECT_EQ(read(id).MediaFlags, 1);
    EXPECT_EQ(read(id).NumberOfReUses, 6);

    // The row is not read again after the side update, so the hard error count must come from the
    // side table; 2 hard errors over threshold 1 make the media deprecatable despite the switch.
    MMMedia_t row = read(id);
    bool deprecatable = true;
    ASSERT_EQ(media.isMediaDeprecatable(row, deprecatable, nullptr), 0);
    EXPECT_FALSE(deprecatable);
    sql("UPDATE MMMediaSide SET NumberOfHardErrors = 2");
    ASSERT_EQ(media.isMediaDeprecatable(row, deprecatable, nullptr), 0);
    EXPECT_TRUE(deprecatable);
}

// Threshold 10 with 9 reuses: the first increment reaches 10, which is not above 10, so nothing
// fires. The second reaches 11, which marks the media Bad with reason 6 and raises alert 2001
// inside the same transaction.
TEST_F(MediaHealth, ReusesPastTheThresholdMarkTheMediaBadOnceCounted) {
    setThresholds(3, 0, 0, 0, 10, 0);
    const int id = addMedia({.reuses = 9});
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(media.updateReuses(id, 1, &tran), 0);
    EXPECT_TRUE(captured.alerts().empty());
    ASSERT_EQ(media.updateReuses(id, 1, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    const MMMedia_t row = read(id);
    EXPECT_EQ(row.NumberOfReUses, 11);
    EXPECT_EQ(row.MediaFlags, 2);
    EXPECT_EQ(row.MediaStatusReason, 6);
    ASSERT_GE(captured.alerts().size(), 1u);
    const auto alert = captured.alerts()[0].fields;
    EXPECT_EQ(alert.alertId.value_or(0), 2001);
    EXPECT_EQ(alert.condition.value_or(0), 2012);
    EXPECT_EQ(alert.mediaId.value_or(0), id);
    EXPECT_EQ(alert.mediaLabel.value_or(""), "BC");
    // The alert's threshold field carries the new count, 11, not the threshold of 10.
    EXPECT_EQ(alert.threshold.value_or(0), 11u);
    bool event = false;
    for (const auto& e : captured.events()) event = event || e.messageId == 0x2000005D;
    EXPECT_TRUE(event);
}

// A month is 30 days of seconds. Against a 12-month threshold, an age of 12 months is not
// deprecatable, 13 months is, and one second short of 13 months is still only 12 whole months.
TEST_F(MediaHealth, MonthsInUseCountWholeThirtyDayMonthsAgainstAFixedClock) {
    setThresholds(3, 0, 0, 0, 0, 12);
    const long long month = 2'592'000;
    struct Case {
        long long age;
        bool deprecatable;
    };
    for (const Case& c : {Case{12 * month, false}, Case{13 * month, true}, Case{13 * month - 1, false}}) {
        MMMedia_t row;
        row.MediaId = 1;
        row.MediaTypeId = 3;
        row.MediaFlags = 1;
        row.CreationTime = kNow - c.age;
        // Starts each verdict at the opposite of the expected value, which shows that
        // isMediaDeprecatable writes it.
        bool deprecatable = !c.deprecatable;
        ASSERT_EQ(media.isMediaDeprecatable(row, deprecatable, nullptr), 0);
        EXPECT_EQ(deprecatable, c.deprecatable) << c.age;
    }
    setThresholds(3, 0, 0, 0, 4, 0);
    MMMedia_t equal;
    equal.MediaTypeId = 3;
    equal.NumberOfReUses = 4;
    bool deprecatable = false;
    ASSERT_EQ(media.isMediaDeprecatable(equal, deprecatable, nullptr), 0);
    EXPECT_TRUE(deprecatable);  // equal counts here, unlike the reuse alarm
}

// Pool 1 is a pool of type 2 for media type 3, and pool 8 of type 8 is where deprecated media go.
TEST_F(MediaHealth, BadSpareMediaEndsDeprecatedInTheDeprecatedPoolWithOneAlert) {
    addPool(1, 1, 2, 3);
    addPool(8, 1, 8, 0, 0, "Retired");
    const int spare = addMedia({.barCode = "SP", .pool = 1, .lastWriteLibrary = 1});
    // Each media has one volume with flags 2; setMediaBad changes the spare media's volume to
    // flags 4.
    addVolume(spare, addSide(spare), 2);
    const int grouped = addMedia({.barCode = "GR", .pool = 1, .inGroup = 1});
    addVolume(grouped, addSide(grouped), 2);

    // Media outside a media group end as flags 3 in pool 8 with their last write library cleared.
    // They raise one alert 2001 carrying job 77, a move event and one history row.
    ASSERT_EQ(media.setMediaBad(spare, MEDIA_STATUS_REASON_USAGE_THRESHOLD, 77, nullptr), 0);
    MMMedia_t row = read(spare);
    EXPECT_EQ(row.MediaFlags, 3);
    EXPECT_EQ(row.SpareGroupId, 8);
    EXPECT_EQ(row.LastWriteLibraryId, 0);
    EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(spare) + " AND VolumeFlags = 4"), 1);
    ASSERT_EQ(captured.alerts().size(), 1u);
    EXPECT_EQ(captured.alerts()[0].fields.alertId.value_or(0), 2001);
    EXPECT_EQ(captured.alerts()[0].fields.jobId.value_or(0), 77);
    bool moved = false;
    for (const auto& e : captured.events()) moved = moved || e.messageId == 0x20000029;
    EXPECT_TRUE(moved);
    EXPECT_EQ(historyRows(spare), 1);

    captured.clear();
    // Media in a media group only become Bad (flags 2) with reason 1 and stay in their pool.
    ASSERT_EQ(media.setMediaBad(grouped, MEDIA_STATUS_REASON_MARKED_BAD, 0, nullptr), 0);
    row = read(grouped);
    EXPECT_EQ(row.MediaFlags, 2);
    EXPECT_EQ(row.MediaStatusReason, 1);
    EXPECT_EQ(row.SpareGroupId, 1);
    EXPECT_EQ(captured.alerts().size(), 1u);

    // A media id with no row answers 0.
    EXPECT_EQ(media.setMediaBad(999, MEDIA_STATUS_REASON_MARKED_BAD, 0, nullptr), 0);  // kept as written
}

// Reason NONE is stored as 6. When the MMMedia update fails, the call answers -1 and raises no
// alert and writes no history row; setting the first media good then adds a second history row.
TEST_F(MediaHealth, DeprecatedWithReason0StoresReason6AndAFailedUpdateRaisesNothing) {
    const int id = addMedia({.lastWriteLibrary = 1});
    ASSERT_EQ(media.setMediaDeprecated(id, MEDIA_STATUS_REASON_NONE, nullptr), 0);
    MMMedia_t row = read(id);
    EXPECT_EQ(row.MediaFlags, 3);
    EXPECT_EQ(row.MediaStatusReason, 6);
    EXPECT_EQ(row.LastWriteLibraryId, 0);
    EXPECT_EQ(captured.alerts().size(), 1u);

    captured.clear();
    const int other = addMedia({});
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(media.setMediaDeprecated(other, MEDIA_STATUS_REASON_NONE, nullptr), -1);
    EXPECT_TRUE(captured.alerts().empty());
    EXPECT_EQ(historyRows(other), 0);

    ASSERT_EQ(media.setMediaGood(id, nullptr), 0);
    EXPECT_EQ(read(id).MediaFlags, 1);
    EXPECT_EQ(historyRows(id), 2);
}

TEST_F(MediaHealth, StuckMediaAndTimesNeedingATransaction) {
    const int id = addMedia({});
    bool stuck = true;
    int drive = -1;
    std::string name = "unchanged";
    // With no drive holding the media the answer is false and drive keeps -1; a drive row naming
    // the media fills in its id and name.
    ASSERT_EQ(media.isMediaStuck(id, stuck, drive, name, nullptr), 0);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(drive, -1);
    sql("INSERT INTO MMDrive (DriveId, DriveName, MediaId) VALUES (4, 'Drive 4', " + std::to_string(id) + ")");
    ASSERT_EQ(media.isMediaStuck(id, stuck, drive, name, nullptr), 0);
    EXPECT_TRUE(stuck);
    EXPECT_EQ(drive, 4);
    EXPECT_EQ(name, "Drive 4");

    // Without a transaction the time update is refused with MM_STATUS_NULL_ARGUMENT and the stored
    // time stays 0.
    EXPECT_EQ(media.updateLastBackupTime(id, 5, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(read(id).LastBackupTime, 0);
}

}  // namespace
}  // namespace mmdb::test
