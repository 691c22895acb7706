// Partitions: field-mask and whole-row updates, access paths, the partitions a host backs up,
// the recording of snapshot backups with its retries, resets and history, and health queries.
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Log/LogSink.h"
#include "Platform/Xml/AppMessages.h"
#include "tests/dedup/DedupFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

constexpr int kHost = 7;

class SubStores : public DedupFixture {
protected:
    // Overrides and the process name are process-wide, so they are cleared before the fixture's
    // own teardown; otherwise a retry limit or a job-manager name set by one test would change the
    // next test's results.
    void TearDown() override {
        config::clearOverrides();
        log::setProcessName("");
        DedupFixture::TearDown();
    }
    // A store used by a copy with automatic reconstruction, with two partitions on the host whose
    // access paths lie under /ddb.
    void backupFixture() {
        // Domain 2 carries an 80-character qwGUID, and a recording copies it into each partition;
        // the recording tests check for that length 80.
        sql("INSERT INTO APP_Tarrovin (id, number, qwGUID) VALUES (2, 55, '" + std::string(80, 'G') + "')");
        // The host row starts with Attribute 1; the backup-list tests read this column back to see
        // whether a call added a bit to it.
        sql("INSERT INTO MMHost (ClientId, Attribute, MmHostSoftState, MmHostEnabled) VALUES (7, 1, 1, 1)");
        sql("INSERT INTO archGroupCopy (id, dedupeFlags) VALUES (10, 33554432)");
        store = addStore("ddb");
        // The copy-to-store link uses flags 4, which is the value the active-link tests treat as
        // active.
        sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (10, " +
            std::to_string(store) + ", 2, 4)");
        // Each partition gets its own access path (ids 50 and 51, paths /ddb/p0 and /ddb/p1),
        // ExtendedFlags 8 and the sequence 'old'; the recording tests later check whether these
        // values are kept or replaced.
        for (int i = 0; i < 2; ++i) {
            sql("INSERT INTO IdxAccessPath (IdxAccessPathId, IdxCacheId, ClientId, Path, Password) VALUES (" +
                std::to_string(50 + i) + ", 1, 7, '/ddb/p" + std::to_string(i) + "', 'secret')");
            parts[i] = addPartition(store, kHost);
            sql("UPDATE IdxSIDBSubStore SET IdxAccessPathId = " + std::to_string(50 + i) + ", ExtendedFlags = 8, "
                "SnapLogSequence = 'old' WHERE SubStoreId = " + std::to_string(parts[i]));
        }
    }
    // Returns the chosen columns of one partition as row text, or an empty string when no row
    // matches; the callers compare it against comma-joined values such as "1,3,44".
    std::string partition(int id, const char* columns) {
        const auto rows = queryRows(std::string("SELECT ") + columns + " FROM IdxSIDBSubStore WHERE SubStoreId = " +
                                    std::to_string(id));
        return rows.empty() ? "" : rowText(rows[0]);
    }
    // The calls and writes of a recording, as "object" per statement.
    static std::vector<std::string> journal() {
        std::vector<std::string> out;
        for (const db::WatchedStatement& s : db::watchedStatements())
            if (s.operation == db::Op::Call || s.operation == db::Op::Update) out.push_back(s.object);
        return out;
    }
    // Wraps the id/name pairs in an entity node and serializes them to the XML that the recording
    // takes as its sequences argument; the serialization is expected to return 0.
    static std::string sequences(const std::vector<App::IdName>& entries) {
        App::GenericEntityNode node;
        node.entities() = entries;
        std::string xml;
        EXPECT_EQ(node.serialize(xml, false), 0);
        return xml;
    }

    // All the partition calls in this suite go through this single instance, so getErrorCode and
    // getDBError report whichever call ran last.
    IDXSIDBSubStoreDB subs{logger};
    int store = 0;
    // Filled by backupFixture; tests that don't call it must not read these.
    int parts[2] = {0, 0};
};

// ---- Field-mask and whole-row updates ---------------------------------------------------------------

TEST_F(SubStores, FieldMaskWritesTheNamedColumnsOnly) {
    // The store and its partition live only in this test; every case first rewrites the stored row
    // so each mask starts from the same values.
    const int store1 = addStore();
    const int part = addPartition(store1);
    struct Case {
        int mask;
        const char* columns;
        const char* expected;
    } cases[] = {
        {0x400, "flags", "1026"},                                  // 0x400 keeps its stored value
        {0x8000000, "ExtendedFlags, SnapLogSequence", "9,old"},    // ORed in, no sequences
        {0x2000000, "ExtendedFlags, SnapLogSequence", "1,it's"},  // replaced whole with the sequences
        {0x2000000 | 0x8000000, "ExtendedFlags", "1"},
        {0x1 | 0x4 | 0x200, "LastSnapTime", "0"},  // no known bit: nothing
        {0x800000 | 0x1000000, "length(SIDBSnapPath), DDBBackupQWGUID", "1024,q'w"},
        {0x2000 | 0x10, "Status, ReconLevel, IdxAccessPathId", "1,3,44"},
    };
    // Each case writes the same in-memory row (flags 2, ExtendedFlags 1, LastSnapTime 99, and so
    // on) and changes only the mask. Example for 0x400: the stored flags are 1025 (0x401) and the
    // row has 2, so the result 1026 is the row's 2 with the stored 0x400 bit kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The reset applies to every partition row. That is enough here because store1 holds the
        // only partition.
        sql("UPDATE IdxSIDBSubStore SET flags = 1025, ExtendedFlags = 8, SnapLogSequence = 'old', LastSnapTime = 0");
        IdxSIDBSubStore_t row;
        ASSERT_EQ(subs.getInfo(store1, part, 2, row, nullptr), 0);
        row.flags = 2;  // without 0x400
        row.ExtendedFlags = 1;
        row.LastSnapTime = 99;
        row.Status = 1;
        row.ReconLevel = 3;
        row.IdxAccessPathId = 44;
        // The quote in "it's" and in "q'w" checks that the written strings are escaped and stored
        // as they are.
        std::snprintf(row.SnapLogSequence, sizeof row.SnapLogSequence, "it's");
        std::snprintf(row.DDBBackupQWGUID, sizeof row.DDBBackupQWGUID, "q'w");
        // The path fills 1024 characters, and the case for 0x800000|0x1000000 expects length 1024
        // back, so the field takes the whole string without cutting it.
        std::string path(1024, 'p');
        std::snprintf(row.SIDBSnapPath, sizeof row.SIDBSnapPath, "%s", path.c_str());
        ASSERT_EQ(subs.updateSIDBSubStore(row, c.mask, nullptr), 0);
        EXPECT_EQ(partition(part, c.columns), c.expected);
    }
    // A row with store and partition set but no domain is refused before any write, with an
    // invalid-argument status.
    IdxSIDBSubStore_t keyless;
    keyless.SIDBStoreId = store1;
    keyless.SubStoreId = part;
    EXPECT_EQ(subs.updateSIDBSubStore(keyless, 0, nullptr), -1) << "domain 0";
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
}

