// Snapshot records: how addSnapShot completes a record, the mount columns on a fixed clock,
// text look-ups and setters, the whole-row update and the operations that do nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/ArchFile.h"
#include "Db/Tbl/ArchGroup.h"
#include "MediaManager/DBInterface/SMSnapShotDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/snapshots/SnapshotFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

// Fixed clock value: every time the class writes during these tests is this value plus whatever
// advance() has added.
constexpr std::time_t kNow = 1'800'000'000;

class SnapShotRecords : public SnapshotFixture {
protected:
    // count runs a raw COUNT(*) so a test can check that a refused insert added no row.
    static int count(const std::string& table) {
        return static_cast<int>(db::asInt(queryRows("SELECT COUNT(*) FROM " + table)[0][0]));
    }
    // objectsRead lists, in order, the objects of the Open statements recorded since watching
    // began; the add cases compare it with the tables addSnapShot should read.
    static std::vector<std::string> objectsRead() {
        std::vector<std::string> out;
        for (const auto& s : db::watchedStatements())
            if (s.operation == db::Op::Open) out.push_back(s.object);
        return out;
    }
    // column returns the chosen columns of one snapshot joined with commas, e.g. "3,1800000000"
    // for MountStatus and its update time.
    std::string column(int id, const char* name) {
        return rowText(queryRows(std::string("SELECT ") + name + " FROM SMSnapShot WHERE SnapShotId = " + n(id))[0]);
    }
    // A non-fatal EXPECT lets a failed insert return id 0 and the test go on.
    int add(SMSnapShot_t& row) {
        int id = 0;
        EXPECT_EQ(snapshots.addSnapShot(row, id, nullptr), 0) << snapshots.getErrorCode();
        return id;
    }
    // CopyId 7 and JobId 8 are both non-zero, so addSnapShot reads no archive file for these rows.
    static SMSnapShot_t complete() {
        SMSnapShot_t row;
        row.CopyId = 7;
        row.JobId = 8;
        return row;
    }

    FakeTimeSource clock{kNow};
    SMSnapShotDB snapshots{logger};
};

TEST_F(SnapShotRecords, AddCompletesCopyAndJobFromTheArchiveFileAndItsPolicy) {
    // Policies: 1 with default snapshot copy 44, 2 with none; archive files 10 (policy 1),
    // 20 (policy 2), 30 (policy 999, missing); archive file 40 does not exist.
    sql("INSERT INTO archGroup (id, name, defaultSnapCopy) VALUES (1, 'p1', 44), (2, 'p2', 0)");
    sql("INSERT INTO archFile (id, tarrovinId, archGroupId, jobId) VALUES (10, 2, 1, 55), (20, 2, 2, 56), "
        "(30, 2, 999, 57)");
    enum Outcome { Stored, NoFile, NoPolicy };
    const struct {
        int copy, job, archFile;
        std::vector<std::string> reads;
        Outcome outcome;
        int storedCopy, storedJob;
    } cases[] = {
        {7, 8, 40, {}, Stored, 7, 8},
        {7, 0, 10, {"archFile"}, Stored, 7, 55},
        {0, 8, 10, {"archFile", "archGroup"}, Stored, 44, 8},
        {0, 0, 10, {"archFile", "archGroup"}, Stored, 44, 55},
        {0, 0, 20, {"archFile", "archGroup"}, Stored, 0, 56},
        {7, 0, 40, {"archFile"}, NoFile, 0, 0},
        {0, 8, 40, {"archFile"}, NoFile, 0, 0},
        {0, 8, 30, {"archFile", "archGroup"}, NoPolicy, 0, 0},
        {7, 0, 30, {"archFile"}, Stored, 7, 57},
    };
    // Copy 0 reads the archive file and then its policy and takes the policy's default copy (44,
    // or 0 for policy 2); job 0 reads only the archive file and takes its jobId; both set reads
    // nothing, even for missing file 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy " << c.copy << " job " << c.job << " file " << c.archFile);
        CaptureLog log;
        SMSnapShot_t row;
        row.CopyId = c.copy;
        row.JobId = c.job;
        row.ArchFileId = c.archFile;
        // Every case, even one that reads nothing or fails, must leave TarrovinId at 2 and
        // CreationTime at kNow in the caller's row.
        row.TarrovinId = -1;
        const int before = count("SMSnapShot");
        int id = -9;
        db::watchStatements(true);
        const MmStatus answer = snapshots.addSnapShot(row, id, nullptr);
        EXPECT_EQ(objectsRead(), c.reads);
        EXPECT_EQ(row.CreationTime, kNow);
        EXPECT_EQ(row.TarrovinId, 2);
        if (c.outcome == Stored) {
            ASSERT_EQ(answer, 0);
            EXPECT_EQ(id, row.SnapShotId);
            EXPECT_EQ(column(id, "CopyId, JobId, TarrovinId, CreationTime"),
                      n(c.storedCopy) + "," + n(c.storedJob) + ",2," + n(kNow));
            continue;
        }
        // A failure answers -1, keeps the caller's -9 and adds no row.
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(id, -9);
        EXPECT_EQ(count("SMSnapShot"), before);
        const std::string line = c.outcome == NoFile ? "Unable to get archFile row for given AFId [40], due to err ["
                                                     : "Unable to get archGroup row for given SPId [999], due to err [";
        EXPECT_TRUE(log.contains(line));
        // A missing archive file is reported as MM_STATUS_INSERT_FAILED, a missing policy as
        // MM_STATUS_ROW_NOT_FOUND; with copy 7 set, file 30's missing policy 999 is never read and
        // the insert succeeds.
        EXPECT_EQ(snapshots.getErrorCode(), c.outcome == NoFile ? MM_STATUS_INSERT_FAILED : MM_STATUS_ROW_NOT_FOUND);
    }
}

