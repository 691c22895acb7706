// Snapshot volumes: the value check, default times, the whole-row update, the literal look-ups,
// the setters' own transactions and the clean-up.
#include <cstdio>
#include <cstring>
#include <string>

#include "Db/Tbl/ArchGroupCopy.h"
#include "HistoryDB/Tbl/SMVolumeDeleted.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace mmdb::test {
namespace {

// Tests SMVolumeDB on SMVolume and SMMountVolume rows, plus its reads of deleted-volume history
// and archive group copies. Volumes builds a volume row that passes the value check, adds it with
// addVolume, and reads single numeric columns back with plain SQL. Tests spoil fields, fail
// updates, commits or begins through failure seams, and watch statements. Setters also run inside
// a caller's DBtran to show what each call writes and when it commits. kNow is the fixture clock
// value that default times are compared against.
class Volumes : public CatalogueTest {
protected:
    // Sets the four fields the value check requires (client 2, job, archive file 7, path) and
    // leaves every other field at its default.
    static SMVolume_t volume(int jobId = 41, const char* path = "/data") {
        SMVolume_t row;
        row.SourceClientId = 2;
        row.JobId = jobId;
        row.ArchFileId = 7;
        std::snprintf(row.SourcePath, sizeof row.SourcePath, "%s", path);
        return row;
    }
    int add(SMVolume_t row) {
        int id = 0;
        EXPECT_EQ(volumes.addVolume(row, id, nullptr), 0) << volumes.getErrorCode();
        return id;
    }
    // Returns one numeric column as a long long, or -999 when no row has the id, so a deleted
    // volume reads -999.
    long long column(int id, const std::string& name) {
        const auto found = queryRows("SELECT " + name + " FROM SMVolume WHERE SMVolumeId = ?", {std::int64_t{id}});
        if (found.size() != 1) return -999;
        return std::stoll(rowText(found[0]));
    }

