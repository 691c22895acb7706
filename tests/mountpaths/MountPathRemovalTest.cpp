// Mount paths: removal with its links, library controllers and pruning records, all or nothing,
// while the clients' notification stands.
#include "Db/RowModel/RowDeclare.h"
#include "Db/Tbl/MMDeletedAF.h"
#include "Db/Tbl/MMLibraryController.h"
#include "Db/Tbl/MMMountPathToStorageDevice.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureLog.h"

// The embedded database's record of client notifications, read by these tests only.
#define AppMountPathChangeNotice_COLUMNS(C) C(id, i, 0) C(mountPathId, i, 0) C(flag, i, 0)
// Only columns are declared, with no keys, foreign keys or indexes. That is enough for rows<> to
// count notices by mount path.
#define AppMountPathChangeNotice_KEYS(K)
#define AppMountPathChangeNotice_FOREIGN_KEYS(F)
#define AppMountPathChangeNotice_INDEXES(I)
MMDB_TABLE(AppMountPathChangeNotice, "AppMountPathChangeNotice", 0, "", "1.0", "i|i|i|");

namespace mmdb::test {
namespace {

class Removal : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        // Both media types get a writer limit. Type 10002 is the non-magnetic type, given to paths
        // 1, 2 and 5.
        sql("INSERT INTO MMMediaType (MediaTypeId, MaxConcurrentWriters) VALUES (10001, 5), (10002, 5)");
        addLibrary(1);
        addLibrary(2);
        addLibraryController(1, 10);
        addLibraryController(1, 11);
        addLibraryController(2, 10);
        addMountPath(1, 1, 1, 0, kOwnDomain, 10002);  // Centera path, non-magnetic media
        sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (1, 9, 0)");
        addMountPath(2, 2, 1, 20, kOwnDomain, 10002);  // dynamic SAN
        // Library 2 has one controller and one path, 3, so removing that path empties it. Library
        // 1 has two controllers and paths 1, 2 and 4.
        addMountPath(3, 7, 2, 30);                     // cloud, library 2's only path
        addMountPath(4, 7, 1, 40);                     // cloud, one of library 1's paths
        sql("INSERT INTO MMDeletedAF (archFileId, VolumeId, MountPathId) VALUES (1, 0, 1), (2, 0, 1), (3, 0, 3)");
    }
    // Each helper counts rows by one column through rows<>, which answers -1 when the count itself
    // fails.
    static int notices(int id) {
        return rows<AppMountPathChangeNotice>(("mountPathId = " + std::to_string(id)).c_str());
    }
    static int paths(int id) { return rows<MMMountPath>(("MountPathId = " + std::to_string(id)).c_str()); }
    static int links(int id) { return rows<MMMountPathToStorageDevice>(("MountPathId = " + std::to_string(id)).c_str()); }
    static int controllers(int library) {
        return rows<MMLibraryController>(("LibraryId = " + std::to_string(library)).c_str());
    }
    static int pruning(int id) { return rows<MMDeletedAF>(("MountPathId = " + std::to_string(id)).c_str()); }
};

// Path 1, on non-magnetic media, is kept only with a positive writer count; -2 counts as none.
// Path 3, on magnetic media, is kept even with no writers.
TEST_F(Removal, KeepsPathsWithWritersOrOnMagneticMedia) {
    struct Case {
        int id, writers;
        bool keep;
    };
    for (const Case c : {Case{1, 0, false}, Case{1, -2, false}, Case{1, 1, true}, Case{3, 0, true}}) {
        sql("UPDATE MMMountPath SET NumberOfWriters = " + n(c.writers) + " WHERE MountPathId = " + n(c.id));
        // keep is preset to the opposite answer so that each case shows it was written.
        bool keep = !c.keep;
        ASSERT_EQ(mountPaths.keepMountPath(c.id, keep, nullptr), 0);
        EXPECT_EQ(keep, c.keep) << c.id << " with " << c.writers;
    }
    bool keep = false;
    // A missing path answers -1 and leaves keep as it was.
    EXPECT_EQ(mountPaths.keepMountPath(99, keep, nullptr), -1);
    EXPECT_FALSE(keep);

    // A writerless path whose media type cannot be read: -1, the path kept.
    sql("UPDATE MMMountPath SET NumberOfWriters = 0, MediaSideId = 999 WHERE MountPathId = 1");
    // Media side 999 has no row, so the media type cannot be read; the path is then kept.
    EXPECT_EQ(mountPaths.keepMountPath(1, keep, nullptr), -1);
    EXPECT_TRUE(keep);
}