TEST_F(SubStores, WholeRowUpdateMatchesStoreAndPartition) {
    const int first = addStore();
    const int second = addStore();
    const int part = addPartition(first);
    IdxSIDBSubStore_t row;
    // Store 0 in the lookup still finds the partition by its number and domain 2.
    ASSERT_EQ(subs.getInfo(0, part, 2, row, nullptr), 0);
    row.Version = 4;
    ASSERT_EQ(subs.updateSIDBSubStoreRow(row, nullptr), 0);
    EXPECT_EQ(partition(part, "Version"), "4");
    // The whole-row update matches on both store and partition. When the store id is changed to
    // another store, no row matches, the call fails with an update status, and the stored Version
    // stays 4.
    row.SIDBStoreId = second;  // the partition number of another store
    row.Version = 5;
    EXPECT_EQ(subs.updateSIDBSubStoreRow(row, nullptr), -1);
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(partition(part, "Version"), "4");
    // The signature-type setter fails because its column is absent from the table, and it reports
    // the same update-failed status.
    EXPECT_EQ(subs.setSignatureType(first, part, 1, nullptr), -1) << "the table has no such column";
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(SubStores, PartitionsOfAStoreMustMatchItsCount) {
    const int s = addStore();
    addPartition(s);
    addPartition(s);
    IdxSIDBSubStore_t* list = nullptr;
    int n = -1;
    // The list is refused while the store's SubStoreCount (not yet 2) differs from the two
    // partition rows, and the out pointer stays null.
    EXPECT_EQ(subs.getListBySIDBStoreId(s, 0, list, n, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    sql("UPDATE IdxSIDBStore SET SubStoreCount = 2");
    ASSERT_EQ(subs.getListBySIDBStoreId(s, 0, list, n, nullptr), 0);
    EXPECT_EQ(n, 2);
    subs.DeleteList(list, __FILE__, __LINE__);
}

// ---- Partitions to back up --------------------------------------------------------------------------

TEST_F(SubStores, HostBacksUpItsSoundPartitionsAndGetsTheBackupBitOnce) {
    backupFixture();
    // A store is picked for backup only with its SubStoreCount matching its partitions and Version
    // 2, as StoreSelectionCriteria confirms case by case.
    sql("UPDATE IdxSIDBStore SET SubStoreCount = 2, Version = 2");
    // parts[0] gets a higher LastSnapJobId, so the list ordered by that column puts parts[1]
    // first.
    sql("UPDATE IdxSIDBSubStore SET LastSnapJobId = 5 WHERE SubStoreId = " + std::to_string(parts[0]));
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    IdxSIDBSubStore_t* list = nullptr;
    int n = 0;
    ASSERT_EQ(subs.getSIDBSubStoresToBackupOnMA(kHost, 9, list, n, &tran), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0].SubStoreId, parts[1]) << "by LastSnapJobId";
    subs.DeleteList(list, __FILE__, __LINE__);
    // The host's Attribute bit was written in the caller's transaction, so rolling it back brings
    // the value back to 1.
    tran.rollbackTran();
    EXPECT_EQ(count("SELECT Attribute FROM MMHost"), 1) << "set in the caller's transaction";
    // The overload without a job id, run in its own transaction, commits the bit: Attribute goes
    // from 1 to 0x801, which is 1 with 0x800 added.
    ASSERT_EQ(subs.getSIDBSubStoresToBackupOnMA(kHost, list, n, nullptr), 0);
    subs.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(count("SELECT Attribute FROM MMHost"), 0x801);

    IDXSIDBStoreDB stores{logger};
    IdxSIDBStore_t* storeList = nullptr;
    ASSERT_EQ(stores.getSIDBStoresToBackupOnMA(kHost, storeList, n, nullptr), 0);
    ASSERT_EQ(n, 1);
    // The store row has no access path of its own in the fixture; the value 50 matches the path of
    // the store's first partition.
    EXPECT_EQ(storeList[0].IdxAccessPathId, 50) << "from its first partition";
    stores.DeleteList(storeList, __FILE__, __LINE__);
}

TEST_F(SubStores, StoresToBackUpFailWithoutTheHostRowAndLeaveTheListToTheCaller) {
    backupFixture();
    sql("UPDATE IdxSIDBStore SET SubStoreCount = 2, Version = 2");
    sql("DELETE FROM MMHost");
    IDXSIDBStoreDB stores{logger};
    IdxSIDBStore_t* list = nullptr;
    int n = 0;
    CaptureLog log;
    // A missing host row makes the store list call return -1 with a logged error. The list has
    // still been allocated and filled (one store), so the caller must free it.
    EXPECT_EQ(stores.getSIDBStoresToBackupOnMA(kHost, list, n, nullptr), -1);
    EXPECT_TRUE(log.contains("Error while getting the hostInfo for RevevEzuze[7]"));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].SIDBStoreId, store);
    stores.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(SubStores, StoreSelectionCriteria) {
    backupFixture();
    sql("UPDATE IdxSIDBStore SET SubStoreCount = 2, Version = 2");
    // Left unused by the cases below.
    const std::string id = std::to_string(store);
    struct Case {
        const char* change;
        int expected;
    } cases[] = {
        {"UPDATE IdxSIDBStore SET Version = 2", 1},
        {"UPDATE IdxSIDBStore SET SealedTime = 1", 0},
        {"UPDATE IdxSIDBStore SET FirstBackupTime = -1", 0},
        {"UPDATE IdxSIDBStore SET Status = 1", 0},
        {"UPDATE IdxSIDBStore SET Version = 1", 0},
        {"UPDATE archGroupCopy SET dedupeFlags = 0", 0},
        {"UPDATE IdxSIDBSubStore SET ClientId = 8", 0},
    };
    IDXSIDBStoreDB stores{logger};
    // Each pass first restores the selecting state (no seal, no backup-time marker, status 0,
    // Version 2, the copy's dedupe flags, host 7), then applies a single change. This way each row
    // of the table tests one criterion on its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        sql("UPDATE IdxSIDBStore SET SealedTime = 0, FirstBackupTime = 0, Status = 0, Version = 2");
        sql("UPDATE archGroupCopy SET dedupeFlags = 33554432");
        sql("UPDATE IdxSIDBSubStore SET ClientId = 7");
        sql(c.change);
        IdxSIDBStore_t* list = nullptr;
        int n = -1;
        ASSERT_EQ(stores.getSIDBStoresToBackupOnMA(kHost, list, n, nullptr), 0);
        EXPECT_EQ(n, c.expected);
        stores.DeleteList(list, __FILE__, __LINE__);
    }
}