    SMVolumeDB volumes{logger};
};

TEST_F(Volumes, TheValueCheckRefusesEachMissingFieldWithItsOwnCode) {
    struct Case {
        const char* what;
        void (*spoil)(SMVolume_t&);
        int status;
        const char* message;  // null: the length check, which logs nothing
    };
    // Each case spoils one field of a valid row, and each missing field has its own status and log
    // line. A path filling its whole buffer with no terminator fails the length check with 60232
    // and logs nothing.
    const Case cases[] = {
        {"client 0", [](SMVolume_t& r) { r.SourceClientId = 0; }, 60218, "SourceClientId is not set."},
        {"client -1", [](SMVolume_t& r) { r.SourceClientId = -1; }, 60218, "SourceClientId is not set."},
        {"job 0", [](SMVolume_t& r) { r.JobId = 0; }, 60220, "JobId is not set."},
        {"archive file 0", [](SMVolume_t& r) { r.ArchFileId = 0; }, 60221, "ArchFileId is not set."},
        {"empty path", [](SMVolume_t& r) { r.SourcePath[0] = '\0'; }, 60223, "SourcePath is not set."},
        {"path of 4,097 bytes", [](SMVolume_t& r) { std::memset(r.SourcePath, 'p', sizeof r.SourcePath); }, 60232,
         nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        SMVolume_t row = volume();
        c.spoil(row);
        int id = -7;
        EXPECT_EQ(volumes.addVolume(row, id, nullptr), -1) << c.what;
        EXPECT_EQ(volumes.getErrorCode(), c.status) << c.what;
        // A refused add leaves the caller's id untouched.
        EXPECT_EQ(id, -7) << c.what;
        EXPECT_EQ(linesOf("SMVolumeDB::checkValues").size(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_EQ(linesOf("SMVolumeDB::checkValues", c.message).size(), 1u) << c.what;
        }
    }
    // None of the refused rows reached the table.
    EXPECT_EQ(rows("SMVolume"), 0u);

    SMVolume_t longest = volume();
    // 4096 characters plus the terminator is the longest path accepted. Negative job and archive
    // file ids pass, while client -1 above was refused.
    std::memset(longest.SourcePath, 'p', 4096);
    longest.SourcePath[4096] = '\0';
    longest.JobId = -3;
    longest.ArchFileId = -4;
    const int id = add(longest);
    SMVolume_t read;
    ASSERT_EQ(volumes.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(std::strlen(read.SourcePath), 4096u);
    EXPECT_EQ(read.JobId, -3);
}

TEST_F(Volumes, AddFillsTheDefaultTimesFromTheClock) {
    SMVolume_t unmounted = volume();
    const int a = add(unmounted);
    // A creation time of 0 becomes kNow. MountStatusUpdateTime stays 0 while MountStatus is 0.
    EXPECT_EQ(column(a, "CreationTime"), kNow);
    EXPECT_EQ(column(a, "MountStatusUpdateTime"), 0);

    SMVolume_t mounted = volume();
    mounted.MountStatus = 59;
    mounted.CreationTime = 5;
    const int b = add(mounted);
    EXPECT_EQ(column(b, "CreationTime"), 5);
    // An explicit creation time is kept, and a non-zero MountStatus (59 here) stamps
    // MountStatusUpdateTime with kNow.
    EXPECT_EQ(column(b, "MountStatusUpdateTime"), kNow);
}

TEST_F(Volumes, UpdateRewritesAndReadsBackOrFailsWith289Alone) {
    SMVolume_t row = volume();
    int id = 0;
    ASSERT_EQ(volumes.addVolume(row, id, nullptr), 0);
    row.PruneFlags = 6;
    ASSERT_EQ(volumes.updateVolume(row, nullptr), 0);
    EXPECT_EQ(column(id, "PruneFlags"), 6);

    volumes.setErrorText("earlier");
    row.SMVolumeId = id + 50;
    // A missing id fails with MM_STATUS_UPDATE_FAILED only. The error flag stays false, the
    // earlier text is kept, one line logs result code 100, and no row is inserted.
    EXPECT_EQ(volumes.updateVolume(row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(volumes.getErrorFlag());
    EXPECT_STREQ(volumes.getLastErrorText(), "earlier");
    EXPECT_EQ(linesOf("SMVolumeDB::updateVolume", "Failed with error [100]").size(), 1u);
    EXPECT_EQ(rows("SMVolume"), 1u);
}

TEST_F(Volumes, TextListsTakeExactlyOneLiteralAsData) {
    const int quoted = add(volume(41, "a'b%"));
    const int plain = add(volume(41, "x"));
    add(volume(41, "abc"));

    struct Case {
        const char* literal;
        int found;
    };
    // The text is an SQL string literal: doubled quotes, an N or n prefix and surrounding spaces
    // are accepted. "'a''b%'" matches only "a'b%" and not "abc", and "n'X'" matches the path "x".
    for (const Case& c : {Case{"'a''b%'", quoted}, Case{" N'x' ", plain}, Case{"n'X'", plain}}) {
        SMVolume_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(volumes.getListBySourcePath(c.literal, list, count, nullptr), 0) << c.literal;
        ASSERT_EQ(count, 1) << c.literal;
        EXPECT_EQ(list[0].SMVolumeId, c.found);
        volumes.DeleteList(list, __FILE__, __LINE__);
    }

    // The list and count start at values no call would produce, so the test can show that the
    // refusals leave them untouched.
    SMVolume_t* list = reinterpret_cast<SMVolume_t*>(this);
    int count = 12;
    EXPECT_EQ(volumes.getListByMountPath(nullptr, list, count, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    // Anything other than exactly one literal is refused with MM_STATUS_INVALID_ARGUMENT before
    // any statement runs. That covers an expression, a bare word, an unclosed quote, two literals,
    // a lone N, and a trailing statement.
    for (const char* bad : {"'a' OR '1'='1'", "abc", "'abc", "'a' 'b'", "N", "'x'; DELETE FROM SMVolume"}) {
        db::watchStatements(true);
        EXPECT_EQ(volumes.getListBySourceGUID(bad, list, count, nullptr), -1) << bad;
        EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_INVALID_ARGUMENT) << bad;
        EXPECT_TRUE(db::watchedStatements().empty()) << bad;
    }
    db::watchStatements(false);
    EXPECT_EQ(list, reinterpret_cast<SMVolume_t*>(this));
    EXPECT_EQ(count, 12);
}

TEST_F(Volumes, LookUpsByArchiveFileAndCopyPrecedence) {
    ArchGroupCopy_t copy;
    copy.copy = 2;
    ArchGroupCopy* selector = nullptr;
    int rc = 0;
    // baseRowInsert writes the new copy row's id back into copy.id.
    ASSERT_EQ(volumes.baseRowInsert(selector, copy, rc, nullptr), 0);
    SMVolume_t first = volume();
    // The first volume points at copy.id + 1, which has no copy row. The second points at the copy
    // row whose copy value is 2.
    first.CopyId = copy.id + 1;
    first.TarrovinId = 2;
    add(first);
    SMVolume_t second = volume();
    second.CopyId = copy.id;
    second.TarrovinId = 2;
    const int id = add(second);
    SMVolume_t other = volume();
    other.ArchFileId = 8;
    add(other);

    SMVolume_t row;
    // Asking for copy value 2 on archive file 7 and TarrovinId 2 picks the second volume. Asking
    // for copy.id directly picks the same one.
    ASSERT_EQ(volumes.getInfoByAFIdTRIdCopyPrecedence(7, 2, 2, row, nullptr), 0);
    EXPECT_EQ(row.SMVolumeId, id);
    ASSERT_EQ(volumes.getInfoByAFIdTRIdCopyId(7, 2, copy.id, row, nullptr), 0);
    EXPECT_EQ(row.SMVolumeId, id);

    SMVolume_t* list = nullptr;
    int count = 0;
    // Only the volume on archive file 7 is listed, not the one on 8.
    ASSERT_EQ(volumes.getListByArchFileId(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 1) << "one volume of the archive file, never those of another";
    EXPECT_EQ(list[0].ArchFileId, 7);
    volumes.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(Volumes, SettersCommitTheirOwnTransactionAndAMissingVolumeIsNoFailure) {
    SMVolume_t row = volume();
    row.RetryCount = 5;
    const int id = add(row);
    // RetryCount goes from 5 to 6. setMountStatus also stamps MountStatusUpdateTime with kNow, and
    // resetLogicalUnmountTime puts the time back to 0.
    ASSERT_EQ(volumes.increaseRetryCount(id, nullptr), 0);
    EXPECT_EQ(column(id, "RetryCount"), 6);
    ASSERT_EQ(volumes.setMountStatus(id, 59, nullptr), 0);
    EXPECT_EQ(column(id, "MountStatus"), 59);
    EXPECT_EQ(column(id, "MountStatusUpdateTime"), kNow);
    ASSERT_EQ(volumes.setLogicalUnmountTime(id, nullptr), 0);
    EXPECT_EQ(column(id, "LogicalUnmountTime"), kNow);
    ASSERT_EQ(volumes.resetLogicalUnmountTime(id, nullptr), 0);
    EXPECT_EQ(column(id, "LogicalUnmountTime"), 0);
    ASSERT_EQ(volumes.setPruneFlags(id, 3, nullptr), 0);
    ASSERT_EQ(volumes.setMountHostId(id, 8, nullptr), 0);
    ASSERT_EQ(volumes.setRetryCount(id, 1, nullptr), 0);
    EXPECT_EQ(rowText(queryRows("SELECT PruneFlags, MountHostId, RetryCount FROM SMVolume")[0]), "3,8,1");

    // A missing volume returns 0 for both setters.
    EXPECT_EQ(volumes.setMountStatus(id + 9, 59, nullptr), 0);
    EXPECT_EQ(volumes.increaseRetryCount(id + 9, nullptr), 0);
}

TEST_F(Volumes, SetMountStatusIsOneUnit) {
    const int id = add(volume());
    // The second update fails and both columns still read 0, so the status and its time are undone
    // together.
    db::injectFailure("SMVolume", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(volumes.setMountStatus(id, 59, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(column(id, "MountStatus"), 0);
    EXPECT_EQ(column(id, "MountStatusUpdateTime"), 0);

    db::clearInjectedFailures();
    // A failed commit gives MM_STATUS_COMMIT_FAILED and leaves PruneFlags at 0. A failed begin
    // gives MM_STATUS_START_TRAN_FAILED.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(volumes.setPruneFlags(id, 4, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_EQ(column(id, "PruneFlags"), 0);

    db::clearInjectedFailures();
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
    EXPECT_EQ(volumes.setPruneFlags(id, 4, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_START_TRAN_FAILED);
}

TEST_F(Volumes, InTheCallersTransactionSettersCommitNothing) {
    const int id = add(volume());
    {
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        // Inside the caller's transaction the setters' writes are visible to reads in that
        // transaction. After the rollback both columns read 0 again, so the setters committed
        // nothing themselves.
        ASSERT_EQ(volumes.setMountStatus(id, 59, &tran), 0);
        ASSERT_EQ(volumes.increaseRetryCount(id, &tran), 0);
        SMVolume_t seen;
        ASSERT_EQ(volumes.getInfo(id, seen, &tran), 0);
        EXPECT_EQ(seen.MountStatus, 59);
        tran.rollbackTran();
    }
    EXPECT_EQ(column(id, "MountStatus"), 0);
    EXPECT_EQ(column(id, "RetryCount"), 0);
}

TEST_F(Volumes, CleanVolumeKeepsMappedVolumesAndDeletesOnlyVolumes) {
    const int mapped = add(volume());
    const int loose = add(volume());
    SMVolSnapMapDB maps(logger);
    SMVolSnapMap_t map;
    map.SMVolumeId = mapped;
    int mapId = 0;
    ASSERT_EQ(maps.addVolSnapMap(map, mapId, nullptr), 0);

    // cleanVolume removes only the volume with no map row. A second run changes nothing and keeps
    // the map row.
    ASSERT_EQ(volumes.cleanVolume(nullptr), 0);
    EXPECT_EQ(rows("SMVolume"), 1u);
    EXPECT_EQ(column(mapped, "SMVolumeId"), mapped);
    EXPECT_EQ(column(loose, "SMVolumeId"), -999);
    ASSERT_EQ(volumes.cleanVolume(nullptr), 0);
    EXPECT_EQ(rows("SMVolSnapMap"), 1u);
    // deleteVolume removes the mapped volume even though its map row is still there.
    ASSERT_EQ(volumes.deleteVolume(mapped, nullptr), 0);
    EXPECT_EQ(rows("SMVolume"), 0u);
}

TEST_F(Volumes, TheDeletedCopyIsReadOrTheRecordStaysZero) {
    SMVolumeDeleted_t history;
    history.SMVolumeId = 5;
    history.JobId = 41;
    history.DeleteTime.year = 2024;
    history.DeleteTime.month = 2;
    history.DeleteTime.day = 3;
    SMVolumeDeleted* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(volumes.baseRowInsert(selector, history, rc, nullptr), 0);

    SMVolumeDeleted_t row;
    // The history row is read by SMVolumeId. A missing id gives MM_STATUS_ROW_NOT_FOUND and zeroes
    // the fields read earlier.
    ASSERT_EQ(volumes.getDeletedInfo(5, row, nullptr), 0);
    EXPECT_EQ(row.JobId, 41);
    EXPECT_EQ(row.DeleteTime.year, 2024);
    EXPECT_EQ(volumes.getDeletedInfo(6, row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.JobId, 0);
    EXPECT_EQ(row.DeleteTime.year, 0);
}

TEST_F(Volumes, ListsSelectTheirVolumesInIdOrder) {
    // Adds a volume row with the given job, client, host, status and texts. addVolumeRow writes
    // the new SMVolumeId back.
    auto with = [&](int jobId, int client, int host, int status, const char* source, const char* mount,
                    const char* guid) {
        SMVolume_t row = volume(jobId);
        row.SourceClientId = client;
        row.MountHostId = host;
        row.MountStatus = status;
        std::snprintf(row.SourceDevice, sizeof row.SourceDevice, "%s", source);
        std::snprintf(row.MountDevice, sizeof row.MountDevice, "%s", mount);
        std::snprintf(row.MountGUID, sizeof row.MountGUID, "%s", guid);
        EXPECT_EQ(volumes.addVolumeRow(row, nullptr), 0);
        return row.SMVolumeId;
    };
    const int a = with(41, 2, 6, 59, "/dev/a", "/dev/m1", "g1");
    const int b = with(42, 3, 6, 0, "/dev/b", "/dev/m1", "g2");
    const int c = with(41, 3, 7, 59, "/dev/a", "/dev/m2", "g1");
    using L = SMVolume_t*&;
    // Each text filter takes a single SQL literal, optionally with the N prefix. Each filter picks
    // a different pair of a, b and c.
    expectLists<SMVolumeDB, SMVolume_t>(
        volumes, &SMVolume_t::SMVolumeId,
        {
            {"all", [&](L l, int& n) { return volumes.getList(l, n, nullptr); }, {a, b, c}},
            {"job", [&](L l, int& n) { return volumes.getListByJobId(41, l, n, nullptr); }, {a, c}},
            {"job without volumes", [&](L l, int& n) { return volumes.getListByJobId(99, l, n, nullptr); }, {}},
            {"source client", [&](L l, int& n) { return volumes.getListBySourceClientId(3, l, n, nullptr); }, {b, c}},
            {"mount host", [&](L l, int& n) { return volumes.getListByMountHostId(6, l, n, nullptr); }, {a, b}},
            {"mount status", [&](L l, int& n) { return volumes.getListByMountStatus(59, l, n, nullptr); }, {a, c}},
            {"source device",
             [&](L l, int& n) { return volumes.getListBySourceDevice("'/dev/a'", l, n, nullptr); }, {a, c}},
            {"mount device",
             [&](L l, int& n) { return volumes.getListByMountDevice("N'/dev/m1'", l, n, nullptr); }, {a, b}},
            {"mount guid", [&](L l, int& n) { return volumes.getListByMountGUID("'g1'", l, n, nullptr); }, {a, c}},
        });
}

TEST_F(Volumes, MountsAreListedRewrittenAndDeletedByJobVolumeOrId) {
    const int v1 = add(volume());
    const int v2 = add(volume());
    // Adds a mount row of a volume under a job, tagged in ReserveField1, and returns the Id that
    // addMountVolume writes back.
    auto mount = [&](int volumeId, int jobId, int tag) {
        SMMountVolume_t row;
        row.SMVolumeId = volumeId;
        row.TarrovinId = 2;
        row.MountJobId = jobId;
        row.ReserveField1 = tag;
        EXPECT_EQ(volumes.addMountVolume(row, nullptr), 0);
        return row.Id;
    };
    const int m1 = mount(v1, 70, 1);
    const int m2 = mount(v2, 70, 2);
    mount(v1, 71, 3);
    const int m4 = mount(v1, 70, 4);
    using L = SMMountVolume_t*&;
    expectLists<SMVolumeDB, SMMountVolume_t>(
        volumes, &SMMountVolume_t::Id,
        {
            {"job 70", [&](L l, int& n) { return volumes.getMountVolumeList(70, l, n, nullptr); }, {m1, m2, m4}},
            {"job without mounts", [&](L l, int& n) { return volumes.getMountVolumeList(72, l, n, nullptr); }, {}},
        });

    // The whole-row update writes every column of the record's Id and nothing else.
    SMMountVolume_t row;
    // Reads the mount row back so the update starts from its stored values.
    ASSERT_EQ(volumes.getMountVolumeInfo(m2, row, nullptr), 0);
    row.MountHostId = 9;
    row.MountStatus = 59;
    // An ExpireTime beyond 32 bits is stored whole. The %% in the format writes a single %, so the
    // path keeps its quote and percent sign as given.
    row.ExpireTime = 9'000'000'000LL;
    std::snprintf(row.MountPath, sizeof row.MountPath, "/mnt/it's 5%%");
    ASSERT_EQ(volumes.updateMountVolume(row, nullptr), 0);
    EXPECT_EQ(rowText(queryRows("SELECT MountHostId, MountStatus, ExpireTime, MountPath FROM SMMountVolume WHERE Id = ?",
                                {std::int64_t{m2}})[0]),
              "9,59,9000000000,/mnt/it's 5%");
    EXPECT_EQ(rows("SMMountVolume", "MountHostId = 9"), 1u);

    SMMountVolume_t refused = row;
    // TarrovinId 0 is refused with 60219 and nothing is written.
    refused.TarrovinId = 0;
    EXPECT_EQ(volumes.updateMountVolume(refused, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 60219);
    EXPECT_EQ(rows("SMMountVolume", "TarrovinId = 0"), 0u);
    // An Id with no row fails with MM_STATUS_UPDATE_FAILED and logs result code 100; the table
    // still holds four mounts.
    row.Id = m4 + 50;
    EXPECT_EQ(volumes.updateMountVolume(row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(linesOf("SMVolumeDB::updateMountVolume", "Failed with error [100]").size(), 1u);
    EXPECT_EQ(rows("SMMountVolume"), 4u);

    auto seed = [&] {
        mount(v1, 70, 1);
        mount(v2, 70, 2);
        mount(v1, 71, 3);
        mount(v1, 70, 4);
    };
    // Ids change each time the rows are seeded, so the id is found again by its tag.
    auto firstWithTag = [](int tag) {
        return static_cast<int>(
            db::asInt(queryRows("SELECT Id FROM SMMountVolume WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    // Deleting job 70 on v1 removes tags 1 and 4. Deleting all of job 70's mounts leaves only tag
    // 3. A delete by id removes one row, and a missing id removes none.
    expectDeletes("SMMountVolume", "ReserveField1", seed,
                  {
                      {"job and volume", [&] { return volumes.deleteMountVolume(70, v1, nullptr); }, {2, 3}},
                      {"job", [&] { return volumes.deleteMountVolumes(70, nullptr); }, {3}},
                      {"id", [&] { return volumes.deleteBySMMountVolumeId(firstWithTag(2), nullptr); }, {1, 3, 4}},
                      {"missing id", [&] { return volumes.deleteBySMMountVolumeId(9999, nullptr); }, {1, 2, 3, 4}},
                  });
    // Deleting mounts leaves both volumes in place.
    EXPECT_EQ(rows("SMVolume"), 2u);
}

}  // namespace
}  // namespace mmdb::test