// Dropping the last writer of path 1 removes the path, its Centera link and both of its pruning
// records, and leaves one notice.
TEST_F(Removal, LastWriterOfANonMagneticCenteraPathRemovesItWithWhatHangsOnIt) {
    sql("UPDATE MMMountPath SET NumberOfWriters = 1 WHERE MountPathId = 1");
    ASSERT_EQ(mountPaths.decrementWriters(1, 1, nullptr), 0) << mountPaths.getLastErrorText();
    EXPECT_EQ(paths(1), 0);
    EXPECT_EQ(links(1), 0);
    EXPECT_EQ(pruning(1), 0);
    EXPECT_EQ(notices(1), 1);
    EXPECT_EQ(controllers(1), 2);  // type 1 leaves the library's controllers
}

TEST_F(Removal, DeleteBranchesByKind) {
    EXPECT_EQ(mountPaths.deleteMountPath(0, nullptr), 0);
    EXPECT_EQ(rows<MMMountPath>(), 4);

    ASSERT_EQ(mountPaths.deleteMountPath(2, nullptr), 0);  // type 2: its link stays
    EXPECT_EQ(paths(2), 0);
    EXPECT_EQ(links(2), 1);

    ASSERT_EQ(mountPaths.deleteMountPath(4, nullptr), 0);  // cloud, not the library's last
    EXPECT_EQ(controllers(1), 2);
    ASSERT_EQ(mountPaths.deleteMountPath(3, nullptr), 0);  // cloud, library 2's last
    EXPECT_EQ(controllers(2), 0);
    // The cloud path's pruning record is removed with it.
    EXPECT_EQ(pruning(3), 0);
    EXPECT_EQ(controllers(1), 2);
}

// Path 5 is the only path of library 3, so its removal would also take host 10's controller of
// that library.
TEST_F(Removal, AFailedPruningRemovalRestoresEverythingButTheNotice) {
    addMountPath(5, 7, 3, 50, kOwnDomain, 10002);
    addLibraryController(3, 10);
    sql("INSERT INTO MMDeletedAF (archFileId, VolumeId, MountPathId) VALUES (5, 0, 5)");
    db::injectFailure("MMDeletedAF", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(mountPaths.deleteMountPath(5, nullptr), -1);
    EXPECT_EQ(paths(5), 1);
    EXPECT_EQ(links(5), 1);
    EXPECT_EQ(controllers(3), 1);
    EXPECT_EQ(pruning(5), 1);
    EXPECT_EQ(notices(5), 1);

    // The same inside a caller's transaction: nothing is undone here, the caller decides.
    db::clearInjectedFailures();
    // With the caller's transaction passed in, the delete succeeds. Rollback brings back the path
    // and the controller but not the notice, which grows to two, one per call.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(mountPaths.deleteMountPath(5, &tran), 0);
    EXPECT_EQ(paths(5), 0);
    tran.rollbackTran();
    EXPECT_EQ(paths(5), 1);
    EXPECT_EQ(controllers(3), 1);
    EXPECT_EQ(notices(5), 2);
}

TEST_F(Removal, RemovingAMissingPathStillNotifiesAndSucceeds) {
    EXPECT_EQ(mountPaths.removeMountPath(99, nullptr), 0);
    EXPECT_EQ(notices(99), 1);
}

TEST_F(Removal, AFailedNoticeIsLoggedAndTheRemovalGoesOn) {
    CaptureLog log;
    ASSERT_EQ(mountPaths.removeMountPath(2, nullptr), 0);
    // A normal removal writes no notice failure line.
    EXPECT_FALSE(log.contains("Failed to send work tokens"));
    // A failure of the notification call is only logged with error 1105; path 4 is still removed
    // and the call answers 0.
    db::injectFailure("AppNotifyMountPathChangesToClient", 1105, {.operations = db::Op::Call});
    ASSERT_EQ(mountPaths.removeMountPath(4, nullptr), 0);
    EXPECT_TRUE(log.contains("Failed to send work tokens to affected clients. DB err [1105]."));
    EXPECT_EQ(paths(4), 0);
}

}  // namespace
}  // namespace mmdb::test
