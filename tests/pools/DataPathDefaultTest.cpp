// The default data path of a copy, flag changes, removal with its events, and failover.
#include <gtest/gtest.h>

#include "Platform/DB/FailureSeam.h"
#include "tests/pools/PoolFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

// Builds a library, a master pool, and two drive pools on a single host, plus a spare group and a
// storage policy with one copy. The tests call paths on top of this and add their own paths, links
// and rows.
class DataPathDefaults : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        host = addHost("mover");
        library = addLibrary("Lib");
        masterPool = addMasterPool(library);
        pool = addDrivePool(masterPool, host, "DP1");
        otherPool = addDrivePool(masterPool, host, "DP2");
        spare = addSpareGroup(library, "Scratch");
        policy = addPolicy("SP");
        copy = addCopy(policy, "Primary");
    }
    // These stay zero until SetUp fills them with the ids of the rows it adds.
    int host = 0, library = 0, masterPool = 0, pool = 0, otherPool = 0, spare = 0, policy = 0, copy = 0;
};

TEST_F(DataPathDefaults, DefaultCandidateIsTheLowestDefaultOr923) {
    addPath(copy, pool, host, 4);
    // Of the flags 4, 5 and 5, only the two 5s have bit 1, and of those the path added first is
    // expected.
    const int first = addPath(copy, pool, host, 5, 1);
    addPath(copy, otherPool, host, 5);
    MMDataPath_t row;
    ASSERT_EQ(paths.getDefaultCandidate(copy, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, first);
    // A copy id with no paths gives -1 with error code 923, and row keeps what the earlier call
    // wrote.
    EXPECT_EQ(paths.getDefaultCandidate(copy + 1, row, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 923);
    EXPECT_EQ(row.DataPathId, first);
}

TEST_F(DataPathDefaults, DefaultForASubClientFollowsItsLinks) {
    const int later = addPath(copy, pool, host, 4);
    const int earlier = addPath(copy, otherPool, host, 4);
    // This path has the lowest last link argument below, 0, but its flag 1 lacks bit 4. It is
    // passed over for earlier, whose value 1 is below later's 2.
    const int disabled = addPath(copy, otherPool, host, 1, 9);
    addLink(7, 1, later, 2);
    addLink(7, 1, earlier, 1);
    addLink(7, 1, disabled, 0);
    MMDataPath_t row;
    ASSERT_EQ(paths.getDefaultCandidateForSC(copy, 7, 1, 0, row, nullptr), 0);
    EXPECT_EQ(row.DataPathId, earlier);
    // With 8 instead of 7 no link matches, so there is no candidate.
    EXPECT_EQ(paths.getDefaultCandidateForSC(copy, 8, 1, 0, row, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 923);
}

TEST_F(DataPathDefaults, DefaultLibraryOfAPolicy) {
    addPath(copy, pool, host, 5);
    int libraryId = 0;
    ASSERT_EQ(paths.getDefaultLibraryForSP(policy, libraryId, nullptr), 0);
    EXPECT_EQ(libraryId, library);
    const int bare = addPolicy("Bare");
    addCopy(bare, "NoPaths");
    // A policy whose only copy has no paths gives 923, while a policy id that does not exist gives
    // a different code, 261.
    EXPECT_EQ(paths.getDefaultLibraryForSP(bare, libraryId, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 923);
    EXPECT_EQ(paths.getDefaultLibraryForSP(9999, libraryId, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 261);
}

TEST_F(DataPathDefaults, UpdateAddsAskedBitsRemovesEnabledOnlyWhenNotAskedAndKeepsSilo) {
    struct Case { int before; int asked; int after; };
    const Case cases[] = {
        {4, 3, 3},       // disables, adds 1 and 2
        {0, 4, 4},       // only enables
        {12, 1, 9},      // silo kept, enabled removed
        {8, 0xFF, 15},   // only 1, 2 and 4 can be added
        {7, 6, 7},
    };
    for (const Case& c : cases) {
        const int id = addPath(copy, pool, host, c.before, c.before);
        // Bit 4 is dropped only when it is not asked for, bits 1, 2 and 4 are added when asked
        // for, and bit 8 is kept. For example, 12 with 1 asked keeps 8, drops 4 and adds 1, giving
        // 9. And 7 with 6 asked keeps the unasked 1, because only bit 4 is ever removed, giving 7.
        ASSERT_EQ(paths.updateCF(path(id), c.asked, nullptr), 0);
        EXPECT_EQ(flagOf(id), c.after) << c.before << " + " << c.asked;
    }
}

TEST_F(DataPathDefaults, RemovingTheDefaultPromotesTheNextInFlagAndPriorityOrder) {
    struct Case { int removedFlag; int promotedAfter; };
    // The promoted path had Flag 4; it takes bit 1 and the removed path's 2 and 4.
    for (const Case c : {Case{7, 7}, Case{5, 5}, Case{3, 3}}) {
        // Each case starts from an empty path table, so paths left over from earlier cases cannot
        // be promoted.
        sql("DELETE FROM MMDataPath");
        const int removed = addPath(copy, pool, host, c.removedFlag);
        const int late = addPath(copy, otherPool, host, 4, 0, 2);
        // next has the lower last argument, 1 against late's 2, so next is promoted and late keeps
        // flag 4.
        const int next = addPath(copy, otherPool, host, 4, spare, 1);
        addLink(7, 1, removed);
        ASSERT_EQ(paths.removeCF(path(removed), nullptr), 0);
        EXPECT_FALSE(pathExists(removed));
        // The promoted flag is 1 plus the removed path's bits 2 and 4, in place of its own.
        // Removing 3 gives 1|2 = 3 even though next had 4, and removing 5 gives 1|4 = 5.
        EXPECT_EQ(flagOf(next), c.promotedAfter) << c.removedFlag;
        EXPECT_EQ(flagOf(late), 4);
        // The link added to the removed path is deleted along with it.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM APP_AppToDataPath"), 0);
    }
}

TEST_F(DataPathDefaults, RemovalEventTellsSpareGroupAndWhetherPathsRemain) {
    // The doubled quote is SQL's escape for one apostrophe, so the stored name is mover's host,
    // and it must reach the event text that way.
    sql("UPDATE APP_Client SET name = 'mover''s host' WHERE id = " + std::to_string(host));
    struct Case { bool withSpare; bool lastOne; int eventId; std::vector<std::string> texts; };
    const Case cases[] = {
        {true, false, 0x2000010A, {"Lib", "DP1", "mover's host", "Scratch", "SP", "Primary"}},
        {true, true, 0x2000010B, {"Lib", "DP1", "mover's host", "Scratch", "SP", "Primary"}},
        {false, false, 0x2000010C, {"Lib", "mover's host", "SP", "Primary"}},
        {false, true, 0x2000010D, {"Lib", "mover's host", "SP", "Primary"}},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM MMDataPath");
        // Only in the withSpare cases does the removed path carry the spare group; the expected
        // texts then also name the drive pool and the spare group.
        const int id = addPath(copy, pool, host, 4, c.withSpare ? spare : 0);
        // A second path on the copy means the removed one is not the last. The four combinations
        // of spare group and remaining paths each expect their own message id.
        if (!c.lastOne) addPath(copy, otherPool, host, 4);
        CaptureEvents captured;
        ASSERT_EQ(paths.removeCF(path(id), nullptr), 0);
        const auto events = captured.events();
        ASSERT_EQ(events.size(), 1u) << c.eventId;
        EXPECT_EQ(events[0].messageId, c.eventId);
        EXPECT_EQ(events[0].severity, events::EventSeverity::Major);
        EXPECT_EQ(events[0].flags, 0);
        EXPECT_EQ(events[0].maClientId, host);
        EXPECT_EQ(events[0].libraryId, library);
        EXPECT_EQ(texts(events[0]), c.texts);
    }
}

TEST_F(DataPathDefaults, NoEventWhenTheRowIsGoneOrAReadFails) {
    const int id = addPath(copy, pool, host, 4);
    const MMDataPath_t row = path(id);
    {
        CaptureEvents captured;
        sql("DELETE FROM MMDataPath");
        // The row passed in still describes a path, but with the table empty, removeCF returns 0
        // and raises no event.
        EXPECT_EQ(paths.removeCF(row, nullptr), 0);
        EXPECT_TRUE(captured.events().empty());
    }
    const int orphan = addPath(copy, 9999, host, 4);  // a pool that does not exist
    CaptureEvents captured;
    // The path is still deleted, but reading its pool fails, and then no event is raised.
    EXPECT_EQ(paths.removeCF(path(orphan), nullptr), 0);
    EXPECT_FALSE(pathExists(orphan));
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(DataPathDefaults, DeleteByCopyRemovesEveryPathWithOneEventForTheLowest) {
    const int low = addPath(copy, pool, host, 5, spare);
    addPath(copy, otherPool, host, 4);
    const int kept = addPath(addCopy(policy, "Secondary"), pool, host, 5);
    CaptureEvents captured;
    // Both paths of this copy go, while the Secondary copy's path stays.
    ASSERT_EQ(paths.deleteByCopyId(copy, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDataPath"), 1);
    EXPECT_TRUE(pathExists(kept));
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, 0x2000010B);  // read after the delete: none remain
    // The second text is DP1, so the event is built from low, the path with the spare group, in
    // the form that names pool and spare group.
    EXPECT_EQ(texts(captured.events()[0])[1], "DP1");
    (void)low;
    // Making the transaction's Begin fail turns the whole call into -1.
    db::injectFailure("DBtran", 1105, {.operations = db::Op::Begin});
    EXPECT_EQ(paths.deleteByCopyId(copy, nullptr), -1);
}

TEST_F(DataPathDefaults, FailoverMarksTheFirstAvailableEnabledPath) {
    const int offlineHost = addHost("offline", 0, 1);
    const int offlinePool = addDrivePool(masterPool, host, "off", 0, 1, 0);
    const int disabled = addPath(copy, pool, host, 1, 0, 0);           // not enabled
    const int hostDown = addPath(copy, pool, offlineHost, 4, 0, 1);    // host off line
    const int poolDown = addPath(copy, offlinePool, host, 4, 0, 2);    // pool disabled
    const int unreadable = addPath(copy, 9999, host, 4, 0, 3);         // pool cannot be read
    // chosen is the first path, in order of the last argument, that is enabled, has its host and
    // pool on line, and has a readable pool. after qualifies too but comes later.
    const int chosen = addPath(copy, otherPool, host, 4, 0, 4);
    const int after = addPath(copy, pool, host, 4, 0, 5);
    MMDataPath_t selected;
    ASSERT_EQ(paths.doCopyFailover(0, copy, selected, nullptr), 0);
    EXPECT_EQ(selected.DataPathId, chosen);
    // Flag 4 gains bit 2, giving 6, and no other path gets bit 2.
    EXPECT_EQ(flagOf(chosen), 6);
    for (int untouched : {disabled, hostDown, poolDown, unreadable, after})
        EXPECT_EQ(flagOf(untouched) & 2, 0) << untouched;

    // The chosen path has bit 2 now: a second failover refuses and writes nothing.
    EXPECT_EQ(paths.doCopyFailover(0, copy, selected, nullptr), -1);
    // The refused call leaves the flag at 6.
    EXPECT_EQ(flagOf(chosen), 6);
}

TEST_F(DataPathDefaults, FailoverWithoutAQualifyingPathWritesNothing) {
    MMDataPath_t selected;
    selected.DataPathId = 123;
    selected.CopyId = copy;
    // With no paths the call still returns 0 and leaves selected untouched.
    EXPECT_EQ(paths.doCopyFailover(0, copy, selected, nullptr), 0);  // no paths
    EXPECT_EQ(selected.DataPathId, 123);
    const int disabled = addPath(copy, pool, host, 1);
    selected = path(disabled);
    // Flag 1 lacks bit 4, so nothing qualifies; the call again returns 0, and both selected and
    // the flag stay unchanged.
    EXPECT_EQ(paths.doCopyFailover(0, copy, selected, nullptr), 0);  // none enabled and available
    EXPECT_EQ(selected.DataPathId, disabled);
    EXPECT_EQ(flagOf(disabled), 1);
}

TEST_F(DataPathDefaults, AvailabilityNeedsHostAndPoolOnLine) {
    bool available = true;
    // An unknown host id gives -1 and sets available to false, rather than leaving it true.
    EXPECT_EQ(paths.isCopyFailoverAvailable(9999, pool, available), -1);
    EXPECT_FALSE(available);
    EXPECT_EQ(paths.isCopyFailoverAvailable(host, pool, available), 0);
    EXPECT_TRUE(available);
    const int down = addHost("down", 1, 0);
    // 9999 names no pool, yet the call returns 0, because the host being off line decides the
    // answer first.
    EXPECT_EQ(paths.isCopyFailoverAvailable(down, 9999, available), 0);  // pool not read for a host off line
    EXPECT_FALSE(available);
}

}  // namespace
}  // namespace mmdb::test
