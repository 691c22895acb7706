// Adding and removing media: the add's outcomes, dummy media and their barcodes, deleteMedia's
// order and rollback, the bulk removals of a library over the setting, and the declarations.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMMediaStateHistory.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/StandIns.h"
#include "Platform/TaskEngine/CTMEngine.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// Fixture for adding and removing media in library 1, pool 1. It registers types 3 and 5 (type 5
// media get two sides and two volumes, see the first test), libraries 1 and 2 with a pool each,
// client 5 named 'central' with tarrovin row 2, and overrides HostName and ClientName so the add
// can resolve its server.
class MediaAddRemove : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        addType(3, "LTO3", 1);
        addType(5, "DUAL", 2);
        addLibrary(1, "Main");
        addLibrary(2, "Other");
        addPool(1, 1, 2, 3);
        addPool(2, 2, 2, 3);
        sql("INSERT INTO APP_Client (id, name) VALUES (5, 'central')");
        // The ClientName override names this client, and this row's id 2 ends up in
        // origTRtarrovinID of each added media. A ClientName with no client row makes the add
        // fail, as the last case of AddMediaOutcomes shows.
        sql("INSERT INTO APP_Tarrovin (id, number, clientId, type) VALUES (2, 2, 5, 1)");
        config::setOverride("Quenwold", "HostName", "central.example");
        config::setOverride("Quenwold", "ClientName", "central");
    }
    // Undo what tests replace so nothing leaks into the next test: config overrides, procedures
    // swapped in by registerProcedure, and any task engine handler.
    void TearDown() override {
        config::clearOverrides();
        db::installBuiltIns();
        CTMEngine::installHandler(nullptr);
        MediaFixture::TearDown();
    }
    // A media record in library 1, pool 1. snprintf truncates a barcode longer than the BarCode
    // buffer and always terminates it.
    MMMedia_t record(const char* barCode, int type = 3) {
        MMMedia_t m;
        std::snprintf(m.BarCode, sizeof m.BarCode, "%s", barCode);
        m.LibraryId = 1;
        m.SpareGroupId = 1;
        m.MediaTypeId = type;
        return m;
    }
    // Adds through the fixture's media object and returns the new id. A failed add records a test
    // failure and returns 0, not an id.
    int add(const char* barCode, int type = 3) {
        MMMedia_t m = record(barCode, type);
        int id = 0;
        EXPECT_EQ(media.addMedia(m, 1, nullptr, id, nullptr), 0) << barCode;
        return id;
    }
    // Writes the setting row that decides what the bulk library removals delete. Callers that want
    // "no entry" simply skip this.
    void setting(int value) {
        sql("INSERT INTO MMConfigs (name, value) VALUES ('MMS2_CONFIG_DO_NOT_DELETE_SCRATCH_MEDIA_DURING_LIBRARY_"
            "DECONFIG', " + std::to_string(value) + ")");
    }
};

// The new id comes back through the out parameter, while the caller's record is changed only in
// MediaLocation. The identify GUID is stored as ExternalGUID, and a two-sided type gets one side
// row and one volume row per side.
TEST_F(MediaAddRemove, AddMediaInsertsTheMediaWithItsSidesAndVolumes) {
    MMMedia_t m = record("DUAL01", 5);
    IdentifyGUIDs guids{};
    std::snprintf(guids.GUID, sizeof guids.GUID, "%s", "GUID-1");
    int id = 0;
    ASSERT_EQ(media.addMedia(m, 1, &guids, id, nullptr), 0);
    EXPECT_EQ(m.MediaLocation, 1);  // 0 became "in a slot" in the caller's record
    EXPECT_EQ(m.MediaId, 0);
    const MMMedia_t stored = read(id);
    EXPECT_STREQ(stored.BarCode, "DUAL01");
    EXPECT_STREQ(stored.ExternalGUID, "GUID-1");
    EXPECT_EQ(stored.MediaLocation, 1);
    EXPECT_EQ(stored.origTRtarrovinID, 2);
    EXPECT_EQ(rows<MMMediaSide>("MediaId = " + std::to_string(id)), 2);
    EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(id)), 2);
}

