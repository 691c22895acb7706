#pragma once

// Library slots: one row of table MMSlot per storage slot (type 1), mail slot (2) or cartridge
// access port (CAP, 3) of a bay, with what the last inventory found there, the media it holds,
// the confidence in that finding, the slot's own inventory state and its access bits (1
// accessible, 2 CAP selected for import, 4 for export). A slot's library is its bay's.
//
//   MMSlotDB slots(log);
//   MMSlot_t slot;                        // SlotName, BayId, ElementAddress, SlotType, …
//   if (slots.updateSlot(slot, tran) == 0) use(slot.SlotId);   // added or rewritten
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object. Without a transaction each statement runs alone at isolation type 4; only
// setCAPForAction opens a transaction of its own. Lists are freed with DeleteList; no matching
// row is 0 with a null list and count 0. Updates that match no row succeed. Barcodes, slot and
// CAP names reach SQL as quoted data. One object serves one caller at a time.

#include "Db/Tbl/MMSlot.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

enum MmConfidenceLevel : int {
    MM_CONFIDENCE_NONE = 0,      // written when a media is undeclared from its slot
    MM_CONFIDENCE_LOW = 1,       // every slot of a library after markAllSlotAsNotConfident
    MM_CONFIDENCE_HIGH = 2,      // the highest; lower levels are non-confident
};

namespace mmdb::slot {
inline constexpr int kStorage = 1;
inline constexpr int kMailSlot = 2;
inline constexpr int kCAP = 3;
inline constexpr int kCleaningMedia = 8;        // MediaStatus bit
inline constexpr int kStatusMediaIdZero = 266;  // declareMediaKnown with media id 0
}  // namespace mmdb::slot

class MMSlotDB : public MMBaseDB {
public:
    explicit MMSlotDB(MMDebug& logger);
    ~MMSlotDB() override;

    // ---- Entry points (WHERE and SET texts are trusted SQL) --------------------------------------
    MmStatus getRowForQuery(char* where, MMSlot_t& row, DBtran* tran);  // 261 none or failure
    MmStatus GetListForQuery(char* where, char* orderBy, MMSlot_t*& list, int& count, DBtran* tran, const char* file,
                             int line);
    // 289 unless the database code (in dbReturnCode) is 0 or 100.
    MmStatus executeUpdateQuery(char* where, char* set, int& dbReturnCode, DBtran* tran);
    void DeleteList(MMSlot_t*& list, const char* file, int line);

    // ---- One slot ------------------------------------------------------------------------------
    MmStatus getInfo(int slotId, MMSlot_t& row, DBtran* tran);
    // The lowest SlotId when several slots name the media.
    MmStatus getSlotForMedia(int mediaId, MMSlot_t& row, DBtran* tran);
    MmStatus getInfo(int bayId, const char* slotName, MMSlot_t& row, DBtran* tran);  // null name: 109
    MmStatus getInfo(int bayId, int elementAddress, MMSlot_t& row, DBtran* tran);
    MmStatus getInfoByElementAddress(int libraryId, int elementAddress, MMSlot_t& row, DBtran* tran);
    MmStatus getInfoByLibraryId(int libraryId, const char* slotName, MMSlot_t& row, DBtran* tran);

