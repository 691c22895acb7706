// Slots: the record checks, adding or rewriting by natural key, the media setters, the CAP
// selection and the lists that inventory and media selection read.
#include <functional>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMSlotDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Each test starts with library "L1" and one bay in it. list and count are the out-parameters that
// the list calls fill and that ids() consumes.
class Slots : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        lib = library("L1");
        bayId = bay(lib);
    }

    // Builds a record that passes the checks: a name, a barcode (empty by default), a bay, an
    // address and SlotType 1, with every other field left at its default. snprintf cuts each
    // string to its field size and always ends it with a terminator.
    static MMSlot_t record(int bayId, const char* name, int address, const char* barcode = "") {
        MMSlot_t s;
        std::snprintf(s.SlotName, sizeof s.SlotName, "%s", name);
        std::snprintf(s.BarCode, sizeof s.BarCode, "%s", barcode);
        s.BayId = bayId;
        s.ElementAddress = address;
        s.SlotType = 1;
        return s;
    }
    // A failed read is reported with the slot id and does not stop the test.
    MMSlot_t read(int slotId) {
        MMSlot_t s;
        EXPECT_EQ(slots.getInfo(slotId, s, nullptr), 0) << slotId;
        return s;
    }
    // Checks the status of the list call, printing the last error text on failure. It copies the
    // SlotIds in the order the query gave them and then frees the list with DeleteList, so each
    // list a test fetches must pass through here exactly once.
    std::vector<int> ids(int answer) {
        EXPECT_EQ(answer, 0) << slots.getLastErrorText();
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(list[i].SlotId);
        slots.DeleteList(list, __FILE__, __LINE__);
        return out;
    }

    // The object under test. Its error code and DB error tell the status of its latest call.
    MMSlotDB slots{logger};
    int lib = 0, bayId = 0;
    MMSlot_t* list = nullptr;
    int count = 0;
};

// Each case breaks a record that is otherwise valid, and updateSlot must return -1 with the
// expected status and write nothing. Cases that break two rules show the order of the checks. An
// overlong name together with SlotId 7 gives 112, not 103, and an empty name together with bay 0
// gives 111, not 103.
TEST_F(Slots, RecordChecksRunInOrder) {
    struct Case {
        const char* what;
        std::function<void(MMSlot_t&)> change;
        int status;
    };
    const Case cases[] = {
        {"40-character name and SlotId 7", [](MMSlot_t& s) { std::memset(s.SlotName, 'n', 33); s.IsZorvakMedia = 0; s.SlotId = 7; }, 112},
        {"empty name and bay 0", [](MMSlot_t& s) { s.SlotName[0] = 0; s.BayId = 0; }, 111},
        {"cartridge type of 17", [](MMSlot_t& s) { std::memset(s.CartridgeType, 'c', 17); s.MediaStatus = 0; }, 112},
        {"SlotId set", [](MMSlot_t& s) { s.SlotId = 7; }, 103},
        {"bay 0", [](MMSlot_t& s) { s.BayId = 0; }, 103},
        {"negative media", [](MMSlot_t& s) { s.MediaId = -1; }, 103},
        {"slot type 0", [](MMSlot_t& s) { s.SlotType = 0; }, 103},
    };
    for (const Case& c : cases) {
        // Each case starts from a new valid record, so only its own change is wrong.
        MMSlot_t s = record(bayId, "S", 0);
        c.change(s);
        EXPECT_EQ(slots.updateSlot(s, nullptr), -1) << c.what;
        EXPECT_EQ(slots.getErrorCode(), c.status) << c.what;
    }
    // None of the rejected records reached the table.
    EXPECT_EQ(countOf<MMSlot>(), 0);
}