// Each outcome is checked in order on the same fixture object, so getErrorCode always reflects the
// latest failing add.
TEST_F(MediaAddRemove, AddMediaOutcomes) {
    MMMedia_t empty = record("");
    int id = -7;
    // A begin that would fail proves the empty barcode is refused before any transaction starts,
    // since the error code stays 0.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
    EXPECT_EQ(media.addMedia(empty, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 0);  // no status, no transaction started
    db::clearInjectedFailures();

    // Pool 0 is refused for this tape type, whereas the disk test shows type 10001 accepting it.
    MMMedia_t invalid = record("A1");
    invalid.SpareGroupId = 0;
    EXPECT_EQ(media.addMedia(invalid, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 103);

    // A quote in the barcode is refused outright and logged rather than passed into SQL.
    CaptureLog log;
    MMMedia_t hostile = record("x' OR '1'='1");
    EXPECT_EQ(media.addMedia(hostile, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 1301);
    EXPECT_TRUE(log.contains("contains Invalid Characters"));

    // MMS2AddMedia answering rc 0 with the row {0, 7} still makes the add fail with
    // MM_STATUS_FETCH_FAILED. installBuiltIns then puts the shipped procedure back for the cases
    // below.
    db::registerProcedure("MMS2AddMedia", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{0}, std::int64_t{7}}}, .error = {}};
    });
    MMMedia_t refused = record("B1");
    EXPECT_EQ(media.addMedia(refused, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_FETCH_FAILED);
    db::installBuiltIns();

    // The movement procedure answering 3 only logs a state history failure.
    db::registerProcedure("MMS2AddTapeMovement", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{3}}}, .error = {}};
    });
    EXPECT_GT(add("C1"), 0);  // a failed movement record never fails the add
    EXPECT_TRUE(log.contains("Failed to update State History for media [C1]"));

    // With no HostName the add fails with 501. With a ClientName that matches no client it fails
    // with 64030. Neither attempt leaves a D1 row behind.
    config::clearOverride("Quenwold", "HostName");
    MMMedia_t noServer = record("D1");
    EXPECT_EQ(media.addMedia(noServer, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 501);
    config::setOverride("Quenwold", "HostName", "central.example");
    config::setOverride("Quenwold", "ClientName", "nobody");
    EXPECT_EQ(media.addMedia(noServer, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 64030);
    EXPECT_EQ(rows<MMMedia>("BarCode = 'D1'"), 0);
}

// A dummy's barcode becomes "<barcode>_<id>". It is stored with IsOMLWritten 2 and one state
// history row with Reason 9.
TEST_F(MediaAddRemove, DummyMediaGetAGeneratedBarcodeOrTheFallbackUnderItsLock) {
    MMMedia_t dummy = record("StdAln");
    int id = 0;
    ASSERT_EQ(media.addDummyMedia(dummy, 1, nullptr, id, nullptr), 0);
    EXPECT_EQ(std::string(read(id).BarCode), "StdAln_" + std::to_string(id));
    EXPECT_EQ(read(id).IsOMLWritten, 2);
    EXPECT_EQ(rows<MMMediaStateHistory>("MediaId = " + std::to_string(id) + " AND Reason = 9"), 1);

    // Without the procedure: "<barcode>_<creation time>_<id>" in local time (fixed here).
    const char* zone = std::getenv("TZ");
    // TZ is saved, set to UTC and restored afterwards, because the fallback barcode formats
    // CreationTime as local time.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // Failing the barcode procedure's call forces updateBarcode onto the "<barcode>_<creation
    // time>_<id>" fallback; id 42 supplies the last part.
    db::injectFailure("MMS2GetStdAlnBarCodeSP", 1105, {.operations = db::Op::Call});
    MMMedia_t row;
    std::snprintf(row.BarCode, sizeof row.BarCode, "%s", "StdAln");
    row.CreationTime = kNow;
    ASSERT_EQ(media.updateBarcode(42, row, false, nullptr), 0);
    EXPECT_STREQ(row.BarCode, "StdAln_Tue Nov 14 22:13:20 2023_42");
    if (zone) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();

    // The barcode cannot be written: the dummy media is rolled back with it.
    db::clearInjectedFailures();
    // The first dummy's row stays, so a count of 1 shows the second dummy's insert was undone
    // along with its failed barcode write.
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update});
    MMMedia_t second = record("StdAln");
    EXPECT_EQ(media.addDummyMedia(second, 1, nullptr, id, nullptr), -1);
    EXPECT_EQ(rows<MMMedia>(), 1);
}

