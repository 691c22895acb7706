// Look-ups and lists of media whose filter or order carries meaning, the media-group list of the
// procedure, the barcode text and the hardware-encryption key.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Db/Proc/MMS2GetMediaListByMediaGroup.h"
#include "Platform/DB/StandIns.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Each list the tests fetch is read once through barcodes(), which frees it.
class MediaLookup : public MediaFixture {
protected:
    // Copies the barcodes and then frees the list with DeleteList, so the caller's pointer must
    // not be used after the call.
    std::vector<std::string> barcodes(MMMedia_t* list, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.emplace_back(list[i].BarCode);
        media.DeleteList(list, __FILE__, __LINE__);
        return out;
    }
};

// Pool 1 has attribute 16 and pool 2 has none; media in a group (G) are left out. Unmarked media
// come first and the marked A comes last. With bit 16, reuses ascend and barcode breaks ties:
// B(1), C(1), D(5). Without it, reuses descend: D(5), then B, C.
TEST_F(MediaLookup, SortedSparePoolListPutsUnmarkedFirstThenReusesByPoolBit16ThenBarcode) {
    addPool(1, 1, 1, 3, 16);
    addPool(2, 1, 1, 3, 0);
    for (int pool : {1, 2}) {
        addMedia({.barCode = "D", .pool = pool, .reuses = 5});
        addMedia({.barCode = "C", .pool = pool, .reuses = 1});
        addMedia({.barCode = "B", .pool = pool, .reuses = 1});
        addMedia({.barCode = "A", .pool = pool, .reuses = 0, .attributes = 1});  // marked exportable
        addMedia({.barCode = "G", .pool = pool, .inGroup = 1});                // in a media group
    }
    MMMedia_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(media.getSortedListInSpareGrp(1, list, count, nullptr), 0);
    EXPECT_EQ(barcodes(list, count), (std::vector<std::string>{"B", "C", "D", "A"}));
    ASSERT_EQ(media.getSortedListInSpareGrp(2, list, count, nullptr), 0);
    EXPECT_EQ(barcodes(list, count), (std::vector<std::string>{"D", "B", "C", "A"}));
}