// The archive file exists only inside the uncommitted transaction, so addSnapShot must read
// through tran to fill CopyId 44 and JobId 55; the rollback then removes the snapshot as well,
// showing it was inserted in that transaction.
TEST_F(SnapShotRecords, AddReadsTheArchiveFileOfTheCallersOpenTransactionAndInsertsInIt) {
    sql("INSERT INTO archGroup (id, name, defaultSnapCopy) VALUES (1, 'p1', 44)");
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ArchFile_t file;
    file.tarrovinId = 2;
    file.archGroupId = 1;
    file.jobId = 55;
    ArchFile* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(snapshots.baseRowInsert(selector, file, rc, &tran), 0);
    SMSnapShot_t row;
    row.ArchFileId = file.id;  // the serial value the insert gave it
    int id = 0;
    ASSERT_EQ(snapshots.addSnapShot(row, id, &tran), 0);
    EXPECT_EQ(row.CopyId, 44);
    EXPECT_EQ(row.JobId, 55);
    tran.rollbackTran();
    EXPECT_EQ(count("SMSnapShot"), 0);
}

TEST_F(SnapShotRecords, MountStatusAndUnmountTimeFollowTheClock) {
    SMSnapShot_t row = complete();
    const int id = add(row);
    ASSERT_EQ(snapshots.setMountStatus(id, 3, nullptr), 0);
    // setMountStatus writes the status and the clock's time together.
    EXPECT_EQ(column(id, "MountStatus, LastMountStatusUpdateTime"), "3," + n(kNow));

    clock.advance(std::chrono::seconds(60));
    // The injected failure must leave both columns exactly as the first call wrote them, so a
    // failed setMountStatus changes neither.
    db::injectFailure("SMSnapShot", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(snapshots.setMountStatus(id, 4, nullptr), -1);
    EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(column(id, "MountStatus, LastMountStatusUpdateTime"), "3," + n(kNow));

    // The unmount time takes the clock after the 60-second advance; resetting writes 0.
    ASSERT_EQ(snapshots.setLogicalUnmountTime(id, nullptr), 0);
    EXPECT_EQ(column(id, "LogicalUnmountTime"), n(kNow + 60));
    ASSERT_EQ(snapshots.resetLogicalUnmountTime(id, nullptr), 0);
    EXPECT_EQ(column(id, "LogicalUnmountTime"), "0");
    // A missing id answers 0, as the other updates of nothing do.
    EXPECT_EQ(snapshots.setMountStatus(id + 1, 1, nullptr), 0);
}

TEST_F(SnapShotRecords, TextSettersAndLookUpsTakeQuotesPercentsAndTheirWholeLength) {
    SMSnapShot_t row = complete();
    const int id = add(row);
    std::string longText(4096, 'x');
    // 4096 characters beginning with a quote and "%s", so each round trip checks that both are
    // stored as written and that the whole length fits.
    longText.replace(0, 6, "it's%s");
    using Setter = MmStatus (SMSnapShotDB::*)(int, const char*, DBtran*);
    using Reader = MmStatus (SMSnapShotDB::*)(const char*, SMSnapShot_t&, DBtran*);
    const struct {
        Setter set;
        Reader read;
        const char* column;
    } cases[] = {
        {&SMSnapShotDB::setExternalSnapId, &SMSnapShotDB::getInfoByExternalSnapId, "ExternalSnapId"},
        {&SMSnapShotDB::setSourceMountPath, &SMSnapShotDB::getInfoBySourceMountPath, "SourceMountPath"},
        {&SMSnapShotDB::setSnapMountPath, &SMSnapShotDB::getInfoBySnapMountPath, "SnapMountPath"},
        {&SMSnapShotDB::setUniqueIdentifier, &SMSnapShotDB::getInfoByUniqueID, "UniqueIdentifier"},
        {&SMSnapShotDB::setSrcVolumeGUID, &SMSnapShotDB::getInfoBySourceVolumeGUID, "sourceVolumeGUID"},
        {&SMSnapShotDB::setExternalGroup, nullptr, "ExternalGroup"},
    };
    // Each setter stores the full text and its look-up finds the row by it; one more character or
    // a null pointer is refused before any statement runs and the stored text stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_EQ((snapshots.*c.set)(id, longText.c_str(), nullptr), 0);
        EXPECT_EQ(column(id, c.column), longText);
        if (c.read != nullptr) {
            SMSnapShot_t read;
            ASSERT_EQ((snapshots.*c.read)(longText.c_str(), read, nullptr), 0);
            EXPECT_EQ(read.SnapShotId, id);
        }
        db::watchStatements(true);
        EXPECT_EQ((snapshots.*c.set)(id, (longText + "y").c_str(), nullptr), -1);
        EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
        EXPECT_EQ((snapshots.*c.set)(id, nullptr, nullptr), -1);
        EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
        EXPECT_TRUE(db::watchedStatements().empty());
        EXPECT_EQ(column(id, c.column), longText);
    }
    SMSnapShot_t* list = nullptr;
    int found = 0;
    ASSERT_EQ(snapshots.getListByExternalGroup(longText.c_str(), list, found, nullptr), 0);
    EXPECT_EQ(found, 1);
    snapshots.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(snapshots.getListBySourcePath(longText.c_str(), list, found, nullptr), 0);
    EXPECT_EQ(found, 1);
    snapshots.DeleteList(list, __FILE__, __LINE__);
    // The list and single look-ups refuse a null text with MM_STATUS_NULL_ARGUMENT.
    EXPECT_EQ(snapshots.getListBySourcePath(nullptr, list, found, nullptr), -1);
    EXPECT_EQ(snapshots.getInfoByUniqueID(nullptr, row, nullptr), -1);
    EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
}