// A procedure that numbers the dummies it sees, as a database's own may: unique only when every
// adder sees the barcodes of the adders before it.
db::ProcedureResult countingBarcode(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::vector<db::ResultRow> seen;
    // Rows still named plain 'StdAln' are dummies not yet renamed and are not counted. With three
    // renamed dummies visible, the answer is "StdAln_3".
    result.rc = call.query("SELECT COUNT(*) FROM MMMedia WHERE BarCode LIKE 'StdAln%' AND BarCode <> 'StdAln'", {}, seen);
    // When the query fails, no row is returned and the failing rc is passed back to the caller.
    if (result.rc == 0) result.rows.push_back({std::int64_t{0}, "StdAln_" + std::to_string(db::asInt(seen[0][0]))});
    return result;
}

// Four threads add four dummies each, first with the built-in barcode procedure and then with
// countingBarcode. All 16 barcodes must be distinct in both rounds.
TEST_F(MediaAddRemove, DummyBarcodesStayDistinctUnderConcurrentAdders) {
    constexpr int kThreads = 4;
    constexpr int kEach = 4;
    // Adders queue behind each other's transactions; on a loaded machine that takes a while.
    open(/*busyTimeoutMs=*/30000);
    // The counting procedure stays registered once set, so the built-in round must run first.
    // TearDown restores the built-ins afterwards.
    for (const bool counting : {false, true}) {
        SCOPED_TRACE(counting ? "a procedure that counts" : "the shipped procedure");
        sql("DELETE FROM MMMedia");
        if (counting) db::registerProcedure("MMS2GetStdAlnBarCodeSP", countingBarcode);
        std::atomic<int> failures{0};
        auto adder = [&](int thread) {
            // Each thread gets its own logger and MMMediaDB, so error state is never shared
            // between adders.
            MMDebug log;
            MMMediaDB writer(log);
            // Every other adder holds an outer transaction open across its adds.
            const bool outer = thread % 2 == 0;
            DBtran tran(false);
            if (outer && tran.startTran() != 0) ++failures;
            for (int i = 0; i < kEach; ++i) {
                MMMedia_t dummy = record("StdAln");
                int id = 0;
                if (writer.addDummyMedia(dummy, 1, nullptr, id, outer ? &tran : nullptr) != 0) ++failures;
                // The pause lets the threads' adds interleave instead of one thread finishing all
                // four at once.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (outer && tran.commitTran() != 0) ++failures;
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(adder, t);
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(failures, 0);
        std::set<std::string> distinct;
        for (const db::ResultRow& row : queryRows("SELECT BarCode FROM MMMedia")) {
            const std::string barcode = db::asText(row[0]);
            EXPECT_TRUE(barcode.starts_with("StdAln_")) << barcode;
            EXPECT_TRUE(distinct.insert(barcode).second) << barcode << " given twice";
        }
        // 4 threads times 4 adds gives 16 rows, each with its own barcode.
        EXPECT_EQ(distinct.size(), std::size_t{kThreads * kEach});
    }
}

TEST_F(MediaAddRemove, DeleteMediaRemovesEverythingThatHangsOnItOrNothing) {
    const int id = add("DEL1");
    // The slot and drive 4 point at the media, while drive 5 belongs to media 999 and must survive
    // the delete.
    sql("INSERT INTO MMSlot (SlotId, MediaId, IsOccupied) VALUES (3, " + std::to_string(id) + ", 1)");
    sql("INSERT INTO MMDrive (DriveId, MediaId) VALUES (4, " + std::to_string(id) + "), (5, 999)");
    // Id 0 is accepted as success without touching anything. An unknown id fails with
    // MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(media.deleteMedia(0, nullptr), 0);
    EXPECT_EQ(media.deleteMedia(id + 100, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Each step failing rolls back everything before it; a failing side, slot or drive step hands
    // its status on to the media object.
    struct Step {
        const char* object;
        db::Op operation;
        int status;  // 0: not checked
    };
    // The steps are listed in the order deleteMedia performs them. Only the slot and drive
    // failures have a status worth checking.
    const Step steps[] = {{"MMMediaSide", db::Op::Delete, 0},
                          {"MMVolume", db::Op::Delete, 0},
                          {"MMMedia", db::Op::Delete, 0},
                          {"MMSlot", db::Op::Update, MM_STATUS_UPDATE_FAILED},
                          {"MMDrive", db::Op::Update, MM_STATUS_UPDATE_FAILED}};
    for (const auto& [object, operation, status] : steps) {
        // A fresh object per step keeps one step's error code from being read as the next one's.
        MMMediaDB fresh(logger);
        db::injectFailure(object, 1105, {.operations = operation});
        EXPECT_EQ(fresh.deleteMedia(id, nullptr), -1) << object;
        db::clearInjectedFailures();
        if (status != 0) {
            EXPECT_EQ(fresh.getErrorCode(), status) << object;
        }
        // After each failure the media and its volume are both still there, so the earlier deletes
        // were rolled back.
        EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(id)), 1) << object;
        EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(id)), 1) << object;
    }
    // A pending off-site action needs the task engine, which this library does not carry.
    sql("INSERT INTO KQActionMedia (ActionId, MediaId) VALUES (1, " + std::to_string(id) + ")");
    EXPECT_EQ(media.deleteMedia(id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), CTMEngine::kTaskEngineUnavailable);
    int engineCalls = 0;
    // The handler counts only commands whose action is 2 and accepts them all by returning 0.
    CTMEngine::installHandler([&engineCalls](const CTMEngine::Command& command, CTMEngine&) {
        engineCalls += command.action == 2 ? 1 : 0;
        return 0;
    });
    ASSERT_EQ(media.deleteMedia(id, nullptr), 0);
    EXPECT_EQ(engineCalls, 1);
    EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(id)), 0);
    EXPECT_EQ(rows<MMMediaSide>("MediaId = " + std::to_string(id)), 0);
    EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(id)), 0);
    EXPECT_EQ(rows<MMDrive>("MediaId = " + std::to_string(id)), 0);
    EXPECT_EQ(rows<MMDrive>("MediaId = 999"), 1);  // another media's drive keeps it
}