TEST_F(SubStores, SkippedPartitionsAreAnnouncedOnlyByTheJobManager) {
    backupFixture();
    // Status 1 on parts[0] leaves only parts[1] in the list for both process names.
    sql("UPDATE IdxSIDBSubStore SET Status = 1 WHERE SubStoreId = " + std::to_string(parts[0]));
    for (const char* process : {"jobmgr", "MediaManager"}) {
        SCOPED_TRACE(process);
        log::setProcessName(process);
        CaptureEvents captured;
        IdxSIDBSubStore_t* list = nullptr;
        int n = 0;
        ASSERT_EQ(subs.getSIDBSubStoresToBackupOnMA(kHost, 9, list, n, nullptr), 0);
        EXPECT_EQ(n, 1);
        subs.DeleteList(list, __FILE__, __LINE__);
        const auto events = captured.events();
        // Only under the process name "jobmgr" is the skipped partition reported, as one event for
        // job 9. Its first argument is "{store name, access path}", here "{ddb, /ddb/p0}", and its
        // second is empty. Under the MediaManager name nothing is raised.
        if (std::string(process) == "jobmgr") {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].messageId, 0x200001FD);
            EXPECT_EQ(events[0].jobId, 9);
            ASSERT_EQ(events[0].arguments.size(), 2u);
            EXPECT_EQ(events[0].arguments[0].text(), "{ddb, /ddb/p0}");
            EXPECT_EQ(events[0].arguments[1].text(), "");
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(SubStores, NothingToBackUpLeavesTheHostAndAFailedFetchFails) {
    backupFixture();
    log::setProcessName("JobMgr");
    sql("UPDATE IdxSIDBSubStore SET Status = 1 WHERE SubStoreId = " + std::to_string(parts[0]));
    // This store flag drops the whole store from selection. As a result no partition is reported
    // as skipped, no event is raised, and the host's Attribute stays 1.
    sql("UPDATE IdxSIDBStore SET flags = 16777216");
    CaptureEvents captured;
    IdxSIDBSubStore_t* list = nullptr;
    // The count starts at 5 so the test can check that an empty result resets it to 0 and leaves
    // the list null.
    int n = 5;
    ASSERT_EQ(subs.getSIDBSubStoresToBackupOnMA(kHost, 9, list, n, nullptr), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_EQ(count("SELECT Attribute FROM MMHost"), 1);

    // A failure in the fetching procedure turns into -1 with the fetch-failed status.
    db::injectFailure("MMGetDDBSubStoresToBackupOnMA", 1105, {.operations = db::Op::Any});
    EXPECT_EQ(subs.getSIDBSubStoresToBackupOnMA(kHost, 9, list, n, nullptr), -1);
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

// ---- Recording snapshot backups ---------------------------------------------------------------------

TEST_F(SubStores, RecordingRunsTheBookkeepingPerPartitionInOrder) {
    backupFixture();
    sql("UPDATE IdxSIDBSubStore SET LastSnapJobId = 3, LastSnapTime = 30");
    db::watchStatements(true);
    // The job id has bit 32 set, and the stored LastSnapJobId is 77, so only the low 32 bits are
    // written.
    const long long job = (1LL << 32) + 77;
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, job, nullptr), 0);
    // For each partition in turn: the old record is moved to history, the DR info is written, the
    // partition row is updated, and snapshot maintenance runs. The two partitions run one after
    // the other, not interleaved.
    const std::vector<std::string> perPartition = {"MMSetOldDDBBackupInfo", "MMSetDDBDRBackupInfo", "IdxSIDBSubStore",
                                                   "MMDDBSnapMaintenance"};
    std::vector<std::string> expected = perPartition;
    expected.insert(expected.end(), perPartition.begin(), perPartition.end());
    EXPECT_EQ(journal(), expected);
    db::watchStatements(false);
    // With no XML, each partition gets time 500, job 77, its own access path as snapshot path, and
    // the domain's 80-character GUID, while ExtendedFlags 8 and the 'old' sequence stay as they
    // were.
    for (int p : parts)
        EXPECT_EQ(partition(p, "LastSnapTime, LastSnapJobId, SIDBSnapPath, length(DDBBackupQWGUID), ExtendedFlags, "
                               "SnapLogSequence"),
                  "500,77,/ddb/p" + std::to_string(p == parts[0] ? 0 : 1) + ",80,8,old")
            << "bit 0x8 kept and the sequence untouched without XML";
    // Both previous records, job 3, became history rows, one per partition.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo WHERE LastSnapJobId = 3"), 2)
        << "the previous records became history";
}

TEST_F(SubStores, RecordingWithSequencesMatchesEntriesByTheLow32Bits) {
    backupFixture();
    // Both entries match parts[0] by their low 32 bits. The stored sequence is "second", the value
    // of the later entry.
    const std::string xml = sequences({{(1LL << 32) + parts[0], "first"}, {parts[0], "second"}});
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr, xml), 0);
    // Once XML is given, ExtendedFlags goes from 8 to 0 on both partitions. parts[1] has no entry,
    // so its sequence stays 'old'.
    EXPECT_EQ(partition(parts[0], "SnapLogSequence, ExtendedFlags"), "second,0");
    EXPECT_EQ(partition(parts[1], "SnapLogSequence, ExtendedFlags"), "old,0");

    sql("UPDATE IdxSIDBSubStore SET LastSnapTime = 1");
    // Both bad-input calls, malformed XML and a 129-character sequence, fail before anything is
    // written; LastSnapTime stays at the 1 set just above.
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0]}, 2, 600, 9, nullptr, "<not xml"), -1);
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0]}, 2, 600, 9, nullptr,
                                               sequences({{parts[0], std::string(129, 's')}})),
              -1);
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(partition(parts[0], "LastSnapTime, SnapLogSequence"), "1,second") << "nothing written";
    // An empty partition list returns success.
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({}, 2, 600, 9, nullptr), 0);
}