// ShadowCopyId is limited to 160 characters, while Partition at 4096 and LVMInfo at 20000 are
// stored whole.
TEST_F(SnapShotRecords, AShadowCopyIdOver160CharactersIsRefusedAndLongFreeTextsPass) {
    SMSnapShot_t row = complete();
    std::memset(row.ShadowCopyId, 's', 160);
    row.ShadowCopyId[160] = '\0';
    std::memset(row.Partition, 'p', 4096);
    row.Partition[4096] = '\0';
    // LVMInfo is a heap buffer rather than a fixed array, so its length depends only on the
    // allocation.
    row.LVMInfo = new char[20001];
    std::memset(row.LVMInfo, 'l', 20000);
    row.LVMInfo[20000] = '\0';
    const int id = add(row);
    EXPECT_EQ(column(id, "LENGTH(LVMInfo), LENGTH(ShadowCopyId)"), "20000,160");

    std::memset(row.ShadowCopyId, 's', sizeof row.ShadowCopyId);  // 161 characters, no terminator
    int newId = -4;
    db::watchStatements(true);
    EXPECT_EQ(snapshots.addSnapShot(row, newId, nullptr), -1);
    EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_TRUE(db::watchedStatements().empty());
    EXPECT_EQ(newId, -4);
}

TEST_F(SnapShotRecords, TheWholeRowUpdateRoundTripsEveryColumnAndRefusesAMissingId) {
    SMSnapShot_t row = complete();
    const int id = add(row);
    row.SnapShotEngineId = 1;
    row.SourceClientId = 2;
    row.MountHostId = 3;
    // Times above 2^31 check that the time columns keep 64-bit values through the round trip.
    row.CreationTime = 5'000'000'000LL;
    row.LogicalUnmountTime = 6'000'000'000LL;
    row.LastMountStatusUpdateTime = 7'000'000'000LL;
    row.PruneFlags = 9;
    row.GroupId = 10;
    row.ReserveField = 11;
    std::strcpy(row.ExternalSnapId, "ext 'a'");
    std::strcpy(row.ReserveFieldStr, "reserve 100%");
    row.LVMInfo = new char[8];
    std::strcpy(row.LVMInfo, "lvm");
    ASSERT_EQ(snapshots.updateSnapShotRow(row, nullptr), 0);
    SMSnapShot_t read;
    ASSERT_EQ(snapshots.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(read.CreationTime, 5'000'000'000LL);
    EXPECT_EQ(read.LogicalUnmountTime, 6'000'000'000LL);
    EXPECT_EQ(read.LastMountStatusUpdateTime, 7'000'000'000LL);
    // The six integers 1, 2, 3, 9, 10 and 11 sum to 36, checking them in one comparison.
    EXPECT_EQ(read.SnapShotEngineId + read.SourceClientId + read.MountHostId + read.PruneFlags + read.GroupId +
                  read.ReserveField,
              36);
    EXPECT_STREQ(read.ExternalSnapId, "ext 'a'");
    EXPECT_STREQ(read.ReserveFieldStr, "reserve 100%");
    EXPECT_STREQ(read.LVMInfo, "lvm");

    // An id with no row answers -1 with MM_STATUS_UPDATE_FAILED and adds no row.
    row.SnapShotId = id + 1;
    EXPECT_EQ(snapshots.updateSnapShotRow(row, nullptr), -1);
    EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(count("SMSnapShot"), 1);
}

TEST_F(SnapShotRecords, LookUpsByArchiveFileAndCopyNumberFindAnyPolicysCopy) {
    // Copy row 71 is copy 2 of policy 5; precedence 2 finds the snapshot through it although copy
    // row 70 is also copy 2, and precedence 3 fails because the snapshot's copy is 71, not 72.
    sql("INSERT INTO archGroupCopy (id, archGroupId, copy) VALUES (70, 1, 2), (71, 5, 2), (72, 5, 3)");
    SMSnapShot_t row = complete();
    row.ArchFileId = 10;
    row.CopyId = 71;
    const int id = add(row);
    SMSnapShot_t read;
    ASSERT_EQ(snapshots.getInfoByAFIdTRIdCopyPrecedence(10, 2, 2, read, nullptr), 0);
    EXPECT_EQ(read.SnapShotId, id);
    EXPECT_EQ(snapshots.getInfoByAFIdTRIdCopyPrecedence(10, 2, 3, read, nullptr), -1);
    ASSERT_EQ(snapshots.getInfoByAFIdTRIdCopyId(10, 2, 71, read, nullptr), 0);
    ASSERT_EQ(snapshots.getInfoByArchFileId(10, read, nullptr), 0);
    EXPECT_EQ(read.SnapShotId, id);
    EXPECT_EQ(snapshots.getInfoByArchFileId(11, read, nullptr), -1);
    EXPECT_EQ(snapshots.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(SnapShotRecords, TheKeptOperationsAnswerZeroAndTouchNothing) {
    SMSnapShot_t row = complete();
    row.JobId = 8;
    add(row);
    SMSnapShot_t* list = reinterpret_cast<SMSnapShot_t*>(0x8);
    bool* flags = reinterpret_cast<bool*>(0x9);
    int found = 77;
    snapshots.setError(5, "earlier");
    db::watchStatements(true);
    // These five calls must answer 0 without running a statement, writing their outputs or
    // replacing the recorded error 5.
    EXPECT_EQ(snapshots.getSnapShotsForJob(8, 2, list, found, nullptr), 0);
    EXPECT_EQ(snapshots.getAllSnapShotsForJob(8, 2, list, flags, found, nullptr), 0);
    EXPECT_EQ(snapshots.pruneSnapArchiveFile(1, 7, true, nullptr), 0);
    EXPECT_EQ(snapshots.deleteSnapArchiveFile(1, 7, nullptr), 0);
    EXPECT_EQ(snapshots.getExpiredSnapshotMounts(list, found), 0);
    EXPECT_TRUE(db::watchedStatements().empty());
    EXPECT_EQ(list, reinterpret_cast<SMSnapShot_t*>(0x8));
    EXPECT_EQ(flags, reinterpret_cast<bool*>(0x9));
    EXPECT_EQ(found, 77);
    EXPECT_EQ(snapshots.getErrorCode(), 5);
    EXPECT_EQ(count("SMSnapShot"), 1);

    list = nullptr;
    // The three-argument getSnapShotsForJob does read, listing the one row with job 8.
    ASSERT_EQ(snapshots.getSnapShotsForJob(8, list, found, nullptr), 0);
    EXPECT_EQ(found, 1);
    snapshots.DeleteList(list, __FILE__, __LINE__);
}

// Every number-keyed list over three rows that differ in each key, and each one-column setter
// on the middle row only.
TEST_F(SnapShotRecords, NumberListsSelectTheirRowsAndEachSetterWritesItsOwnColumn) {
    int ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        SMSnapShot_t row;
        // The keys follow i%2, (i+1)/2 and i/2, so for i = 0, 1, 2 engines are 10,11,10, clients
        // 20,21,21 and control hosts 30,30,31; each list below picks a different pair or single
        // row.
        row.SnapShotEngineId = 10 + i % 2;
        row.SourceClientId = 20 + (i + 1) / 2;
        row.ControlHostId = 30 + i / 2;
        row.SnapShotType = 40 + i % 2;
        row.CopyId = 50 + (i + 1) / 2;
        row.ArchFileId = 60 + i / 2;
        row.MountHostId = 70 + i % 2;
        // addSnapShotRow writes the new key into the row, which ids keeps.
        ASSERT_EQ(snapshots.addSnapShotRow(row, nullptr), 0);
        ids[i] = row.SnapShotId;
    }
    using L = SMSnapShot_t*&;
    struct Case {
        const char* what;
        std::function<int(L, int&)> read;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all", [&](L l, int& n) { return snapshots.getList(l, n, nullptr); }, {ids[0], ids[1], ids[2]}},
        {"engine", [&](L l, int& n) { return snapshots.getListBySnapEngineId(10, l, n, nullptr); }, {ids[0], ids[2]}},
        {"source client", [&](L l, int& n) { return snapshots.getListBySourceClientId(21, l, n, nullptr); },
         {ids[1], ids[2]}},
        {"control host", [&](L l, int& n) { return snapshots.getListByControlHostId(30, l, n, nullptr); },
         {ids[0], ids[1]}},
        {"type", [&](L l, int& n) { return snapshots.getListBySnapShotType(41, l, n, nullptr); }, {ids[1]}},
        {"copy", [&](L l, int& n) { return snapshots.getListByCopy(51, l, n, nullptr); }, {ids[1], ids[2]}},
        {"archive file", [&](L l, int& n) { return snapshots.getListByArchFileId(61, l, n, nullptr); }, {ids[2]}},
        {"mount host", [&](L l, int& n) { return snapshots.getListByMountHostId(70, l, n, nullptr); },
         {ids[0], ids[2]}},
        {"no match", [&](L l, int& n) { return snapshots.getListByMountHostId(79, l, n, nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SMSnapShot_t* list = nullptr;
        // -1 shows whether the call sets the count even when nothing matches.
        int listed = -1;
        EXPECT_EQ(c.read(list, listed), 0) << c.what;
        std::vector<int> found;
        for (int i = 0; i < listed; ++i) found.push_back(list[i].SnapShotId);
        snapshots.DeleteList(list, __FILE__, __LINE__);
        EXPECT_EQ(found, c.expected) << c.what;
    }

    struct Setter {
        const char* column;
        std::function<int(int id, int value)> set;
    };
    const Setter setters[] = {
        {"SnapShotEngineId", [&](int id, int v) { return snapshots.setSnapShotEngineId(id, v, nullptr); }},
        {"SourceClientId", [&](int id, int v) { return snapshots.setSourceClientId(id, v, nullptr); }},
        {"MountHostId", [&](int id, int v) { return snapshots.setMountHostId(id, v, nullptr); }},
        {"CreationTime", [&](int id, int v) { return snapshots.setCreationTime(id, v, nullptr); }},
        {"ControlHostId", [&](int id, int v) { return snapshots.setControlHostId(id, v, nullptr); }},
        {"SnapShotType", [&](int id, int v) { return snapshots.setSnapShotType(id, v, nullptr); }},
        {"CopyId", [&](int id, int v) { return snapshots.setCopyId(id, v, nullptr); }},
    };
    // Each setter writes 987 to the middle row only, with both neighbours compared before and
    // after; a key 50 past the last row answers 0 and adds no row.
    for (const Setter& s : setters) {
        const std::string before = column(ids[0], s.column) + "|" + column(ids[2], s.column);
        ASSERT_EQ(s.set(ids[1], 987), 0) << s.column;
        EXPECT_EQ(column(ids[1], s.column), "987") << s.column;
        EXPECT_EQ(column(ids[0], s.column) + "|" + column(ids[2], s.column), before) << s.column;
        EXPECT_EQ(s.set(ids[2] + 50, 988), 0) << s.column;
        EXPECT_EQ(count("SMSnapShot"), 3) << s.column;
    }
}

}  // namespace
}  // namespace mmdb::test