// Disk type 10001 accepts pool 0 and gets one side but no volume. Deleting it must not fail on the
// absent volume rows.
TEST_F(MediaAddRemove, DeleteMediaOfADiskMediaWithoutVolumesWorks) {
    MMMedia_t disk = record("DISK", 3);
    disk.MediaTypeId = 10001;
    disk.SpareGroupId = 0;
    addType(10001, "Disk");
    int id = 0;
    ASSERT_EQ(media.addMedia(disk, 10001, nullptr, id, nullptr), 0);
    EXPECT_EQ(rows<MMMediaSide>("MediaId = " + std::to_string(id)), 1);
    EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(id)), 0);
    ASSERT_EQ(media.deleteMedia(id, nullptr), 0);
    EXPECT_EQ(rows<MMMediaSide>("MediaId = " + std::to_string(id)), 0);
}

TEST_F(MediaAddRemove, RemovingALibrarysMediaFollowsTheSetting) {
    // Each case gives the setting, whether removeAllMedia deletes a spare media,
    // removeSpareAndExportMedia's return value, and whether it deletes a spare media.
    struct Case {
        int setting;  // -1: no entry
        bool removeAllDeletes;
        int uninstallAnswer;
        bool uninstallDeletes;
    };
    // No entry: removeAllMedia deletes while the uninstall returns -1 and keeps. 0: both delete.
    // 1: neither deletes. 2: only the uninstall deletes.
    for (const Case& c : {Case{-1, true, -1, false}, Case{0, true, 0, true}, Case{1, false, 0, false},
                          Case{2, false, 0, true}}) {
        sql("DELETE FROM MMConfigs");
        sql("DELETE FROM MMMedia");
        if (c.setting >= 0) setting(c.setting);
        // A media in a media group is never deleted. It is detached instead, with library 0, pool
        // 0 and location 3.
        const int spare = add("SPARE");
        const int grouped = add("GROUP");
        sql("UPDATE MMMedia SET IsInMediaGroup = 1 WHERE MediaId = " + std::to_string(grouped));
        // A new remover per case keeps the setting from being read from an earlier case.
        MMMediaDB remover(logger);
        ASSERT_EQ(remover.removeAllMedia(1, nullptr), 0) << c.setting;
        EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(spare)), c.removeAllDeletes ? 0 : 1) << c.setting;
        MMMedia_t kept = read(grouped);
        EXPECT_EQ(kept.LibraryId, 0);
        EXPECT_EQ(kept.SpareGroupId, 0);
        EXPECT_EQ(kept.MediaLocation, 3);

        sql("DELETE FROM MMMedia");
        const int spare2 = add("SPARE2");
        EXPECT_EQ(remover.removeSpareAndExportMedia(1, nullptr), c.uninstallAnswer) << c.setting;
        EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(spare2)), c.uninstallDeletes ? 0 : 1) << c.setting;
    }
}