TEST_F(SubStores, AccessPathNeedsThePartitionOfDomainTwoAndItsPathRow) {
    backupFixture();
    std::string path;
    ASSERT_EQ(subs.getAccessPathForSubStore(parts[0], path, nullptr), 0);
    EXPECT_EQ(path, "/ddb/p0");
    // Each case breaks one lookup condition: a path id with no path row, a partition moved to
    // domain 3, or a partition number that does not exist ("SELECT 1" changes nothing). Each
    // expects not-found and leaves the output string as it was.
    struct Case {
        const char* change;
        int partition;
    } cases[] = {
        {"UPDATE IdxSIDBSubStore SET IdxAccessPathId = 99", parts[0]},
        {"UPDATE IdxSIDBSubStore SET tarrovinId = 3", parts[0]},
        {"SELECT 1", 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        sql(c.change);
        path = "kept";
        EXPECT_EQ(subs.getAccessPathForSubStore(c.partition, path, nullptr), -1);
        EXPECT_EQ(subs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        EXPECT_EQ(path, "kept");
        // Restores parts[0] so the next case changes only one thing.
        sql("UPDATE IdxSIDBSubStore SET tarrovinId = 2, IdxAccessPathId = 50 WHERE SubStoreId = " +
            std::to_string(parts[0]));
    }
    sql("UPDATE IdxSIDBSubStore SET IdxAccessPathId = 99 WHERE SubStoreId = " + std::to_string(parts[1]));
    // parts[1] has no path row. The whole recording fails, and parts[0], which comes first, is
    // left unwritten too, so the recording commits all partitions or none.
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr), -1)
        << "a partition without its path fails the recording";
    EXPECT_EQ(partition(parts[0], "LastSnapTime"), "0");
}

TEST_F(SubStores, CorruptPartitionsAreLeftOutAndTheRestCommitted) {
    backupFixture();
    // Status 1 marks parts[1] as corrupt. It is skipped with its own status code while parts[0] is
    // still recorded and committed, unlike the missing-path case above.
    sql("UPDATE IdxSIDBSubStore SET Status = 1 WHERE SubStoreId = " + std::to_string(parts[1]));
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr), -1);
    EXPECT_EQ(subs.getErrorCode(), kStatusCorruptSubStoreSkipped);
    EXPECT_EQ(partition(parts[0], "LastSnapTime"), "500");
    EXPECT_EQ(partition(parts[1], "LastSnapTime"), "0");
}

TEST_F(SubStores, RetryableCodesRedoTheWholeRecording) {
    backupFixture();
    FakeTimeSource clock;
    // The fake clock's random value sets the pause. Example: 6234 % 5000 = 1234, and 1234 + 1000 =
    // 2234 ms, the single sleep expected below.
    clock.randomValue = 6234;  // pause 6234 % 5000 + 1000 ms
    // The second partition's DR call fails once: both partitions are recorded again.
    db::injectFailure("MMSetDDBDRBackupInfo", 1012, {.operations = db::Op::Any, .passFirst = 1});
    db::watchStatements(true);
    // Code 1012 counts as retryable. After one pause the recording succeeds and both partitions
    // end up with time 500.
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr), 0);
    EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2234)}));
    int oldInfoCalls = 0;
    // Counts how many times the old-record step was logged across the attempts; the test expects
    // 3.
    for (const std::string& object : journal()) oldInfoCalls += object == "MMSetOldDDBBackupInfo";
    EXPECT_EQ(oldInfoCalls, 3);
    EXPECT_EQ(partition(parts[0], "LastSnapTime"), "500");
    EXPECT_EQ(partition(parts[1], "LastSnapTime"), "500");
}

TEST_F(SubStores, RetriesStopAtTheLimitOrOnOtherCodes) {
    backupFixture();
    FakeTimeSource clock;
    struct Case {
        const char* limit;
        int code;
        std::size_t sleeps;
    } cases[] = {{"0", 1012, 0}, {nullptr, 1025, 3}, {nullptr, 1105, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        config::clearOverrides();
        if (c.limit) config::setOverride("MediaManager", "DB_MAX_RETRY_TIMES", c.limit);
        clock.sleeps.clear();
        // The first partition update passes and every later one fails (up to 100), so every
        // attempt fails partway through.
        db::injectFailure("IdxSIDBSubStore", c.code, {.operations = db::Op::Update, .passFirst = 1, .failCount = 100});
        EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr), -1);
        db::clearInjectedFailures();
        EXPECT_EQ(clock.sleeps.size(), c.sleeps);
        // Each failed attempt is rolled back in full, so no partition time and no history row
        // remain.
        EXPECT_EQ(partition(parts[0], "LastSnapTime"), "0") << "nothing stays";
        EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 0);
    }
}

TEST_F(SubStores, CallersTransactionGetsOneAttempt) {
    backupFixture();
    FakeTimeSource clock;
    // The maintenance call always fails with the retryable 1012.
    db::injectFailure("MMDDBSnapMaintenance", 1012, {.operations = db::Op::Any});
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // With a caller's transaction there is one attempt and no sleep. The raw DB code is kept, and
    // the transaction is left open for the caller, who must roll it back.
    EXPECT_EQ(subs.setLastSnapTimeForSubStores({parts[0]}, 2, 500, 9, &tran), -1);
    EXPECT_EQ(subs.getDBError(), 1012);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_TRUE(tran.isLive());
    tran.rollbackTran();
    EXPECT_EQ(partition(parts[0], "LastSnapTime"), "0");
}

// ---- Resets and history -----------------------------------------------------------------------------