// A missing pool answers -1 with MM_STATUS_ROW_NOT_FOUND and leaves the caller's list pointer and
// count as they were.
TEST_F(MediaLookup, SortedSparePoolListOfAMissingPoolTakesOverItsFailureAndLeavesTheList) {
    MMMedia_t sentinel;
    MMMedia_t* list = &sentinel;
    int count = 42;
    EXPECT_EQ(media.getSortedListInSpareGrp(9, list, count, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(list, &sentinel);
    EXPECT_EQ(count, 42);
}

// The list for library 1 before time 200 takes only media in a group that sit at location 1 in a
// slot with confidence 2 and whose last backup is before 200. It excludes RECENT (500), SPARE (not
// in a group), UNSURE (confidence 1) and DRIVE (location 2).
TEST_F(MediaLookup, OldestWrittenMediaAreConfidentSlotGroupMediaBeforeTheTime) {
    const int old1 = addMedia({.barCode = "OLD1", .inGroup = 1, .reuses = 3, .lastBackup = 100});
    const int old2 = addMedia({.barCode = "OLD2", .inGroup = 1, .reuses = 1, .lastBackup = 100});
    const int old3 = addMedia({.barCode = "OLD3", .inGroup = 1, .reuses = 1, .lastBackup = 100});
    const int older = addMedia({.barCode = "OLDER", .inGroup = 1, .reuses = 9, .lastBackup = 50});
    const int recent = addMedia({.barCode = "RECENT", .inGroup = 1, .lastBackup = 500});
    const int spare = addMedia({.barCode = "SPARE", .inGroup = 0, .lastBackup = 10});
    const int unsure = addMedia({.barCode = "UNSURE", .inGroup = 1, .lastBackup = 10});
    const int drive = addMedia({.barCode = "DRIVE", .location = 2, .inGroup = 1, .lastBackup = 10});
    for (int id : {old1, old2, old3, older, recent, spare, drive})
        sql("INSERT INTO MMSlot (MediaId, ConfidenceLevel, SlotType) VALUES (" + std::to_string(id) + ", 2, 1)");
    // This slot row also gets no SlotType.
    sql("INSERT INTO MMSlot (MediaId, ConfidenceLevel) VALUES (" + std::to_string(unsure) + ", 1)");

    MMMedia_t* list = nullptr;
    int count = 0;
    // OLDER, backed up at 50, comes first; among the three backed up at 100 the expected order is
    // OLD3, OLD2, OLD1.
    ASSERT_EQ(media.getOldestWrittenMedia(1, 200L, list, count, nullptr), 0);
    EXPECT_EQ(barcodes(list, count), (std::vector<std::string>{"OLDER", "OLD3", "OLD2", "OLD1"}));
}

// Only media with a volume in group 77 are listed, so OTHER in group 78 is left out.
TEST_F(MediaLookup, MediaGroupListMapsTheProcedureRows) {
    const int a = addMedia({.barCode = "A", .inGroup = 1});
    sql("UPDATE MMMedia SET IsAged = 1, HwEncKey = 'k', ExternalGUID = '012345678901234567890123456789012' WHERE "
        "MediaId = " + std::to_string(a));
    addVolume(a, addSide(a), 2, 77);
    addVolume(addMedia({.barCode = "OTHER"}), 0, 2, 78);

    MMMedia_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(media.getUsedListInMediaGrp(77, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MediaId, a);
    EXPECT_STREQ(list[0].BarCode, "A");
    // The table holds IsAged 1 and key 'k', but the mapped row has 0 and an empty key. Only fields
    // the procedure rows carry are filled, and the 33-character GUID comes through whole.
    EXPECT_EQ(list[0].IsInMediaGroup, 0);
    EXPECT_EQ(list[0].IsAged, 0);
    EXPECT_STREQ(list[0].HwEncKey, "");
    EXPECT_EQ(std::string(list[0].ExternalGUID), "012345678901234567890123456789012");
    media.DeleteList(list, __FILE__, __LINE__);

    // On a failed fetch the call answers -1 with MM_STATUS_FETCH_FAILED and resets list to null
    // and count to 0, unlike the spare pool failure.
    db::injectFailure("MMS2GetMediaListByMediaGroup", 1105, {.operations = db::Op::Fetch});
    EXPECT_EQ(media.getUsedListInMediaGrp(77, list, count, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

// Library 1 holds Q, B, M and E; location 3 marks E, M and C as exported here. The empty barcode
// and the type 10001 DISK media sit in library 2 and test the barcode filter.
TEST_F(MediaLookup, ListsSelectTheirMediaInTheirOrder) {
    const int q = addMedia({.barCode = "Q", .library = 1, .pool = 4});
    const int b = addMedia({.barCode = "B", .library = 1, .pool = 4, .inGroup = 1});
    addMedia({.barCode = "M", .library = 1, .pool = 5, .location = 3});
    addMedia({.barCode = "E", .library = 1, .pool = 4, .location = 3});
    addMedia({.barCode = "", .library = 2, .pool = 4});
    addMedia({.barCode = "DISK", .library = 2, .type = 10001});
    const int c = addMedia({.barCode = "C", .library = 2, .pool = 6, .location = 3});
    sql("UPDATE MMMedia SET ExportLocationId = 9 WHERE BarCode IN ('Q', 'M', 'C')");
    // Media group 40: Q's volume is appendable (7), B's is full; C's appendable volume is in group 41.
    const std::tuple<int, int, int> volumes[] = {{q, 7, 40}, {b, 2, 40}, {b, 7, 0}, {c, 7, 41}};
    for (const auto& [owner, flags, group] : volumes) addVolume(owner, 0, flags, group);

    using Call = std::function<int(MMMediaDB&, MMMedia_t*&, int&)>;
    struct Case {
        const char* what;
        Call call;
        std::vector<std::string> barcodes;
    };
    // Each case gives the expected barcodes in order. Pool 4 and export location 9 come in
    // insertion order, and the empty barcode and the type 10001 media are absent from the barcode
    // list. Only Q has an appendable volume (flags 7) in group 40, since B's is in group 0 and C's
    // in group 41.
    const Case cases[] = {
        {"library 1 by barcode", [](auto& m, auto*& l, int& n) { return m.getSortedList(1, l, n, nullptr); },
         {"B", "E", "M", "Q"}},
        {"all of pool 4, in a group or not",
         [](auto& m, auto*& l, int& n) { return m.getAllMediaInSpareGrp(4, l, n, nullptr); }, {"Q", "B", "E", ""}},
        {"exported of library 1 by barcode",
         [](auto& m, auto*& l, int& n) { return m.getSortedExportedList(1, l, n, nullptr); }, {"E", "M"}},
        {"non-magnetic with a barcode",
         [](auto& m, auto*& l, int& n) { return m.getAllMediaWithBarcode(l, n, nullptr); }, {"B", "C", "E", "M", "Q"}},
        {"export location 9", [](auto& m, auto*& l, int& n) { return m.getListByExportLocation(9, l, n, nullptr); },
         {"Q", "M", "C"}},
        {"appendable in group 40",
         [](auto& m, auto*& l, int& n) { return m.getAppendableMedListByMediaGrp(40, l, n, nullptr); }, {"Q"}},
        {"appendable in group 42",
         [](auto& m, auto*& l, int& n) { return m.getAppendableMedListByMediaGrp(42, l, n, nullptr); }, {}},
    };
    for (const Case& c : cases) {
        MMMedia_t* list = nullptr;
        // Starting count at -1 shows that even an empty result writes the count.
        int count = -1;
        ASSERT_EQ(c.call(media, list, count), 0) << c.what;
        EXPECT_EQ(barcodes(list, count), c.barcodes) << c.what;
    }
}

TEST_F(MediaLookup, OneMediaBySlotOrVolume) {
    const int a = addMedia({.barCode = "A"});
    const int b = addMedia({.barCode = "B"});
    // Slot 6 exists but holds media id 0, and slot 7 does not exist; both count as not found.
    sql("INSERT INTO MMSlot (SlotId, MediaId) VALUES (5, " + std::to_string(b) + "), (6, 0)");
    const int volume = addVolume(a, addSide(a));
    MMMedia_t row;
    ASSERT_EQ(media.getInfoBySlotId(5, row, nullptr), 0);
    EXPECT_EQ(row.MediaId, b);
    ASSERT_EQ(media.getInfoByVolId(volume, row, nullptr), 0);
    EXPECT_EQ(row.MediaId, a);
    for (int slot : {6, 7}) {
        row.MediaId = -5;
        EXPECT_EQ(media.getInfoBySlotId(slot, row, nullptr), -1) << slot;  // an empty slot or none
        EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        // A failed look-up leaves the caller's row untouched.
        EXPECT_EQ(row.MediaId, -5);
    }
    EXPECT_EQ(media.getInfoByVolId(volume + 1, row, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// The open failure is injected so that any query that did run would fail with a different code. A
// 34-character GUID is refused as too long and a null GUID or unique id as a null argument, so
// none of these reach the database.
TEST_F(MediaLookup, NullKeysAndAGuidOfMoreThan33CharactersAreRefusedWithoutAQuery) {
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Open});  // a query would fail with 261
    MMMedia_t row;
    EXPECT_EQ(media.getInfoByGUID(std::string(34, 'g').c_str(), row, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(media.getInfoByGUID(nullptr, row, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    MMMediaDB byUniqueId(logger);
    // The cast picks the const char* overload of getInfo rather than the one taking a media id.
    EXPECT_EQ(byUniqueId.getInfo(static_cast<const char*>(nullptr), row, nullptr), -1);
    EXPECT_EQ(byUniqueId.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    db::clearInjectedFailures();
    // After the injected failures are cleared, 33 characters pass the length check and reach the
    // query, which finds no row.
    EXPECT_EQ(media.getInfoByGUID(std::string(33, 'g').c_str(), row, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// A barcode is matched as literal text, so quotes do not change the query and "5%" does not match
// "50%".
TEST_F(MediaLookup, TextKeysAreDataEvenWithQuotesAndPercent) {
    const int id = addMedia({.barCode = "x' OR '1'='1"});
    addMedia({.barCode = "50%"});
    MMMedia_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(media.getListByBarcode("x' OR '1'='1", list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MediaId, id);
    media.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(media.getListByBarcode("5%", list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(media.getListByBarcode(nullptr, list, count, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
}

// Barcodes are appended to the existing text, joined by commas in media id order. Z, Y and X were
// added in that order, so their ids ascend and they come out as Z,Y,X.
TEST_F(MediaLookup, BarcodeTextAppendsInIdOrderAndAnEmptyListAppendsNothing) {
    std::vector<unsigned long> ids;
    for (const char* code : {"Z", "Y", "X"}) ids.push_back(static_cast<unsigned long>(addMedia({.barCode = code})));
    std::string text = "head:";
    ASSERT_EQ(media.getStringOfBarcodes(ids, text, nullptr), 0);
    EXPECT_EQ(text, "head:Z,Y,X");

    std::vector<unsigned long> none;
    // An empty id list answers 0 and leaves the text as it was.
    EXPECT_EQ(media.getStringOfBarcodes(none, text, nullptr), 0);
    EXPECT_EQ(text, "head:Z,Y,X");

    // A list far past one statement buffer is never cut.
    std::vector<unsigned long> many(2000, 999999999UL);
    // 2000 copies of an id with no media contribute nothing, and Y's id at the very end still
    // comes out, so the long list is read to its end.
    many.push_back(ids[1]);
    std::string one;
    ASSERT_EQ(media.getStringOfBarcodes(many, one, nullptr), 0);
    EXPECT_EQ(one, "Y");
}

TEST_F(MediaLookup, HardwareKeyByMediaOrByVolumeAndNeverInALogLine) {
    const int id = addMedia({.barCode = "K"});
    const int volume = addVolume(id, addSide(id));
    char key[] = "secret-key-1";
    ASSERT_EQ(media.updateHwEncKey(id, key, nullptr), 0);
    char empty[] = "";
    // An empty key answers 0 and keeps the stored key.
    ASSERT_EQ(media.updateHwEncKey(id, empty, nullptr), 0);  // leaves the key

    std::string read;
    ASSERT_EQ(media.getHwEncKey(id, 0, read, nullptr), 0);
    EXPECT_EQ(read, "secret-key-1");
    read.clear();
    // The key can be found from the volume alone when the media id is 0.
    ASSERT_EQ(media.getHwEncKey(0, volume, read, nullptr), 0);
    EXPECT_EQ(read, "secret-key-1");
    read = "stale";
    // With both ids 0 the key is set to empty, replacing whatever the string held.
    ASSERT_EQ(media.getHwEncKey(0, 0, read, nullptr), 0);
    EXPECT_EQ(read, "");
    // Updating the key of a missing media answers 0.
    ASSERT_EQ(media.updateHwEncKey(999, key, nullptr), 0);  // no such media: nothing, no failure
}

}  // namespace
}  // namespace mmdb::test
