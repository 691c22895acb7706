// The media record and the frame of MMMediaDB: ownership of the description, the check of a new
// record, the insert, the generic update and read, and the state texts.
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <utility>

#include "Platform/DB/FailureSeam.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

class MediaRecord : public MediaFixture {};

// Copies made by construction or assignment get their own Descript buffer holding the same text.
// Self-assignment keeps the text, and copying a record whose Descript is null gives null.
TEST(MediaRecordCopy, CopiesOwnTheirDescriptionAndSelfAssignmentKeepsIt) {
    MMMedia_t source;
    source.MediaId = 7;
    std::strcpy(source.BarCode, "A1");
    source.Descript = rowmodel::duplicateText("first");

    MMMedia_t copy(source);
    ASSERT_NE(copy.Descript, nullptr);
    EXPECT_NE(copy.Descript, source.Descript);
    EXPECT_STREQ(copy.Descript, "first");
    EXPECT_STREQ(copy.BarCode, "A1");

    MMMedia_t assigned;
    assigned.Descript = rowmodel::duplicateText("old");
    assigned = source;
    EXPECT_STREQ(assigned.Descript, "first");
    // Self-assignment must not release the text before copying it, which the STREQ that follows
    // would show.
    assigned = assigned;
    EXPECT_STREQ(assigned.Descript, "first");

    MMMedia_t empty;
    assigned = empty;  // the old text is freed, the target becomes null
    EXPECT_EQ(assigned.Descript, nullptr);
    MMMedia_t fromEmpty(empty);
    EXPECT_EQ(fromEmpty.Descript, nullptr);
}

// Every case starts from a record that passes (barcode B, library 1, type 3, pool 2) and changes
// one thing, and every refusal uses code 103. The case names call type 10001 disk: there pool 0
// passes and pool -1 is refused, while with type 3 pool 0 is refused.
TEST_F(MediaRecord, CheckValuesRunsItsTestsInOrder) {
    struct Case {
        const char* what;
        void (*change)(MMMedia_t&);
        int status;  // 0: passes
    };
    const Case cases[] = {
        {"valid", [](MMMedia_t&) {}, 0},
        {"unique id set, all else valid", [](MMMedia_t& m) { std::strcpy(m.UniqueId, "U"); }, 103},
        {"export location before barcode",
         [](MMMedia_t& m) {
             m.ExportLocationId = -1;
             std::memset(m.BarCode, 'x', 256);
         },
         103},
        {"barcode of 256 passes",
         [](MMMedia_t& m) {
             std::memset(m.BarCode, 'x', 256);
             m.BarCode[256] = '\0';
         },
         0},
        {"media id set", [](MMMedia_t& m) { m.MediaId = 4; }, 103},
        {"library 0", [](MMMedia_t& m) { m.LibraryId = 0; }, 103},
        {"type 0", [](MMMedia_t& m) { m.MediaTypeId = 0; }, 103},
        {"pool -1 on disk", [](MMMedia_t& m) {
             m.MediaTypeId = 10001;
             m.SpareGroupId = -1;
         }, 103},
        {"no pool on tape", [](MMMedia_t& m) { m.SpareGroupId = 0; }, 103},
        {"no pool on disk", [](MMMedia_t& m) {
             m.MediaTypeId = 10001;
             m.SpareGroupId = 0;
         }, 0},
    };
    for (const Case& c : cases) {
        MMMedia_t m;
        std::strcpy(m.BarCode, "B");
        m.LibraryId = 1;
        m.MediaTypeId = 3;
        m.SpareGroupId = 2;
        c.change(m);
        MMMediaDB checker(logger);
        // checkValues answers 0 or -1, and the error code tells which test refused it, with 0
        // after a pass.
        EXPECT_EQ(checker.checkValues(m), c.status == 0 ? 0 : -1) << c.what;
        EXPECT_EQ(checker.getErrorCode(), c.status) << c.what;
    }
}

// createMedia writes the new id both into the record and into the out parameter, each call one
// above the last. It leaves the record's Descript null, and the stored row has a null or empty
// description.
TEST_F(MediaRecord, CreateMediaGivesTheSerialIdAndLeavesNoDescription) {
    MMMedia_t m;
    std::strcpy(m.BarCode, "A1");
    m.LibraryId = 1;
    m.Descript = rowmodel::duplicateText("ignored");
    int first = 0;
    ASSERT_EQ(media.createMedia(m, first, nullptr), 0);
    EXPECT_EQ(m.MediaId, first);
    EXPECT_EQ(m.Descript, nullptr);
    MMMedia_t again;
    int second = 0;
    ASSERT_EQ(media.createMedia(again, second, nullptr), 0);
    EXPECT_EQ(second, first + 1);

    const MMMedia_t stored = read(first);
    EXPECT_STREQ(stored.BarCode, "A1");
    EXPECT_TRUE(stored.Descript == nullptr || stored.Descript[0] == '\0');
}