TEST_F(SubStores, ResetsClearRecordsAndHistoryByScope) {
    backupFixture();
    // Two recordings: the second moves the first one's job-9 records into history, one row per
    // partition.
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 500, 9, nullptr), 0);
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0], parts[1]}, 2, 600, 10, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 2);

    IdxSIDBSubStoreBackupInfo_t previous;
    ASSERT_EQ(subs.getPreviousDDBBackupInfo(store, parts[0], previous, nullptr), 0);
    EXPECT_EQ(previous.LastSnapJobId, 9);
    bool last = false;
    // Job 10 is the current job on the partitions, so it counts as last; job 9 is only in history,
    // so it does not.
    ASSERT_EQ(subs.isLastDDBBackupJobForSubStores(10, last), 0);
    EXPECT_TRUE(last);
    ASSERT_EQ(subs.isLastDDBBackupJobForSubStores(9, last), 0);
    EXPECT_FALSE(last);

    sql("UPDATE IdxSIDBStore SET LastSnapTime = 600");
    // Store 0 makes the reset look up the store from the partition. The partition's snapshot
    // columns are cleared, the store's LastSnapTime is set to 0, and only that partition's history
    // row is deleted.
    ASSERT_EQ(subs.resetSIDBSubStoreSnapInfo(0, parts[0], nullptr), 0) << "store taken from the partition";
    EXPECT_EQ(partition(parts[0], "LastSnapTime, LastSnapJobId, SIDBSnapPath, DDBBackupQWGUID"), "0,0,,");
    EXPECT_EQ(partition(parts[1], "LastSnapTime"), "600");
    EXPECT_EQ(count("SELECT LastSnapTime FROM IdxSIDBStore"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 1);
    // With the partition's history gone the lookup fails, and the output struct is zeroed rather
    // than left as it was.
    EXPECT_EQ(subs.getPreviousDDBBackupInfo(store, parts[0], previous, nullptr), -1);
    EXPECT_EQ(previous.LastSnapJobId, 0) << "zeroed";

    EXPECT_EQ(subs.resetOldSubStoreSnapInfo(store, parts[0], nullptr), 0) << "no history is no failure";
    // Partition 0 widens the reset to every partition of the store, which removes the remaining
    // history row.
    ASSERT_EQ(subs.resetSIDBSubStoreSnapInfo(store, 0, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 0);
    // Neither a store nor a partition is given, so the call is refused with invalid-argument.
    EXPECT_EQ(subs.resetSIDBSubStoreSnapInfo(0, 0, nullptr), -1);
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
}

TEST_F(SubStores, CopyResetsTouchOnlyActiveLinks) {
    backupFixture();
    const int other = addStore("other");
    // The other store's partition starts at LastSnapJobId 4 and is linked to copy 10 with flags 2.
    const int otherPart = addPartition(other, kHost, 4, "/x");
    sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (10, " + std::to_string(other) +
        ", 2, 2)");
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0]}, 2, 500, 9, nullptr), 0);
    ASSERT_EQ(subs.setLastSnapTimeForSubStores({parts[0]}, 2, 600, 10, nullptr), 0);
    MMMiscDB misc{logger};
    // Puts one history row under the other store, so the copy reset can be checked for leaving it
    // in place.
    ASSERT_EQ(misc.updateOldDDBBackupJobInfo(other, otherPart, nullptr), 0);
    // Only the link with flags 4 is reset: parts[0] loses its job id and its history. The flags-2
    // store keeps job 4 and its one history row.
    ASSERT_EQ(subs.resetSIDBSubStoreSnapInfoByCopy(10, nullptr), 0);
    EXPECT_EQ(partition(parts[0], "LastSnapJobId"), "0");
    EXPECT_EQ(partition(otherPart, "LastSnapJobId"), "4");
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 1);
    EXPECT_EQ(count("SELECT SIDBStoreId FROM IdxSIDBSubStoreBackupInfo"), other);
}

TEST_F(SubStores, OldestSnapLogSkipsEmptySequencesAndFallsBackToThePartition) {
    backupFixture();
    const std::string id = std::to_string(store);
    std::string sequence;
    // With no history the oldest sequence comes from the partition row itself ('old').
    ASSERT_EQ(subs.getOldestDDBSnapLog(store, parts[0], sequence, nullptr), 0);
    EXPECT_EQ(sequence, "old");
    // Three history rows for jobs 1, 2 and 3. The oldest, job 1, has an empty sequence and is
    // passed over, so the result is s20 from job 2.
    sql("INSERT INTO IdxSIDBSubStoreBackupInfo (SIDBStoreId, SubStoreId, LastSnapJobId, LastSnapTime, SnapLogSequence) "
        "VALUES (" + id + ", " + std::to_string(parts[0]) + ", 1, 10, ''), (" + id + ", " + std::to_string(parts[0]) +
        ", 2, 20, 's20'), (" + id + ", " + std::to_string(parts[0]) + ", 3, 30, 's30')");
    ASSERT_EQ(subs.getOldestDDBSnapLog(store, parts[0], sequence, nullptr), 0);
    EXPECT_EQ(sequence, "s20");
}

// ---- Health queries ---------------------------------------------------------------------------------

TEST_F(SubStores, OfflineCountTakesEachPartitionOnceAndDomainTwoOnly) {
    backupFixture();
    // A third partition of the store, moved onto path 50, which is shared with parts[0].
    const int third = addPartition(store, kHost);
    // Index cache 0 and both access paths are enabled and online, so the first count is 0.
    sql("INSERT INTO IdxCache (IdxCacheId, Enabled, SoftState) VALUES (0, 1, 1)");
    sql("UPDATE IdxAccessPath SET Enabled = 1, SoftState = 1");
    sql("UPDATE IdxSIDBSubStore SET IdxAccessPathId = 50 WHERE SubStoreId = " + std::to_string(third));
    int n = -1;
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 0);
    const std::string p1 = std::to_string(parts[1]);
    sql("UPDATE IdxSIDBSubStore SET Status = 1 WHERE SubStoreId = " + p1);
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 1) << "corrupt";
    // Path 51 belongs to the already corrupt parts[1]. The count stays 1 because a partition that
    // meets two offline conditions is counted once.
    sql("UPDATE IdxAccessPath SET Enabled = 0 WHERE IdxAccessPathId = 51");
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 1) << "two conditions, one partition";
    // Path 50 going offline takes parts[0] and the third partition with it: 1 + 2 = 3.
    sql("UPDATE IdxAccessPath SET SoftState = 0 WHERE IdxAccessPathId = 50");
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 3) << "access path offline";
    // Moving the third partition to domain 3 drops it from the count, which leaves parts[0] and
    // parts[1].
    sql("UPDATE IdxSIDBSubStore SET tarrovinId = 3 WHERE SubStoreId = " + std::to_string(third));
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 2) << "domain 2 only";
    // Everything is brought back online; each remaining step then breaks one component and expects
    // the two domain-2 partitions on host 7.
    sql("UPDATE IdxAccessPath SET SoftState = 1, Enabled = 1");
    sql("UPDATE IdxSIDBSubStore SET Status = 0");
    sql("UPDATE MMHost SET MmHostEnabled = 0");
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 2) << "host disabled";
    sql("UPDATE MMHost SET MmHostEnabled = 1");
    sql("UPDATE IdxCache SET SoftState = 0");
    ASSERT_EQ(subs.getOfflineSubStoreCount(store, n, nullptr), 0);
    EXPECT_EQ(n, 2) << "index cache offline";
}