    // ---- Lists (by SlotId unless said otherwise) -------------------------------------------------
    MmStatus getList(int bayId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getListOfAllSlots(MMSlot_t*& list, int& count, DBtran* tran);
    // Empty storage slots of the library whose address no drive of the same library records.
    MmStatus getListOfFreeSlot(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    // CAPs of one bay with any selection bit.
    MmStatus getListOfSelectedExportImportCAPs(int bayId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getListOfSelectedExportCAPs(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);  // bit 4
    MmStatus getListOfSelectedImportCAPs(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);  // bit 2
    // Occupied storage slots with IsZorvakMedia 1, no media and no status bits.
    MmStatus getNewMediaList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getListByBarcode(const char* barcode, MMSlot_t*& list, int& count, DBtran* tran);  // null: 109
    MmStatus getAllSlotWithBarcode(MMSlot_t*& list, int& count, DBtran* tran);  // by BarCode
    MmStatus getNonOccupiedMailSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getAccessibleMailSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getOccupiedSlotListByMedia(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);  // by MediaId
    MmStatus getOccupiedSlotNoMediaList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);  // by MediaId
    // Occupied slots without status bits, oldest inventory first, then lowest level.
    MmStatus getListByConfidence(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getListOfNonConfidentSlots(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getListOfCleaningMediaInSlots(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);
    MmStatus getNewOccupiedSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran);

    // ---- Counts (262 on failure; the outputs then stay) -----------------------------------------
    // Whether the bay holds a slot at the address (> 0) or an address-less slot of the name.
    MmStatus getSlotStatus(int elementAddress, int bayId, const char* slotName, bool& exists, DBtran* tran);
    MmStatus isNewMediaPresent(int libraryId, int& count, bool& present, DBtran* tran);
    MmStatus getTotalSlots(int libraryId, int& count, DBtran* tran);
    MmStatus getOccupiedSlots(int libraryId, int& count, DBtran* tran);
    MmStatus getZorvakMedia(int libraryId, int& count, DBtran* tran);
    MmStatus getListOfInventoryIsInProgressSlots(int libraryId, int& count, DBtran* tran);
    // Mail slots and CAPs of the library (count 0 on failure).
    MmStatus doesLibraryHaveIEPorts(int libraryId, DBtran* tran, int& count);

    // ---- Setters ---------------------------------------------------------------------------------
    MmStatus setMedIdAndKnown(int slotId, int mediaId, bool zorvakMedia, DBtran* tran);
    MmStatus setMedIdAndKnown(int bayId, const char* slotName, int mediaId, bool zorvakMedia, DBtran* tran);
    MmStatus declareMediaKnown(int slotId, int mediaId, DBtran* tran);  // media id 0: 266
    MmStatus declareMediaKnown(int bayId, const char* slotName, int mediaId, DBtran* tran);
    // The slot keeps its barcode and occupancy and loses its media.
    MmStatus declareMediaUnknown(int slotId, DBtran* tran);
    MmStatus declareMediaUnknown(int bayId, const char* slotName, DBtran* tran);
    // Only IsZorvakMedia 1 for the slots of the barcode.
    MmStatus declareMediaUnknown(const char* barcode, DBtran* tran);
    MmStatus resetMediaInfo(int libraryId, DBtran* tran);
    MmStatus resetAllMediaInfo(DBtran* tran);
    // Clears media, confidence and inventory time of the media's slots; needs a transaction (109).
    MmStatus undeclareMedia(int mediaId, DBtran* tran);
    MmStatus setMediaStatus(int slotId, int status, DBtran* tran);  // replaces the bits
    MmStatus setMediaStatusByBarcode(const char* barcode, int bits, DBtran* tran);  // adds bits
    MmStatus setMediaStatusBySlotName(const char* slotName, int bayId, int bits, DBtran* tran);  // adds bits
    MmStatus setConfidenceLevelForLibrary(int libraryId, MmConfidenceLevel level, DBtran* tran);
    MmStatus setConfidenceLevel(int slotId, MmConfidenceLevel level, DBtran* tran);
    MmStatus setInventoryTimeStamp(int slotId, int time, DBtran* tran);
    MmStatus setOccupied(int slotId, DBtran* tran);
    MmStatus markAllSlotAsNotConfident(int libraryId, DBtran* tran);
    MmStatus setSlotAsInventoryInProgess(int slotId, DBtran* tran);
    MmStatus setSlotAsInventoryCompleted(int slotId, DBtran* tran);
    MmStatus setSlotAsInventoryFailed(int slotId, DBtran* tran);
    MmStatus resetAllSlotInventoryFlags(int libraryId, DBtran* tran);

    // ---- Whole slots -----------------------------------------------------------------------------
    // Deletes the bay's slots; a bay without slots answers 0 (the delete's 287 stays in the
    // object).
    MmStatus removeAllSlots(int bayId, DBtran* tran);
    // In order: name over 32 (112), empty name (111), barcode over 256 (112), cartridge type
    // over 16 (112), SlotId set, BayId 0, negative MediaId, SlotType 0 or less (103).
    MmStatus checkValues(const MMSlot_t& slot);
    // Adds the slot, or rewrites the bay's slot of its natural key: the slot at the record's
    // address (> 0) or, when none has it, the address-less slot of the record's name, which then
    // takes the record's address. A record without an address never matches a slot with one.
    // The existence check runs outside the caller's transaction (isolation type 4, which sees
    // that transaction's rows). An insert copies the new row, SlotId included, into the record.
    // Before anything is written, every quote of the record's BarCode becomes a blank, in the
    // caller's record too, so the slot is stored and found under that barcode.
    MmStatus updateSlot(MMSlot_t& slot, DBtran* tran);
    MmStatus updateSlot(MMSlot_t& slot, bool exists, DBtran* tran);
    // Writes the whole IsAccessible value of the library's CAP of that name; in a transaction of
    // its own when the caller gives none (rolled back on failure). A name of no CAP changes
    // nothing and answers 0.
    MmStatus setCAPForAction(int libraryId, const char* capName, int accessBits, DBtran* tran);

private:
    template <class... Args>
    MmStatus readOne(DBtran* tran, MMSlot_t& row, const char* format, Args... args);
    template <class... Args>
    MmStatus listOf(DBtran* tran, MMSlot_t*& list, int& count, const char* order, const char* format, Args... args);
    template <class... Args>
    MmStatus countOf(DBtran* tran, int& count, const char* format, Args... args);
    template <class... Args>
    MmStatus update(DBtran* tran, char* where, const char* setFormat, Args... args);
};