// The natural key of a slot: its address when it has one, else its name within the bay.
TEST_F(Slots, UpdateSlotMatchesByAddressThenByNameOfAnAddresslessSlot) {
    // A second bay of the same library, used to show that the match is kept within one bay.
    const int otherBay = bay(lib, "B2");
    struct Case {
        const char* what;
        std::vector<Slot> stored;  // in bayId
        MMSlot_t record;
        // An index into stored names the row that must take the write, and -1 means a new row must
        // be inserted.
        int rewritten;  // index into stored, -1: inserted
    };
    // Take the third case. The stored slots are y at address 0 and z at address 17, and the record
    // is y at 17. Row 1 (z) is rewritten and takes the name y, because the address is matched
    // first. In the fourth case the name y does not match a slot that has address 17, so a new row
    // is inserted.
    const Case cases[] = {
        {"address matches", {{.name = "x", .address = 17}}, record(bayId, "y", 17), 0},
        {"address-less slot of the name takes the address", {{.name = "y", .address = 0}}, record(bayId, "y", 17), 0},
        {"address first, then name", {{.name = "y", .address = 0}, {.name = "z", .address = 17}}, record(bayId, "y", 17), 1},
        {"name of an addressed slot is no match", {{.name = "y", .address = 17}}, record(bayId, "y", 0), -1},
        {"no address, no name", {{.name = "q", .address = 0}}, record(bayId, "y", 0), -1},
        {"another bay's slot is no match", {}, record(otherBay, "y", 17), -1},
    };
    for (const Case& c : cases) {
        // Both bays are emptied, so each case sees only its own stored slots.
        ASSERT_EQ(slots.removeAllSlots(bayId, nullptr), 0);
        ASSERT_EQ(slots.removeAllSlots(otherBay, nullptr), 0);
        std::vector<int> stored;
        for (const Slot& s : c.stored) stored.push_back(slot(bayId, s));
        MMSlot_t rec = c.record;
        // The barcode BC1 marks the row that took the write, while all other rows keep an empty
        // barcode.
        rec.IsOccupied = 1;
        std::snprintf(rec.BarCode, sizeof rec.BarCode, "%s", "BC1");
        ASSERT_EQ(slots.updateSlot(rec, nullptr), 0) << c.what << ": " << slots.getLastErrorText();
        const int total = countOf<MMSlot>();
        if (c.rewritten < 0) {
            EXPECT_EQ(total, static_cast<int>(stored.size()) + 1) << c.what;
            // On insert, updateSlot writes the new SlotId back into the caller's record.
            EXPECT_GT(rec.SlotId, 0) << c.what << ": the new id comes back";
            EXPECT_STREQ(read(rec.SlotId).BarCode, "BC1") << c.what;
        } else {
            EXPECT_EQ(total, static_cast<int>(stored.size())) << c.what;
            const MMSlot_t after = read(stored[c.rewritten]);
            EXPECT_STREQ(after.BarCode, "BC1") << c.what;
            EXPECT_EQ(after.ElementAddress, rec.ElementAddress) << c.what;
            EXPECT_STREQ(after.SlotName, rec.SlotName) << c.what;
            // Every stored slot other than the rewritten one must still have an empty barcode.
            for (std::size_t i = 0; i < stored.size(); ++i)
                if (static_cast<int>(i) != c.rewritten) {
                    EXPECT_STREQ(read(stored[i]).BarCode, "") << c.what;
                }
        }
    }
}

// Both writes run in the same open transaction. The second one finds the first, uncommitted row
// and rewrites it, leaving SlotId 0 in its record. After the commit there is one row, with the
// barcode BC2.
TEST_F(Slots, ExistenceCheckSeesTheCallersOpenTransaction) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    MMSlot_t first = record(bayId, "S", 5);
    ASSERT_EQ(slots.updateSlot(first, &tran), 0);
    MMSlot_t again = record(bayId, "S", 5, "BC2");
    ASSERT_EQ(slots.updateSlot(again, &tran), 0);
    EXPECT_EQ(again.SlotId, 0) << "rewritten, not inserted";
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_EQ(countOf<MMSlot>(), 1);
    EXPECT_STREQ(read(first.SlotId).BarCode, "BC2");
}