// An update matching no row still answers 0 and reports rc 100. A read matching none answers -1
// with MM_STATUS_ROW_NOT_FOUND and leaves the caller's record as it was.
TEST_F(MediaRecord, UpdateOfNoRowSucceedsWithCode100AndReadOfNoneFailsWith261) {
    char where[] = "MediaId = 99";
    char set[] = "MediaFlags = 2";
    int rc = 0;
    EXPECT_EQ(media.executeUpdateQuery(where, set, rc, nullptr), 0);
    EXPECT_EQ(rc, 100);

    MMMedia_t row;
    row.MediaId = -5;
    EXPECT_EQ(media.getRowForQuery(where, row, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.MediaId, -5);
}

// getList of library 1 returns both media. DeleteList releases each record's description and nulls
// the caller's pointer, so a second call on it is accepted. A library without media gives null and
// count 0.
TEST_F(MediaRecord, ListsOfRecordsAreFreedAndNulled) {
    addMedia({.barCode = "A"});
    addMedia({.barCode = "B"});
    MMMedia_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(media.getList(1, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    // The list owns each Descript, so the old text is released with delete[] before a new one
    // takes its place.
    delete[] list[0].Descript;
    list[0].Descript = rowmodel::duplicateText("owned");  // freed by DeleteList (ASan)
    media.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
    media.DeleteList(list, __FILE__, __LINE__);

    ASSERT_EQ(media.getList(7, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

// Flag values without a text, 0 and MEDIA_FLAG_OFFLINE_MOUNT_PATH, give "Invalid Media Flag" and
// event code 0. isMediaInLib says true for locations 1, 2 and 4 in the media's own library 4, and
// false for location 3 or another library.
TEST(MediaStates, TextsAndEventsOfTheFlags) {
    EXPECT_STREQ(MMMediaDB::getStatusString(MEDIA_FLAG_GOOD), "Good");
    EXPECT_STREQ(MMMediaDB::getStatusString(MEDIA_FLAG_BAD), "Bad");
    EXPECT_STREQ(MMMediaDB::getStatusString(MEDIA_FLAG_DEPRECATED), "Deprecated");
    EXPECT_STREQ(MMMediaDB::getStatusString(static_cast<MediaFlags>(0)), "Invalid Media Flag");
    EXPECT_STREQ(MMMediaDB::getStatusString(MEDIA_FLAG_OFFLINE_MOUNT_PATH), "Invalid Media Flag");
    EXPECT_EQ(MMMediaDB::getStatusEvEventCode(MEDIA_FLAG_BAD), 0x230003A3);
    EXPECT_EQ(MMMediaDB::getStatusEvEventCode(MEDIA_FLAG_OFFLINE_MOUNT_PATH), 0);

    MMMedia_t m;
    m.LibraryId = 4;
    // in starts true so that the false results later are shown to be written.
    bool in = true;
    for (int location : {1, 2, 4}) {
        m.MediaLocation = location;
        MMMediaDB::isMediaInLib(m, 4, in);
        EXPECT_TRUE(in) << location;
    }
    m.MediaLocation = 3;
    MMMediaDB::isMediaInLib(m, 4, in);
    EXPECT_FALSE(in);
    m.MediaLocation = 1;
    MMMediaDB::isMediaInLib(m, 5, in);
    EXPECT_FALSE(in);
}

// Both operations open their own transaction. When its begin fails they answer -1 with
// MM_STATUS_START_TRAN_FAILED and change nothing: no media is listed as removed, the media row
// remains, and its volume keeps flags 1.
TEST_F(MediaRecord, OperationsOfTheirOwnTransactionFailWhenItCannotStart) {
    addType(3, "LTO3");
    const int id = addMedia({});
    const int volume = addVolume(id, addSide(id), 1);
    sql("UPDATE MMMedia SET IsOMLWritten = 1 WHERE MediaId = " + std::to_string(id));  // blind
    std::list<MMMedia_t> removed;
    const std::pair<const char*, std::function<MmStatus(MMMediaDB&)>> operations[] = {
        {"remove blind media", [&](MMMediaDB& m) { return m.removeAllBlindMediaWithNoOML(removed, nullptr); }},
        {"mark full", [&](MMMediaDB& m) { return m.markMediaFull(id, true, 42000, 0, false, nullptr); }},
    };
    for (const auto& [what, operation] : operations) {
        // A new MMMediaDB per operation, so each error code belongs to that operation.
        MMMediaDB fresh(logger);
        db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
        EXPECT_EQ(operation(fresh), -1) << what;
        db::clearInjectedFailures();
        EXPECT_EQ(fresh.getErrorCode(), MM_STATUS_START_TRAN_FAILED) << what;
    }
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(rows<MMMedia>("MediaId = " + std::to_string(id)), 1);
    EXPECT_EQ(rows<MMVolume>("VolumeId = " + std::to_string(volume) + " AND VolumeFlags = 1"), 1);
}

}  // namespace
}  // namespace mmdb::test