TEST_F(SubStores, StatusFlagsConversionAndUpgradeLists) {
    const int s = addStore();
    const int a = addPartition(s);
    const int b = addPartition(s);
    // Both partitions start with flags 0x3000000 | 64, ReconLevel 2 and CorruptionTime 9.
    sql("UPDATE IdxSIDBSubStore SET flags = 50331648 | 64, ReconLevel = 2, CorruptionTime = 9, MaxNumOfAFsInSecFile = 16");
    db::watchStatements(true);
    // The statement watcher shows that an empty id list issues no statement at all.
    EXPECT_EQ(subs.updateSubStoreStatus(0, {}, nullptr), 0);
    EXPECT_TRUE(db::watchedStatements().empty()) << "an empty list runs nothing";
    db::watchStatements(false);
    // Setting status 1 leaves flags and ReconLevel unchanged. Setting status 0 on a clears the
    // 0x3000000 bits (50331712 becomes 64) and zeroes ReconLevel and CorruptionTime.
    ASSERT_EQ(subs.updateSubStoreStatus(1, {a, b}, nullptr), 0);
    EXPECT_EQ(partition(a, "Status, flags, ReconLevel"), "1,50331712,2");
    ASSERT_EQ(subs.updateSubStoreStatus(0, {a}, nullptr), 0);
    EXPECT_EQ(partition(a, "Status, flags, ReconLevel, CorruptionTime"), "0,64,0,0");

    // With the store id the store is not in maintenance, so no partition changes. With -1, the
    // corrupt partition b is set to MaxNumOfAFsInSecFile 1 and ExtendedFlags 4, while a, which is
    // not corrupt, keeps 16.
    ASSERT_EQ(subs.markCorruptSubstoresSecFileConverted(s, nullptr), 0);
    EXPECT_EQ(partition(b, "MaxNumOfAFsInSecFile"), "16") << "the store is not in maintenance";
    ASSERT_EQ(subs.markCorruptSubstoresSecFileConverted(-1, nullptr), 0);
    EXPECT_EQ(partition(b, "MaxNumOfAFsInSecFile, ExtendedFlags"), "1,4");
    EXPECT_EQ(partition(a, "MaxNumOfAFsInSecFile"), "16") << "not corrupt";
    bool all = true;
    ASSERT_EQ(subs.isAllPartitionsCompacted(s, all, nullptr), 0);
    EXPECT_FALSE(all);

    sql("UPDATE IdxSIDBSubStore SET flags = 1024 WHERE SubStoreId = " + std::to_string(b));
    sql("UPDATE IdxSIDBSubStore SET flags = 64 WHERE SubStoreId = " + std::to_string(a));
    // b becomes 1024 | 64 = 1088. The clear then removes 64 from a (which becomes 0) but not from
    // b, which also carries 1024.
    ASSERT_EQ(subs.setSubStoreFlag(s, b, 64, nullptr), 0);
    ASSERT_EQ(subs.clearSuspendedFlagFromPartitionsNotBeingMoved(s, nullptr), 0);
    EXPECT_EQ(partition(a, "flags"), "0");
    EXPECT_EQ(partition(b, "flags"), "1088");
    // Partition 0 applies the unset to the whole store: b goes from 1088 back to 64.
    ASSERT_EQ(subs.unsetSubStoreFlag(s, 0, 1024, nullptr), 0);
    EXPECT_EQ(partition(b, "flags"), "64");

    // Upgrade lists: below a version; at version 0 the partitions behind a newer one.
    sql("UPDATE IdxSIDBStore SET Version = 1");
    sql("UPDATE IdxSIDBSubStore SET Version = 1, flags = 0");
    sql("UPDATE IdxSIDBSubStore SET Version = 2, flags = 8192 WHERE SubStoreId = " + std::to_string(b));
    IdxSIDBSubStore_t* list = nullptr;
    int n = 0;
    // With version 2, only partitions below it are listed: a at version 1 is included, b at
    // version 2 is not.
    ASSERT_EQ(subs.getSubStoreListToBeUpgraded(s, 2, false, list, n, nullptr), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].SubStoreId, a);
    subs.DeleteList(list, __FILE__, __LINE__);
    // With version 0, the list holds the partitions behind the store's newest one, b at version 2,
    // which again gives only a.
    ASSERT_EQ(subs.getSubStoreListToBeUpgraded(s, 0, false, list, n, nullptr), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].SubStoreId, a);
    subs.DeleteList(list, __FILE__, __LINE__);
}

// ---- Lists, removals and counts by store ------------------------------------------------------------

TEST_F(SubStores, TheSerializableListHoldsItsIsolationOnlyInsideACallersTransaction) {
    const int s = addStore();
    addPartition(s);
    // The WHERE text is passed as a writable char array, which matches this call's parameter.
    char where[] = "SIDBStoreId > 0";
    // Runs the serializable list read and reports the isolation level recorded for its read of the
    // partition table; the last matching statement is the one that counts.
    const auto isolationOfRead = [&](DBtran* tran, int expectedRows) {
        db::watchStatements(true);
        IdxSIDBSubStore_t* list = nullptr;
        int n = 0;
        EXPECT_EQ(subs.GetListForQuerySerializable(where, nullptr, list, n, tran, __FILE__, __LINE__), 0);
        EXPECT_EQ(n, expectedRows);
        subs.DeleteList(list, __FILE__, __LINE__);
        unsigned isolation = 0;
        for (const db::WatchedStatement& statement : db::watchedStatements())
            if (statement.object == "IdxSIDBSubStore") isolation = statement.isolation;
        db::watchStatements(false);
        return isolation;
    };
    // Outside a transaction the read is recorded at level 4; inside the caller's transaction at
    // level 3.
    EXPECT_EQ(isolationOfRead(nullptr, 1), 4u);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    IdxSIDBSubStore_t row;
    row.SIDBStoreId = s;
    // The row added in the open transaction is visible to the read in that same transaction, which
    // is why two rows are expected.
    ASSERT_EQ(subs.addIdxSIDBSubStoreRow(row, &tran), 0);
    EXPECT_EQ(isolationOfRead(&tran, 2), 3u) << "and it sees the transaction's own row";
    tran.rollbackTran();
}