// Quotes of a barcode become blanks in the caller's record before anything is written, on insert
// and rewrite alike, and even when the write fails; quotes of the slot name are data and stay.
TEST_F(Slots, UpdateSlotTurnsQuotesOfTheBarcodeIntoBlanks) {
    // The name "it's" has a quote that must be kept, and the barcode "AB'C" has one that must
    // become a blank.
    MMSlot_t rec = record(bayId, "it's", 3, "AB'C");
    rec.IsOccupied = 1;
    ASSERT_EQ(slots.updateSlot(rec, nullptr), 0) << slots.getLastErrorText();
    EXPECT_STREQ(rec.BarCode, "AB C");
    EXPECT_STREQ(read(rec.SlotId).BarCode, "AB C");
    // A lookup by the blanked barcode finds the slot, and one by the original barcode finds
    // nothing.
    EXPECT_EQ(ids(slots.getListByBarcode("AB C", list, count, nullptr)), std::vector<int>{rec.SlotId});
    EXPECT_EQ(ids(slots.getListByBarcode("AB'C", list, count, nullptr)), std::vector<int>{});
    MMSlot_t byName;
    // A lookup by name with its quote finds the slot, so the name was stored as given.
    ASSERT_EQ(slots.getInfo(bayId, "it's", byName, nullptr), 0);
    EXPECT_EQ(byName.SlotId, rec.SlotId);

    // Each quote becomes one blank, so "'X''Y" (five characters) turns into " X  Y", with a
    // leading blank and two blanks between X and Y.
    MMSlot_t rewrite = record(bayId, "it's", 3, "'X''Y");
    ASSERT_EQ(slots.updateSlot(rewrite, nullptr), 0) << slots.getLastErrorText();
    EXPECT_EQ(rewrite.SlotId, 0) << "rewritten, not inserted";
    EXPECT_STREQ(rewrite.BarCode, " X  Y");
    EXPECT_STREQ(read(rec.SlotId).BarCode, " X  Y");

    // The empty options inject a failure into every operation on MMSlot. The call returns -1, yet
    // the caller's barcode is already blanked, while the stored row and the row count stay as they
    // were.
    db::injectFailure("MMSlot", 1105, {});
    MMSlot_t failing = record(bayId, "it's", 3, "Q'R");
    EXPECT_EQ(slots.updateSlot(failing, true, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_STREQ(failing.BarCode, "Q R");
    EXPECT_STREQ(read(rec.SlotId).BarCode, " X  Y");
    EXPECT_EQ(countOf<MMSlot>(), 1);
}

// Only slot 1 and slot 2 are free storage slots of this library. Slot 3 is occupied, slot 4 has
// type 2, and slot 5 belongs to L2. Slot 2 stays hidden as long as this library's drive records
// address 101, and the L2 drive at 100 does not hide slot 1.
TEST_F(Slots, FreeSlotsLeaveOutAddressesThatADriveOfTheLibraryRecords) {
    const int free1 = slot(bayId, {.name = "1", .address = 100});
    const int free2 = slot(bayId, {.name = "2", .address = 101});
    slot(bayId, {.name = "3", .address = 102, .occupied = 1});
    slot(bayId, {.name = "4", .address = 103, .type = 2});
    const int otherLib = library("L2");
    slot(bay(otherLib), {.name = "5", .address = 104});
    const int pool = masterPool(lib);
    const int driveId = drive(pool, 101);
    drive(masterPool(otherLib), 100);  // another library's drive does not count

    EXPECT_EQ(ids(slots.getListOfFreeSlot(lib, list, count, nullptr)), std::vector<int>{free1});
    // The drive row is changed through the MMBaseDB interface with a raw where and set clause.
    MMBaseDB& base = rows;
    char where[64], set[64];
    std::snprintf(where, sizeof where, "DriveId = %d", driveId);
    std::snprintf(set, sizeof set, "SlotElementAddress = 999");
    ASSERT_EQ(base.updateForQuery<MMDrive>(where, set, nullptr), 0);
    // Once the drive's address moves to 999, slot 2 is free again.
    EXPECT_EQ(ids(slots.getListOfFreeSlot(lib, list, count, nullptr)), (std::vector<int>{free1, free2}));
}

// Only slot 1 is new media: occupied, marked zorvak, with no MediaId and no status, in a slot of
// type 1. Each other slot differs in one of these: it has media 4, status 8, type 2, no occupant,
// or no zorvak mark.
TEST_F(Slots, NewMediaSlotsAreOccupiedUnknownStorageSlotsWithoutStatus) {
    const int fresh = slot(bayId, {.name = "1", .occupied = 1, .zorvak = 1});
    slot(bayId, {.name = "2", .occupied = 1, .mediaId = 4, .zorvak = 1});
    slot(bayId, {.name = "3", .occupied = 1, .zorvak = 1, .status = 8});
    slot(bayId, {.name = "4", .type = 2, .occupied = 1, .zorvak = 1});
    slot(bayId, {.name = "5", .zorvak = 1});
    slot(bayId, {.name = "6", .occupied = 1});
    EXPECT_EQ(ids(slots.getNewMediaList(lib, list, count, nullptr)), std::vector<int>{fresh});
    int n = -1;
    bool present = false;
    ASSERT_EQ(slots.isNewMediaPresent(lib, n, present, nullptr), 0);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(present);

    // Binding media id 0 is refused with 266 and leaves the slot as it was. The overload that
    // takes a bay and a name binds 55, after which no new media is left.
    ASSERT_EQ(slots.declareMediaKnown(fresh, 0, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), 266);
    EXPECT_EQ(read(fresh).MediaId, 0);
    ASSERT_EQ(slots.declareMediaKnown(bayId, "1", 55, nullptr), 0);
    EXPECT_EQ(read(fresh).MediaId, 55);
    ASSERT_EQ(slots.isNewMediaPresent(lib, n, present, nullptr), 0);
    EXPECT_FALSE(present);
}

// CAP slots have type 3. The import list takes IsAccessible bit 2 and the export list takes bit 4,
// both across the whole library. The list keyed by bay takes either bit, but only from that bay.
// C4, with only bit 1, and the type-2 mail slot with 7 are in none of the lists.
TEST_F(Slots, CAPSelectionBitsAndTheBayKeyedList) {
    const int importCap = slot(bayId, {.name = "C1", .type = 3, .accessible = 1 | 2});
    const int exportCap = slot(bayId, {.name = "C2", .type = 3, .accessible = 1 | 4});
    const int bothCap = slot(bayId, {.name = "C3", .type = 3, .accessible = 2 | 4});
    slot(bayId, {.name = "C4", .type = 3, .accessible = 1});
    slot(bayId, {.name = "M1", .type = 2, .accessible = 7});
    const int otherBay = bay(lib, "B2");
    const int otherBayCap = slot(otherBay, {.name = "C5", .type = 3, .accessible = 4});

    EXPECT_EQ(ids(slots.getListOfSelectedImportCAPs(lib, list, count, nullptr)),
              (std::vector<int>{importCap, bothCap}));
    EXPECT_EQ(ids(slots.getListOfSelectedExportCAPs(lib, list, count, nullptr)),
              (std::vector<int>{exportCap, bothCap, otherBayCap}));
    EXPECT_EQ(ids(slots.getListOfSelectedExportImportCAPs(bayId, list, count, nullptr)),
              (std::vector<int>{importCap, exportCap, bothCap}));
    // The count comes back as 6, which here is every slot of the library, the type-2 mail slot
    // included.
    ASSERT_EQ(slots.doesLibraryHaveIEPorts(lib, nullptr, count), 0);
    EXPECT_EQ(count, 6);
}

// setCAPForAction replaces the whole IsAccessible value of a type-3 slot that has that name in
// that library. A storage slot's name or another library's CAP changes nothing and still returns
// 0. Without a caller's transaction, an injected update failure returns -1 with
// MM_STATUS_UPDATE_FAILED and keeps the old value.
TEST_F(Slots, SetCAPForActionReplacesTheValueInItsOwnTransaction) {
    const int cap = slot(bayId, {.name = "C1", .type = 3, .accessible = 1 | 2});
    const int storage = slot(bayId, {.name = "S1", .accessible = 1});
    ASSERT_EQ(slots.setCAPForAction(lib, "C1", 4, nullptr), 0);
    EXPECT_EQ(read(cap).IsAccessible, 4) << "the whole value, no bit kept";
    ASSERT_EQ(slots.setCAPForAction(lib, "S1", 4, nullptr), 0);
    EXPECT_EQ(read(storage).IsAccessible, 1) << "a storage slot's name changes nothing";
    ASSERT_EQ(slots.setCAPForAction(library("L2"), "C1", 2, nullptr), 0);
    EXPECT_EQ(read(cap).IsAccessible, 4) << "another library's CAP";

    db::injectFailure("MMSlot", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(slots.setCAPForAction(lib, "C1", 2, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    db::clearInjectedFailures();
    EXPECT_EQ(read(cap).IsAccessible, 4);

    // A caller's transaction is left to the caller.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(slots.setCAPForAction(lib, "C1", 2, &tran), 0);
    // The rollback undoes the write, so with a caller's transaction the method does not commit.
    tran.rollbackTran();
    EXPECT_EQ(read(cap).IsAccessible, 4);
}

// The setters by barcode and by name add bits: 2|8 gives 10, and 10|16 gives 26. The setter by
// slot id replaces the value, giving 8. The cleaning-media list then returns the slot.
TEST_F(Slots, StatusBitsAreAddedByBarcodeAndNameAndReplacedBySlot) {
    const int s = slot(bayId, {.name = "1", .status = 2, .barcode = "B1"});
    ASSERT_EQ(slots.setMediaStatusByBarcode("B1", 8, nullptr), 0);
    EXPECT_EQ(read(s).MediaStatus, 10);
    ASSERT_EQ(slots.setMediaStatusBySlotName("1", bayId, 16, nullptr), 0);
    EXPECT_EQ(read(s).MediaStatus, 26);
    ASSERT_EQ(slots.setMediaStatus(s, 8, nullptr), 0);
    EXPECT_EQ(read(s).MediaStatus, 8);
    EXPECT_EQ(ids(slots.getListOfCleaningMediaInSlots(lib, list, count, nullptr)), std::vector<int>{s});
}

TEST_F(Slots, MediaBindingAndLibraryWideResets) {
    const int s1 = slot(bayId, {.name = "1", .address = 1, .occupied = 1, .mediaId = 9, .barcode = "B1", .confidence = 2,
                                .inventoryTime = 50});
    const int s2 = slot(bayId, {.name = "2", .address = 2, .occupied = 1, .mediaId = 7, .barcode = "B2"});
    const int otherLibSlot = slot(bay(library("L2")), {.name = "3", .occupied = 1, .barcode = "B3"});

    // Without a transaction the call fails with MM_STATUS_NULL_ARGUMENT and leaves the media
    // binding in place.
    EXPECT_EQ(slots.undeclareMedia(9, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(read(s1).MediaId, 9);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(slots.undeclareMedia(9, &tran), 0);
    // A media id that no slot holds still returns 0.
    ASSERT_EQ(slots.undeclareMedia(12345, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    // Undeclaring clears MediaId, ConfidenceLevel and InventoryTimeStamp but keeps the barcode.
    MMSlot_t after = read(s1);
    EXPECT_EQ(after.MediaId, 0);
    EXPECT_EQ(after.ConfidenceLevel, 0);
    EXPECT_EQ(after.InventoryTimeStamp, 0);
    EXPECT_STREQ(after.BarCode, "B1");

    // declareMediaUnknown clears only the media id, and the slot stays occupied with its barcode.
    ASSERT_EQ(slots.declareMediaUnknown(s2, nullptr), 0);
    after = read(s2);
    EXPECT_EQ(after.MediaId, 0);
    EXPECT_EQ(after.IsOccupied, 1);
    EXPECT_STREQ(after.BarCode, "B2");

    ASSERT_EQ(slots.setSlotAsInventoryInProgess(s1, nullptr), 0);
    ASSERT_EQ(slots.setSlotAsInventoryFailed(s2, nullptr), 0);
    // Only s1 is in progress, since s2 was marked failed. The reset then clears s2's failed status
    // as well.
    ASSERT_EQ(slots.getListOfInventoryIsInProgressSlots(lib, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(slots.resetAllSlotInventoryFlags(lib, nullptr), 0);
    EXPECT_EQ(read(s2).InventoryStatus, 0);

    // Only this library's slots are set to level 1, and the L2 slot stays at 0.
    ASSERT_EQ(slots.markAllSlotAsNotConfident(lib, nullptr), 0);
    EXPECT_EQ(read(s1).ConfidenceLevel, 1);
    EXPECT_EQ(read(otherLibSlot).ConfidenceLevel, 0);
    // resetMediaInfo clears the barcode and the occupied flag in this library but sets
    // IsZorvakMedia to 1. Only resetAllMediaInfo reaches the L2 slot.
    ASSERT_EQ(slots.resetMediaInfo(lib, nullptr), 0);
    after = read(s1);
    EXPECT_STREQ(after.BarCode, "");
    EXPECT_EQ(after.IsOccupied, 0);
    EXPECT_EQ(after.IsZorvakMedia, 1);
    EXPECT_STREQ(read(otherLibSlot).BarCode, "B3");
    ASSERT_EQ(slots.resetAllMediaInfo(nullptr), 0);
    EXPECT_STREQ(read(otherLibSlot).BarCode, "");
}

// Mail slots have type 2. A usable mail slot is unoccupied and has IsAccessible exactly 1, so M3,
// with 3, is in neither mail list. The media list runs by MediaId: 3, 5, 8, 9. The barcode list
// runs by barcode across libraries: A0, B1, B2, C9, ZZ. The L2 mail slot appears only in the lists
// that span every library.
TEST_F(Slots, MailSlotOccupiedAndBarcodeListsSelectTheirSlots) {
    const int mailFree = slot(bayId, {.name = "M1", .type = 2, .accessible = 1});
    const int mailFull = slot(bayId, {.name = "M2", .type = 2, .occupied = 1, .mediaId = 8, .accessible = 1});
    slot(bayId, {.name = "M3", .type = 2, .accessible = 3});  // selected for an action: not plainly accessible
    const int mailUnknown = slot(bayId, {.name = "M4", .type = 2, .occupied = 1, .barcode = "ZZ", .accessible = 1});
    const int high = slot(bayId, {.name = "S1", .occupied = 1, .mediaId = 9, .barcode = "B2"});
    const int low = slot(bayId, {.name = "S2", .occupied = 1, .mediaId = 3, .barcode = "B1"});
    const int unknown = slot(bayId, {.name = "S3", .occupied = 1, .barcode = "A0"});
    const int otherBay = bay(lib, "B2");
    const int otherBaySlot = slot(otherBay, {.name = "S4", .occupied = 1, .mediaId = 5});
    const int otherLibrary = slot(bay(library("L2")), {.name = "S5", .type = 2, .occupied = 1, .mediaId = 1,
                                                        .barcode = "C9", .accessible = 1});
    struct Case {
        const char* what;
        std::function<MmStatus()> run;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"usable mail slots", [&] { return slots.getNonOccupiedMailSlotList(lib, list, count, nullptr); },
         {mailFree}},
        {"accessible mail slots", [&] { return slots.getAccessibleMailSlotList(lib, list, count, nullptr); },
         {mailFree, mailFull, mailUnknown}},
        {"slots with a media, by media",
         [&] { return slots.getOccupiedSlotListByMedia(lib, list, count, nullptr); },
         {low, otherBaySlot, mailFull, high}},
        {"occupied slots without a media",
         [&] { return slots.getOccupiedSlotNoMediaList(lib, list, count, nullptr); }, {mailUnknown, unknown}},
        {"every slot with a barcode, by barcode", [&] { return slots.getAllSlotWithBarcode(list, count, nullptr); },
         {unknown, low, high, otherLibrary, mailUnknown}},
        {"slots of a bay", [&] { return slots.getList(otherBay, list, count, nullptr); }, {otherBaySlot}},
        {"every slot", [&] { return slots.getListOfAllSlots(list, count, nullptr); },
         {mailFree, mailFull, mailFull + 1, mailUnknown, high, low, unknown, otherBaySlot, otherLibrary}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(c.run()), c.expected) << c.what;

    // The lookup by name covers every bay of the library but no other library. A null name fails
    // with MM_STATUS_NULL_ARGUMENT.
    MMSlot_t row;
    ASSERT_EQ(slots.getInfoByLibraryId(lib, "S4", row, nullptr), 0);
    EXPECT_EQ(row.SlotId, otherBaySlot) << "any bay of the library";
    EXPECT_EQ(slots.getInfoByLibraryId(lib, "S5", row, nullptr), -1) << "another library's slot";
    EXPECT_EQ(slots.getInfoByLibraryId(lib, nullptr, row, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
}

// Address 1001 exists in L1 and in L2, so the lookup must keep to the given library. An address
// that no slot has returns -1.
TEST_F(Slots, AddressLookUpAndInventorySetters) {
    const int s1 = slot(bayId, {.name = "1", .address = 1001});
    const int s2 = slot(bay(lib, "B2"), {.name = "2", .address = 1002, .confidence = 2});
    const int elsewhere = slot(bay(library("L2")), {.name = "3", .address = 1001, .confidence = 2});
    MMSlot_t row;
    ASSERT_EQ(slots.getInfoByElementAddress(lib, 1002, row, nullptr), 0);
    EXPECT_EQ(row.SlotId, s2);
    ASSERT_EQ(slots.getInfoByElementAddress(lib, 1001, row, nullptr), 0);
    EXPECT_EQ(row.SlotId, s1) << "not the other library's slot at the same address";
    EXPECT_EQ(slots.getInfoByElementAddress(lib, 1003, row, nullptr), -1);

    ASSERT_EQ(slots.setOccupied(s1, nullptr), 0);
    ASSERT_EQ(slots.setInventoryTimeStamp(s1, 1234, nullptr), 0);
    ASSERT_EQ(slots.setConfidenceLevel(s1, static_cast<MmConfidenceLevel>(2), nullptr), 0);
    // Marking a slot in progress and then completed leaves InventoryStatus at 0.
    ASSERT_EQ(slots.setSlotAsInventoryInProgess(s1, nullptr), 0);
    ASSERT_EQ(slots.setSlotAsInventoryCompleted(s1, nullptr), 0);
    row = read(s1);
    EXPECT_EQ(row.IsOccupied, 1);
    EXPECT_EQ(row.InventoryTimeStamp, 1234);
    EXPECT_EQ(row.ConfidenceLevel, 2);
    EXPECT_EQ(row.InventoryStatus, 0);
    // The setters change only s1, so s2 stays unoccupied.
    EXPECT_EQ(read(s2).IsOccupied, 0);

    // The level is set in every bay of the library, but the L2 slot keeps 2.
    ASSERT_EQ(slots.setConfidenceLevelForLibrary(lib, static_cast<MmConfidenceLevel>(0), nullptr), 0);
    EXPECT_EQ(read(s1).ConfidenceLevel, 0);
    EXPECT_EQ(read(s2).ConfidenceLevel, 0) << "every bay of the library";
    EXPECT_EQ(read(elsewhere).ConfidenceLevel, 2);
}

// The confidence list runs by inventory time and then by confidence: earlyLow (10, 1), earlyHigh
// (10, 2), late (20, 0). Slot 4, which has status 8, and slot 5, which is unoccupied, are left
// out. Only late is a new occupied slot. The counts cover all five slots: four are occupied and
// one is zorvak.
TEST_F(Slots, ConfidenceOrderAndCounts) {
    const int late = slot(bayId, {.name = "1", .occupied = 1, .confidence = 0, .inventoryTime = 20});
    const int earlyHigh = slot(bayId, {.name = "2", .occupied = 1, .confidence = 2, .inventoryTime = 10});
    const int earlyLow = slot(bayId, {.name = "3", .occupied = 1, .confidence = 1, .inventoryTime = 10});
    slot(bayId, {.name = "4", .occupied = 1, .status = 8});
    slot(bayId, {.name = "5", .zorvak = 1});
    EXPECT_EQ(ids(slots.getListByConfidence(lib, list, count, nullptr)),
              (std::vector<int>{earlyLow, earlyHigh, late}));
    EXPECT_EQ(ids(slots.getListOfNonConfidentSlots(lib, list, count, nullptr)),
              (std::vector<int>{late, earlyLow}));
    EXPECT_EQ(ids(slots.getNewOccupiedSlotList(lib, list, count, nullptr)), std::vector<int>{late});
    int total = 0, occupied = 0, zorvak = 0;
    ASSERT_EQ(slots.getTotalSlots(lib, total, nullptr), 0);
    ASSERT_EQ(slots.getOccupiedSlots(lib, occupied, nullptr), 0);
    ASSERT_EQ(slots.getZorvakMedia(lib, zorvak, nullptr), 0);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(occupied, 4);
    EXPECT_EQ(zorvak, 1);
}

// Emptying a bay that is already empty still returns 0, and the DB error 100 from that call stays
// readable through getDBError.
TEST_F(Slots, RemoveAllSlotsOfABayWithoutSlotsAnswersZero) {
    slot(bayId, {.name = "1"});
    ASSERT_EQ(slots.removeAllSlots(bayId, nullptr), 0);
    EXPECT_EQ(countOf<MMSlot>(), 0);
    EXPECT_EQ(slots.removeAllSlots(bayId, nullptr), 0);
    EXPECT_EQ(slots.getDBError(), 100);
}

TEST_F(Slots, FailedReadsAndListsLeaveTheCallersValues) {
    slot(bayId, {.name = "1", .type = 2});
    MMSlot_t s;
    // A null name or barcode fails with MM_STATUS_NULL_ARGUMENT before anything is read.
    EXPECT_EQ(slots.getInfo(bayId, static_cast<const char*>(nullptr), s, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(slots.getListByBarcode(nullptr, list, count, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    // When the fetch fails, doesLibraryHaveIEPorts returns -1 and sets count to 0, whatever the
    // caller held before.
    db::injectFailure("MMSlot", 1105, {.operations = db::Op::Fetch});
    count = 5;
    EXPECT_EQ(slots.doesLibraryHaveIEPorts(lib, nullptr, count), -1);
    EXPECT_EQ(count, 0);
    db::clearInjectedFailures();
    // When the read fails, getSlotStatus returns -1 with MM_STATUS_GET_ROWS_FAILED and leaves the
    // caller's exists flag untouched.
    db::injectFailure("MMSlot", 1105, {});
    bool exists = true;
    EXPECT_EQ(slots.getSlotStatus(1, bayId, "1", exists, nullptr), -1);
    EXPECT_EQ(slots.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
    EXPECT_TRUE(exists);
}

}  // namespace
}  // namespace mmdb::test