TEST_F(MediaAddRemove, UninstallKeepsAgedPoolMediaAndRehomingPicksOnePoolPerSourcePool) {
    // With setting 0 the uninstall deletes spares, yet media in pool 64 are kept, detached from
    // their pool and set to location 3.
    setting(0);
    addPool(64, 1, 64, 3);
    const int aged = add("AGED");
    sql("UPDATE MMMedia SET SpareGroupId = 64 WHERE MediaId = " + std::to_string(aged));
    ASSERT_EQ(media.removeSpareAndExportMedia(1, nullptr), 0);
    EXPECT_EQ(read(aged).SpareGroupId, 0);
    EXPECT_EQ(read(aged).MediaLocation, 3);

    // Media of library 1's pools that live in library 2 move to library 2's Default pool.
    const int a = addMedia({.barCode = "A", .library = 2, .pool = 1});
    const int b = addMedia({.barCode = "B", .library = 2, .pool = 1});
    const int lost = addMedia({.barCode = "LOST", .library = 0, .pool = 64});
    ASSERT_EQ(media.removeAllMedia(1, nullptr), 0);
    EXPECT_EQ(read(a).SpareGroupId, 2);
    EXPECT_EQ(read(b).SpareGroupId, 2);
    EXPECT_EQ(read(lost).SpareGroupId, 64);  // no library at all: skipped
}

// A media with IsOMLWritten 1 goes only when none of its sides is written. The LABEL media's side
// has IsOMLWritten 2, so it stays, and removed lists just the media that went.
TEST_F(MediaAddRemove, BlindAndDummyMediaClearUps) {
    const int blind = add("BLIND");
    sql("UPDATE MMMedia SET IsOMLWritten = 1 WHERE MediaId = " + std::to_string(blind));
    const int labelled = add("LABEL");
    sql("UPDATE MMMedia SET IsOMLWritten = 1 WHERE MediaId = " + std::to_string(labelled));
    sql("UPDATE MMMediaSide SET IsOMLWritten = 2 WHERE MediaId = " + std::to_string(labelled));
    std::list<MMMedia_t> removed;
    ASSERT_EQ(media.removeAllBlindMediaWithNoOML(removed, nullptr), 0);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().MediaId, blind);
    EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(labelled)), 1);

    // Of the four dummies only the unused one goes. A resource row, a valid side or volume flags
    // keep the other three.
    const int unused = add("StdAln1");
    const int reserved = add("StdAln2");
    sql("INSERT INTO MMResource (MediaId) VALUES (" + std::to_string(reserved) + ")");
    const int valid = add("StdAln3");
    sql("UPDATE MMMediaSide SET IsOMLValid = 1 WHERE MediaId = " + std::to_string(valid));
    const int active = add("StdAln4");
    sql("UPDATE MMVolume SET VolumeFlags = 7 WHERE MediaId = " + std::to_string(active));
    ASSERT_EQ(media.removeAllDummyMedia(nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(unused)), 0);
    EXPECT_EQ(rows<MMMedia>("BarCode LIKE 'StdAln%'"), 3);
}

TEST_F(MediaAddRemove, DeclarationsTreatBarcodesAsData) {
    // Attributes 0x1000001 let the integer overload of declareMediaUnknown be seen clearing A's
    // attributes to 0.
    const int a = addMedia({.barCode = "A", .attributes = 0x1000001});
    const int hostile = addMedia({.barCode = "x' OR '1'='1"});
    // The quote is matched as part of the barcode, so only the media carrying it becomes location
    // 3 and A stays at 1.
    ASSERT_EQ(media.declareMediaUnknown("x' OR '1'='1", nullptr), 0);
    EXPECT_EQ(read(hostile).MediaLocation, 3);
    EXPECT_EQ(read(a).MediaLocation, 1);
    // An unknown barcode is no error.
    ASSERT_EQ(media.declareMediaUnknown("nobody", nullptr), 0);
    ASSERT_EQ(media.declareMediaUnknown(1, nullptr), 0);
    EXPECT_EQ(read(a).Attributes, 0);

    ASSERT_EQ(media.declareMediaInDrivesKnown(1, nullptr), 0);  // no occupied drive
    // A null new barcode fails with MM_STATUS_NULL_ARGUMENT.
    EXPECT_EQ(media.changeDummyBarcode(a, nullptr, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    ASSERT_EQ(media.changeDummyUniqueId(a, "U-1", nullptr), 0);
    EXPECT_STREQ(read(a).UniqueId, "U-1");
}

}  // namespace
}  // namespace mmdb::test