TEST_F(SubStores, ListsSelectTheirPartitions) {
    // Store a (domain 2) holds p1 on host 7 and p2 on host 8; store b (domain 3) holds p3 on host 7,
    // flagged 0x100.
    const int a = addStore("a");
    const int b = addStore("b");
    sql("UPDATE IdxSIDBStore SET TarrovinId = 3 WHERE SIDBStoreId = " + std::to_string(b));
    // Any link counts for the active list, whatever its flags.
    sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (10, " + std::to_string(a) +
        ", 2, 4), (11, " + std::to_string(b) + ", 3, 0)");
    const int p1 = addPartition(a, 7);
    const int p2 = addPartition(a, 8);
    const int p3 = addPartition(b, 7);
    // p2 alone gets cache 5, path 6, FirstBackupTime -1 and Status 1, so the cache, path and
    // corrupt lookups each single it out.
    sql("UPDATE IdxSIDBSubStore SET IdxCacheId = 5, IdxAccessPathId = 6, FirstBackupTime = -1, Status = 1 "
        "WHERE SubStoreId = " + std::to_string(p2));
    sql("UPDATE IdxSIDBSubStore SET flags = 256 WHERE SubStoreId = " + std::to_string(p3));
    using Read = MmStatus (IDXSIDBSubStoreDB::*)(int, IdxSIDBSubStore_t*&, int&, DBtran*);
    const struct {
        const char* name;
        Read read;
        int argument;
        std::vector<int> expected;
    } cases[] = {
        {"by domain", &IDXSIDBSubStoreDB::getListByTarrovinId, 2, {p1, p2}},
        {"by index cache", &IDXSIDBSubStoreDB::getListByIdxCacheId, 5, {p2}},
        {"by access path", &IDXSIDBSubStoreDB::getListByIdxAccessPathId, 6, {p2}},
        {"by host", &IDXSIDBSubStoreDB::getListByHostClientId, 7, {p1, p3}},
        {"active by host", &IDXSIDBSubStoreDB::getActiveSubStoreListByHostClientId, 7, {p1}},
        {"active by host, never backed up", &IDXSIDBSubStoreDB::getActiveSubStoreListByHostClientId, 8, {}},
        {"corrupt of a store", &IDXSIDBSubStoreDB::getCorruptedSubStoreForStore, a, {p2}},
        {"corrupt on a host", &IDXSIDBSubStoreDB::getCorruptedSubStoreByHostClientId, 8, {p2}},
        {"corrupt on a sound host", &IDXSIDBSubStoreDB::getCorruptedSubStoreByHostClientId, 7, {}},
    };
    // Collects the ids in returned order and frees the list, so every case releases what it read.
    const auto idsOf = [&](IdxSIDBSubStore_t*& list, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(list[i].SubStoreId);
        subs.DeleteList(list, __FILE__, __LINE__);
        return out;
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        IdxSIDBSubStore_t* list = nullptr;
        int n = -1;
        ASSERT_EQ((subs.*test.read)(test.argument, list, n, nullptr), 0);
        EXPECT_EQ(idsOf(list, n), test.expected);
    }
    IdxSIDBSubStore_t* list = nullptr;
    int n = 0;
    ASSERT_EQ(subs.getList(list, n, nullptr), 0);
    EXPECT_EQ(idsOf(list, n), (std::vector<int>{p1, p2, p3}));

    // Seeded with 99 to show that the result replaces the set's contents instead of adding to
    // them.
    std::set<int> storesOnHost{99};
    ASSERT_EQ(subs.getSIDBStoreIdListForAHost(7, storesOnHost, nullptr), 0);
    EXPECT_EQ(storesOnHost, (std::set<int>{a, b}));
    bool tracking = true;
    ASSERT_EQ(subs.IsAnyDDBPartitionTrackingPrimaryId(a, tracking, nullptr), 0);
    EXPECT_FALSE(tracking);
    // A nonzero PrimaryId on any one partition is enough for the store to count as tracking.
    sql("UPDATE IdxSIDBSubStore SET PrimaryId = 3 WHERE SubStoreId = " + std::to_string(p2));
    ASSERT_EQ(subs.IsAnyDDBPartitionTrackingPrimaryId(a, tracking, nullptr), 0);
    EXPECT_TRUE(tracking);

    // A failed read hands back null and 0, and leaves the host's store set as it was.
    db::injectFailure("IdxSIDBSubStore", 1105, {.operations = db::Op::Open, .failCount = 2});
    list = nullptr;
    n = 5;
    EXPECT_EQ(subs.getListByHostClientId(7, list, n, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(subs.getSIDBStoreIdListForAHost(7, storesOnHost, nullptr), -1);
    EXPECT_EQ(storesOnHost, (std::set<int>{a, b}));
}

TEST_F(SubStores, OfflineSinceATimeNeedsALaterStateChangeAndAnActiveLink) {
    const int linked = addStore("linked");
    const int inactive = addStore("inactive");
    sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (10, " +
        std::to_string(linked) + ", 2, 4), (11, " + std::to_string(inactive) + ", 2, 1)");
    const int changedLate = addPartition(linked);
    const int changedEarly = addPartition(linked);
    const int inactiveStore = addPartition(inactive);
    addPartition(linked);  // no state change at all
    // changedLate has two history rows (500 and 50) and appears once. changedEarly's row is
    // exactly at 100, and a change at the query time itself does not count.
    for (const auto& [part, time] : {std::pair{changedLate, 500}, {changedLate, 50}, {changedEarly, 100},
                                     {inactiveStore, 500}})
        sql("INSERT INTO IdxSIDBSubStoreStateHistory (SubStoreId, Time) VALUES (" + std::to_string(part) + ", " +
            std::to_string(time) + ")");
    IdxSIDBSubStore_t* list = nullptr;
    int n = 0;
    ASSERT_EQ(subs.getOfflineSubStoresListFromTime(100, list, n, nullptr), 0);
    ASSERT_EQ(n, 1) << "a change at the time itself does not count";
    EXPECT_EQ(list[0].SubStoreId, changedLate);
    subs.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(SubStores, CorruptCountOfAStore) {
    const int s = addStore();
    const int other = addStore("other");
    // Three partitions with Status 1, 0 and 1, plus one corrupt partition in another store.
    // Despite the method's name, the result is a count of 2, not a percentage.
    for (int status : {1, 0, 1}) {
        const int part = addPartition(s);
        sql("UPDATE IdxSIDBSubStore SET Status = " + std::to_string(status) + " WHERE SubStoreId = " +
            std::to_string(part));
    }
    sql("UPDATE IdxSIDBSubStore SET Status = 1 WHERE SubStoreId = " + std::to_string(addPartition(other)));
    int corrupt = -1;
    ASSERT_EQ(subs.getPercentCorruptedSubStoresForStore(s, corrupt), 0);
    EXPECT_EQ(corrupt, 2);
    // An unknown store yields 0 and success.
    ASSERT_EQ(subs.getPercentCorruptedSubStoresForStore(9999, corrupt), 0);
    EXPECT_EQ(corrupt, 0);

    // Either read failing: -1, the line, the value untouched.
    for (int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        CaptureLog log;
        db::injectFailure("IdxSIDBSubStore", 1105, {.operations = db::Op::Open, .passFirst = pass});
        corrupt = 77;
        EXPECT_EQ(subs.getPercentCorruptedSubStoresForStore(s, corrupt), -1);
        EXPECT_EQ(corrupt, 77);
        EXPECT_TRUE(log.contains("Error occurred while getting list of substores for this SIDBStoreId[" +
                                 std::to_string(s) + "] as DDB backup job"));
        db::clearInjectedFailures();
    }
}

TEST_F(SubStores, RemovalsTakeOnlyWhatTheirConditionsAllow) {
    const int linked = addStore("linked");
    const int orphan = addStore("orphan");
    // The aged store is still linked to a copy, so only the aged removal below can delete its
    // partitions.
    const int aged = addStore("aged", kSIDBStoreAged);
    sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (10, " +
        std::to_string(linked) + ", 2, 4), (11, " + std::to_string(aged) + ", 2, 4)");
    for (int store : {linked, orphan, aged}) {
        addPartition(store);
        addPartition(store);
    }
    const auto partsOf = [&](int store) {
        return count("SELECT COUNT(*) FROM IdxSIDBSubStore WHERE SIDBStoreId = " + std::to_string(store));
    };
    // Orphan removal leaves stores that a copy links to, including the aged one.
    for (int store : {linked, aged}) EXPECT_EQ(subs.removeAllOrphanSubStoresForStore(store, nullptr), 0);
    EXPECT_EQ(partsOf(linked) + partsOf(aged), 4) << "a copy still links to them";
    ASSERT_EQ(subs.removeAllOrphanSubStoresForStore(orphan, nullptr), 0);
    EXPECT_EQ(partsOf(orphan), 0);

    // Aged removal leaves stores that are not aged.
    for (int store : {linked, orphan}) EXPECT_EQ(subs.removeAgedSubStoresForStore(store, nullptr), 0);
    EXPECT_EQ(partsOf(linked), 2) << "not aged";
    ASSERT_EQ(subs.removeAgedSubStoresForStore(aged, nullptr), 0);
    EXPECT_EQ(partsOf(aged), 0);

    const int keep = addPartition(linked);
    // The lowest partition id left is the first one of the linked store, since the other stores'
    // partitions are all gone; removing it leaves 3 - 1 = 2.
    const int first = static_cast<int>(count("SELECT MIN(SubStoreId) FROM IdxSIDBSubStore"));
    ASSERT_EQ(subs.removeIdxSIDBSubStore(linked, first, nullptr), 0);
    EXPECT_EQ(partsOf(linked), 2);
    // A partition named together with the wrong store matches no row; the call still returns
    // success and deletes nothing.
    ASSERT_EQ(subs.removeIdxSIDBSubStore(orphan, keep, nullptr), 0) << "another store's partition: no row";
    EXPECT_EQ(partsOf(linked), 2);
    // Partition 0 removes every partition of the store.
    ASSERT_EQ(subs.removeIdxSIDBSubStore(linked, 0, nullptr), 0);
    EXPECT_EQ(partsOf(linked), 0);

    addPartition(orphan);
    // A failed delete returns the delete-failed status and leaves the row in place.
    db::injectFailure("IdxSIDBSubStore", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(subs.removeAllOrphanSubStoresForStore(orphan, nullptr), -1);
    EXPECT_EQ(subs.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(partsOf(orphan), 1);
}

TEST_F(SubStores, ColumnSettersAddressOnePartitionOrTheWholeStore) {
    const int s = addStore();
    const int other = addStore("other");
    const int a = addPartition(s);
    const int b = addPartition(s);
    const int elsewhere = addPartition(other);
    using Setter = MmStatus (IDXSIDBSubStoreDB::*)(int, int, int, DBtran*);
    const struct {
        const char* column;
        Setter set;
    } setters[] = {
        {"IdxCacheId", &IDXSIDBSubStoreDB::setIdxCacheId},
        {"IdxAccessPathId", &IDXSIDBSubStoreDB::setIdxAccessPathId},
        {"ClientId", &IDXSIDBSubStoreDB::setHostClientId},
        {"FirstBackupTime", &IDXSIDBSubStoreDB::setFirstBackupTime},
        {"flags", &IDXSIDBSubStoreDB::setFlagsForSIDBSubStore},
        {"LastSnapTime", &IDXSIDBSubStoreDB::setLastSnapTime},
    };
    // For each setter: a partition number writes only that partition; 0 writes every partition of
    // the store; the other store's partition is never written; and a partition that does not exist
    // still returns success.
    for (const auto& test : setters) {
        SCOPED_TRACE(test.column);
        // Left unused by the checks below.
        const std::string column = test.column;
        ASSERT_EQ((subs.*test.set)(s, b, 41, nullptr), 0);
        EXPECT_EQ(partition(a, test.column) + "/" + partition(b, test.column), partition(a, test.column) + "/41");
        ASSERT_EQ((subs.*test.set)(s, 0, 42, nullptr), 0);
        EXPECT_EQ(partition(a, test.column) + "/" + partition(b, test.column), "42/42");
        EXPECT_NE(partition(elsewhere, test.column), "42");
        EXPECT_EQ((subs.*test.set)(s, 9999, 43, nullptr), 0) << "no partition matched";
    }
    // Partitions move from one DDB sub-client to another.
    sql("UPDATE IdxSIDBSubStore SET DDBSubClientId = 5 WHERE SubStoreId <> " + std::to_string(b));
    ASSERT_EQ(subs.updateSIDBSubStoreSubClientAssociation(5, 6, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStore WHERE DDBSubClientId = 6"), 2);
    ASSERT_EQ(subs.updateSIDBSubStoreSubClientAssociation(5, 7, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStore WHERE DDBSubClientId = 7"), 0);
}

}  // namespace
}  // namespace mmdb::test
