/*
 * Reads, counts and changes MMSlot rows, the storage, mail and CAP slots of a library's bays, and
 * inserts or rewrites whole slots. Four private templates do the common work. readOne, listOf and
 * countOf print a WHERE text and hand it to the generic row, list and count operations. update
 * prints a SET text for a WHERE that whereOf built. Selections over a whole library reach its
 * slots through a subquery on MMBay. updateSlot chooses between insert and rewrite from a count on
 * the slot's natural key, then writes by element address before falling back to the name.
 */
#include "MediaManager/DBInterface/MMSlotDB.h"

#include <algorithm>
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// The slots of one library: those of its bays.
#define MMSLOT_OF_LIBRARY "BayId in (select BayId from MMBay where LibraryId = %d) "

// A slot is keyed by its element address when it has one and by its name when the address is 0,
// always within the bay. Example: address 0, name S1, bay 3 matches only address-less rows named
// S1 in bay 3.
constexpr const char* kNaturalKeyCount =
    "((ElementAddress > 0 AND ElementAddress = %d) or (ElementAddress = 0 AND SlotName = '%s')) AND BayId = %d";
// The ElementAddress > 0 guard keeps address-less rows from matching when the record's address is
// 0.
constexpr const char* kByAddress = "ElementAddress > 0 AND ElementAddress = %d AND BayId = %d";
constexpr const char* kAddressLessByName = "ElementAddress = 0 AND SlotName = '%s' AND BayId = %d";
constexpr const char* kWholeSlot =
    "SlotName='%s', BayId=%d, IsZorvakMedia=%d, BarCode='%s', MediaId=%d, IsOccupied=%d, CartridgeType='%s', "
    "MediaStatus=%d, ConfidenceLevel=%d, InventoryTimeStamp=%d, InventoryStatus=%d, IsAccessible=%d, "
    "ElementAddress=%d, SlotType=%d";
// ORs the given bits into MediaStatus instead of replacing it, so bits already set stay set.
// Example: status 4 with bits 2 becomes 6.
constexpr const char* kAddBits = "MediaStatus = MediaStatus | %d";

}  // namespace

MMSlotDB::MMSlotDB(MMDebug& logger) { initBase(logger, "MMSlotDB"); }

MMSlotDB::~MMSlotDB() = default;

// ---- Entry points --------------------------------------------------------------------------------

MmStatus MMSlotDB::getRowForQuery(char* where, MMSlot_t& row, DBtran* tran) {
    return rowForQuery<MMSlot>(where, row, tran);
}

MmStatus MMSlotDB::GetListForQuery(char* where, char* orderBy, MMSlot_t*& list, int& count, DBtran* tran,
                                   const char* file, int line) {
    return listForQuery<MMSlot>(where, orderBy, list, count, tran, file, line);
}

// dbReturnCode receives the database return code; updateSlot tests it for kNoData to see that no
// row matched.
MmStatus MMSlotDB::executeUpdateQuery(char* where, char* set, int& dbReturnCode, DBtran* tran) {
    return updateForQuery<MMSlot>(where, set, tran, &dbReturnCode);
}

void MMSlotDB::DeleteList(MMSlot_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

template <class... Args>
MmStatus MMSlotDB::readOne(DBtran* tran, MMSlot_t& row, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, args...);
    return getRowForQuery(where, row, tran);
}

template <class... Args>
MmStatus MMSlotDB::listOf(DBtran* tran, MMSlot_t*& list, int& count, const char* order, const char* format,
                          Args... args) {
    char where[4096];
    char orderBy[64] = "";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, args...);
    // The order text is copied into a 64-byte buffer, keeping at most 63 characters, because
    // GetListForQuery takes a char*. A null order passes null.
    if (order != nullptr) std::strncat(orderBy, order, sizeof orderBy - 1);
    return GetListForQuery(where, order ? orderBy : nullptr, list, count, tran, __FILE__, __LINE__);
}

template <class... Args>
MmStatus MMSlotDB::countOf(DBtran* tran, int& count, const char* format, Args... args) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, args...);
    // count receives the number of matching rows.
    return countForQuery<MMSlot>(where, count, tran);
}

template <class... Args>
MmStatus MMSlotDB::update(DBtran* tran, char* where, const char* setFormat, Args... args) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, setFormat, args...);
    // The database return code is dropped here; callers of update see only the status.
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

namespace {

// A WHERE text from its format and arguments, for the setters.
template <class... Args>
char* whereOf(MMBaseDB& self, char (&buffer)[4096], const char* format, Args... args) {
    // The setters pass the returned pointer directly as the WHERE argument of update.
    return self.MMCallMMDBsprintf(__FILE__, __LINE__, buffer, sizeof buffer - 1, format, args...);
}

// Takes const void* so the same check refuses a null transaction as well as a null text. It sets
// MM_STATUS_NULL_ARGUMENT and answers true.
bool refuseNull(MMBaseDB& self, const void* text) {
    if (text != nullptr) return false;
    self.setError(MM_STATUS_NULL_ARGUMENT);
    return true;
}

}  // namespace

// ---- One slot ------------------------------------------------------------------------------------

MmStatus MMSlotDB::getInfo(int slotId, MMSlot_t& row, DBtran* tran) {
    return readOne(tran, row, "SlotId = %d", slotId);
}

MmStatus MMSlotDB::getSlotForMedia(int mediaId, MMSlot_t& row, DBtran* tran) {
    return readOne(tran, row, "MediaId = %d ", mediaId);
}

MmStatus MMSlotDB::getInfo(int bayId, const char* slotName, MMSlot_t& row, DBtran* tran) {
    if (refuseNull(*this, slotName)) return -1;
    return readOne(tran, row, "BayId = %d AND SlotName = '%s'", bayId, slotName);
}

MmStatus MMSlotDB::getInfo(int bayId, int elementAddress, MMSlot_t& row, DBtran* tran) {
    return readOne(tran, row, "BayId = %d AND ElementAddress = %d", bayId, elementAddress);
}

MmStatus MMSlotDB::getInfoByElementAddress(int libraryId, int elementAddress, MMSlot_t& row, DBtran* tran) {
    // The element address is matched over every bay of the library.
    return readOne(tran, row, "BayId in (select BayId from MMBay where LibraryId = %d) AND ElementAddress = %d",
                   libraryId, elementAddress);
}

MmStatus MMSlotDB::getInfoByLibraryId(int libraryId, const char* slotName, MMSlot_t& row, DBtran* tran) {
    if (refuseNull(*this, slotName)) return -1;
    return readOne(tran, row, "BayId in (select BayId from MMBay where LibraryId = %d) AND SlotName = '%s'", libraryId,
                   slotName);
}

// ---- Lists ---------------------------------------------------------------------------------------

MmStatus MMSlotDB::getList(int bayId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, nullptr, "BayId = %d", bayId);
}

MmStatus MMSlotDB::getListOfAllSlots(MMSlot_t*& list, int& count, DBtran* tran) {
    // BayId > 0 selects every slot that belongs to a bay.
    return listOf(tran, list, count, nullptr, "BayId > 0");
}

MmStatus MMSlotDB::getListOfFreeSlot(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Empty storage slots of the library, minus any slot whose element address equals the slot
    // address of a drive in a master pool of that library. The library id is printed once for each
    // subquery.
    return listOf(tran, list, count, nullptr,
                  "SlotId in (select S.SlotId from MMSlot as S, MMBay as B where S.IsOccupied = %d  AND S.SlotType = "
                  "%d AND S.BayId = B.BayId AND B.LibraryId = %d) AND SlotId not in (select S.SlotId from MMSlot as S, "
                  "MMDrive as D, MMMasterPool as M where S.ElementAddress = D.SlotElementAddress AND D.MasterPoolId = "
                  "M.MasterPoolId AND M.LibraryId = %d)",
                  0, mmdb::slot::kStorage, libraryId, libraryId);
}

MmStatus MMSlotDB::getListOfSelectedExportImportCAPs(int bayId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Any IsAccessible value above 1 counts as selected here; 1 alone does not.
    return listOf(tran, list, count, nullptr, "BayId = %d and SlotType = %d and IsAccessible > 1", bayId,
                  mmdb::slot::kCAP);
}

namespace {
// IsAccessible = IsAccessible | bit holds exactly when that bit is set. Example: with bit 4, a
// value of 6 matches and 3 does not.
constexpr const char* kSelectedCAPs =
    "BayId in (select BayId from MMBay where LibraryId = %d) and SlotType = %d and IsAccessible = IsAccessible | %d";
}

MmStatus MMSlotDB::getListOfSelectedExportCAPs(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Export selection tests bit 4; the import list below tests bit 2 with the same format.
    return listOf(tran, list, count, nullptr, kSelectedCAPs, libraryId, mmdb::slot::kCAP, 4);
}

MmStatus MMSlotDB::getListOfSelectedImportCAPs(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, nullptr, kSelectedCAPs, libraryId, mmdb::slot::kCAP, 2);
}

MmStatus MMSlotDB::getNewMediaList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Occupied storage slots with IsZorvakMedia 1, media id 0 and status 0: the same selection
    // that isNewMediaPresent counts.
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND IsZorvakMedia = %d AND MediaId = %d AND "
                  "IsOccupied = %d AND MediaStatus = %d AND SlotType = %d",
                  libraryId, 1, 0, 1, 0, mmdb::slot::kStorage);
}

MmStatus MMSlotDB::getListByBarcode(const char* barcode, MMSlot_t*& list, int& count, DBtran* tran) {
    if (refuseNull(*this, barcode)) return -1;
    return listOf(tran, list, count, nullptr, "%s = '%s' AND %s = %d", "BarCode", barcode, "SlotType",
                  mmdb::slot::kStorage);
}

MmStatus MMSlotDB::getAllSlotWithBarcode(MMSlot_t*& list, int& count, DBtran* tran) {
    // The "''" stands outside any quote of the format: it is SQL, the empty text.
    return listOf(tran, list, count, "BarCode", "%s <> %s", "BarCode", "''");
}

MmStatus MMSlotDB::getNonOccupiedMailSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Mail slots with no media, not occupied, and IsAccessible exactly 1.
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND SlotType = %d AND MediaId = 0 AND "
                  "IsOccupied = 0 AND IsAccessible = 1",
                  libraryId, mmdb::slot::kMailSlot);
}

MmStatus MMSlotDB::getAccessibleMailSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND SlotType = %d AND IsAccessible = 1",
                  libraryId, mmdb::slot::kMailSlot);
}

MmStatus MMSlotDB::getOccupiedSlotListByMedia(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Ordered by MediaId.
    return listOf(tran, list, count, "MediaId", "BayId in (select BayId from MMBay where LibraryId = %d) AND MediaId > 0",
                  libraryId);
}

MmStatus MMSlotDB::getOccupiedSlotNoMediaList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, "MediaId",
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND IsOccupied = 1 AND MediaId = 0",
                  libraryId);
}

MmStatus MMSlotDB::getListByConfidence(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // Ordered by InventoryTimeStamp first, then ConfidenceLevel.
    return listOf(tran, list, count, "InventoryTimeStamp, ConfidenceLevel",
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND IsOccupied = 1 AND MediaStatus = 0",
                  libraryId);
}

MmStatus MMSlotDB::getListOfNonConfidentSlots(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND IsOccupied = 1 AND MediaStatus = 0 AND "
                  "ConfidenceLevel < %d",
                  libraryId, MM_CONFIDENCE_HIGH);
}

MmStatus MMSlotDB::getListOfCleaningMediaInSlots(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    // A nonzero AND with the cleaning bit selects every slot whose status has that bit, whatever
    // other bits are set.
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND ((MediaStatus & %d) > 0 ) ", libraryId,
                  mmdb::slot::kCleaningMedia);
}

MmStatus MMSlotDB::getNewOccupiedSlotList(int libraryId, MMSlot_t*& list, int& count, DBtran* tran) {
    return listOf(tran, list, count, nullptr,
                  "BayId in (select BayId from MMBay where LibraryId = %d) AND IsOccupied = %d AND ConfidenceLevel = %d "
                  "AND MediaStatus = %d",
                  libraryId, 1, 0, 0);
}

// ---- Counts --------------------------------------------------------------------------------------

MmStatus MMSlotDB::getSlotStatus(int elementAddress, int bayId, const char* slotName, bool& exists, DBtran* tran) {
    // exists is written only after a successful count; on a failure it keeps its old value.
    if (refuseNull(*this, slotName)) return -1;
    int count = 0;
    if (countOf(tran, count, kNaturalKeyCount, elementAddress, slotName, bayId) != 0) return -1;
    exists = count != 0;
    return 0;
}

MmStatus MMSlotDB::isNewMediaPresent(int libraryId, int& count, bool& present, DBtran* tran) {
    if (countOf(tran, count,
                "BayId in (select BayId from MMBay where LibraryId = %d) AND IsZorvakMedia = %d AND MediaId = %d AND "
                "IsOccupied = %d AND MediaStatus = %d  AND SlotType = %d",
                libraryId, 1, 0, 1, 0, mmdb::slot::kStorage) != 0)
        return -1;
    // count holds the number of matches, and present is its nonzero test.
    present = count != 0;
    return 0;
}

MmStatus MMSlotDB::getTotalSlots(int libraryId, int& count, DBtran* tran) {
    return countOf(tran, count, "BayId in (select B.BayId from MMBay as B where B.LibraryId = %d)", libraryId);
}

MmStatus MMSlotDB::getOccupiedSlots(int libraryId, int& count, DBtran* tran) {
    return countOf(tran, count, "BayId in (select BayId from MMBay where LibraryId = %d) AND IsOccupied = %d", libraryId,
                   1);
}

MmStatus MMSlotDB::getZorvakMedia(int libraryId, int& count, DBtran* tran) {
    return countOf(tran, count, "BayId in (select BayId from MMBay where LibraryId = %d) AND IsZorvakMedia = %d",
                   libraryId, 1);
}

MmStatus MMSlotDB::getListOfInventoryIsInProgressSlots(int libraryId, int& count, DBtran* tran) {
    return countOf(tran, count, "BayId in (select BayId from MMBay where LibraryId = %d) AND InventoryStatus = %d ",
                   libraryId, 1);
}

MmStatus MMSlotDB::doesLibraryHaveIEPorts(int libraryId, DBtran* tran, int& count) {
    // count is zeroed first, so it reads 0 unless the list sets it. The list of mail and CAP slots
    // is fetched only for its count and freed at once.
    count = 0;
    MMSlot_t* list = nullptr;
    const MmStatus answer =
        listOf(tran, list, count, nullptr,
               "BayId in (select BayId from MMBay where LibraryId = %d) AND (SlotType = %d OR SlotType= %d)", libraryId,
               mmdb::slot::kMailSlot, mmdb::slot::kCAP);
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// ---- Setters -------------------------------------------------------------------------------------

MmStatus MMSlotDB::setMedIdAndKnown(int slotId, int mediaId, bool zorvakMedia, DBtran* tran) {
    char where[4096];
    // The bool is stored as 1 or 0 in IsZorvakMedia.
    return update(tran, whereOf(*this, where, "SlotId = %d", slotId), "MediaId = %d, IsZorvakMedia = %d", mediaId,
                  zorvakMedia ? 1 : 0);
}

MmStatus MMSlotDB::setMedIdAndKnown(int bayId, const char* slotName, int mediaId, bool zorvakMedia, DBtran* tran) {
    if (refuseNull(*this, slotName)) return -1;
    char where[4096];
    return update(tran, whereOf(*this, where, "BayId = %d AND SlotName = '%s'", bayId, slotName),
                  "MediaId = %d, IsZorvakMedia = %d", mediaId, zorvakMedia ? 1 : 0);
}

MmStatus MMSlotDB::declareMediaKnown(int slotId, int mediaId, DBtran* tran) {
    // Media id 0 is the value declareMediaUnknown writes, so it is refused here with
    // kStatusMediaIdZero before any statement.
    if (mediaId == 0) {
        setError(mmdb::slot::kStatusMediaIdZero);
        return -1;
    }
    return setMedIdAndKnown(slotId, mediaId, true, tran);
}

MmStatus MMSlotDB::declareMediaKnown(int bayId, const char* slotName, int mediaId, DBtran* tran) {
    if (mediaId == 0) {
        setError(mmdb::slot::kStatusMediaIdZero);
        return -1;
    }
    return setMedIdAndKnown(bayId, slotName, mediaId, true, tran);
}

// Writes media id 0 and still sets IsZorvakMedia to 1.
MmStatus MMSlotDB::declareMediaUnknown(int slotId, DBtran* tran) { return setMedIdAndKnown(slotId, 0, true, tran); }

MmStatus MMSlotDB::declareMediaUnknown(int bayId, const char* slotName, DBtran* tran) {
    return setMedIdAndKnown(bayId, slotName, 0, true, tran);
}

MmStatus MMSlotDB::declareMediaUnknown(const char* barcode, DBtran* tran) {
    if (refuseNull(*this, barcode)) return -1;
    char where[4096];
    // Only the flag changes, for every slot with that barcode; the media id is left as it is.
    return update(tran, whereOf(*this, where, "BarCode = '%s'", barcode), "IsZorvakMedia = %d", 1);
}

MmStatus MMSlotDB::resetMediaInfo(int libraryId, DBtran* tran) {
    char where[4096];
    // Clears barcode, occupancy and media id of every slot in the library's bays and sets
    // IsZorvakMedia to 1.
    return update(tran, whereOf(*this, where, MMSLOT_OF_LIBRARY, libraryId),
                  "BarCode = '%s', IsOccupied = %d, IsZorvakMedia = %d, MediaId = %d", "", 0, 1, 0);
}

MmStatus MMSlotDB::resetAllMediaInfo(DBtran* tran) {
    char where[4096];
    // The same reset over every slot that has a bay.
    return update(tran, whereOf(*this, where, "BayId > %d", 0),
                  "BarCode = '%s', IsOccupied = %d,IsZorvakMedia = %d, MediaId = %d", "", 0, 1, 0);
}

MmStatus MMSlotDB::undeclareMedia(int mediaId, DBtran* tran) {
    // A null transaction is refused, so this clearing runs only on a caller's transaction. Every
    // slot holding mediaId loses it, along with its confidence and inventory time.
    if (refuseNull(*this, tran)) return -1;
    char where[4096];
    return update(tran, whereOf(*this, where, "MediaId = %d", mediaId),
                  "MediaId = %d, ConfidenceLevel = %d, InventoryTimeStamp = %d", 0, 0, 0);
}

MmStatus MMSlotDB::setMediaStatus(int slotId, int status, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = %d", slotId), "MediaStatus = %d", status);
}

MmStatus MMSlotDB::setMediaStatusByBarcode(const char* barcode, int bits, DBtran* tran) {
    if (refuseNull(*this, barcode)) return -1;
    char where[4096];
    return update(tran, whereOf(*this, where, "BarCode = '%s'", barcode), kAddBits, bits);
}

MmStatus MMSlotDB::setMediaStatusBySlotName(const char* slotName, int bayId, int bits, DBtran* tran) {
    if (refuseNull(*this, slotName)) return -1;
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotName = '%s' AND BayId = %d", slotName, bayId), kAddBits, bits);
}

MmStatus MMSlotDB::setConfidenceLevelForLibrary(int libraryId, MmConfidenceLevel level, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, MMSLOT_OF_LIBRARY, libraryId), "ConfidenceLevel = %d",
                  static_cast<int>(level));
}

MmStatus MMSlotDB::setConfidenceLevel(int slotId, MmConfidenceLevel level, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = %d", slotId), "ConfidenceLevel = %d", static_cast<int>(level));
}

MmStatus MMSlotDB::setInventoryTimeStamp(int slotId, int time, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = %d", slotId), "InventoryTimeStamp = %d", time);
}

MmStatus MMSlotDB::setOccupied(int slotId, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = %d", slotId), "IsOccupied = %d", 1);
}

MmStatus MMSlotDB::markAllSlotAsNotConfident(int libraryId, DBtran* tran) {
    char where[4096];
    // The fixed-level form of setConfidenceLevelForLibrary: MM_CONFIDENCE_LOW for every slot of
    // the library.
    return update(tran, whereOf(*this, where, MMSLOT_OF_LIBRARY, libraryId), "ConfidenceLevel = %d",
                  static_cast<int>(MM_CONFIDENCE_LOW));
}

MmStatus MMSlotDB::setSlotAsInventoryInProgess(int slotId, DBtran* tran) {
    char where[4096];
    // InventoryStatus 1 is the value getListOfInventoryIsInProgressSlots counts; the completed
    // setter writes 0 and the failed setter 2.
    return update(tran, whereOf(*this, where, "SlotId = '%d'", slotId), "InventoryStatus = %d", 1);
}

MmStatus MMSlotDB::setSlotAsInventoryCompleted(int slotId, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = '%d'", slotId), "InventoryStatus = %d", 0);
}

MmStatus MMSlotDB::setSlotAsInventoryFailed(int slotId, DBtran* tran) {
    char where[4096];
    return update(tran, whereOf(*this, where, "SlotId = '%d'", slotId), "InventoryStatus = %d", 2);
}

MmStatus MMSlotDB::resetAllSlotInventoryFlags(int libraryId, DBtran* tran) {
    char where[4096];
    // A literal SET array instead of update(), since nothing is printed into it; the return code
    // is dropped.
    char set[] = "InventoryStatus = 0";
    int returnCode = 0;
    return executeUpdateQuery(whereOf(*this, where, MMSLOT_OF_LIBRARY, libraryId), set, returnCode, tran);
}

// ---- Whole slots ---------------------------------------------------------------------------------

MmStatus MMSlotDB::removeAllSlots(int bayId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "BayId = %d", bayId);
    // Deleting no slot answers 0; the delete's 287 stays in the object.
    return deleteForQuery<MMSlot>(where, tran);
}

MmStatus MMSlotDB::checkValues(const MMSlot_t& slot) {
    int status = 0;
    // Checks run in order and only the first failure is reported: name over 32 characters or
    // empty, then barcode over 256 or cartridge type over 16, then the numbers. Only a record with
    // SlotId 0, a nonzero bay, a media id of 0 or more and a positive slot type passes.
    if (std::strlen(slot.SlotName) > 32) status = MM_STATUS_STRING_TOO_LONG;
    else if (slot.SlotName[0] == '\0') status = MM_STATUS_EMPTY_STRING;
    else if (std::strlen(slot.BarCode) > 256 || std::strlen(slot.CartridgeType) > 16) status = MM_STATUS_STRING_TOO_LONG;
    else if (slot.SlotId != 0 || slot.BayId == 0 || slot.MediaId < 0 || slot.SlotType <= 0)
        status = MM_STATUS_INVALID_ARGUMENT;
    if (status == 0) return 0;
    setError(status);
    return -1;
}

MmStatus MMSlotDB::updateSlot(MMSlot_t& slot, DBtran* tran) {
    if (checkValues(slot) != 0) return -1;
    bool exists = false;
    // The existence check runs with no transaction, as a statement of its own, while the write
    // below goes to tran.
    if (getSlotStatus(slot.ElementAddress, slot.BayId, slot.SlotName, exists, nullptr) != 0) return -1;
    return updateSlot(slot, exists, tran);
}

MmStatus MMSlotDB::updateSlot(MMSlot_t& slot, bool exists, DBtran* tran) {
    // Quotes in a barcode become blanks, in the caller's record too (kept even when the write
    // fails): the slot is stored and found under the cleaned barcode. Name and cartridge type
    // are written as given.
    std::replace(slot.BarCode, slot.BarCode + ::strnlen(slot.BarCode, sizeof slot.BarCode), '\'', ' ');
    // A slot not found by its natural key is inserted whole, and no WHERE is built.
    if (!exists) return insertRow<MMSlot>(slot, tran);

    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kWholeSlot, slot.SlotName, slot.BayId,
                      slot.IsZorvakMedia, slot.BarCode, slot.MediaId, slot.IsOccupied, slot.CartridgeType,
                      slot.MediaStatus, slot.ConfidenceLevel, slot.InventoryTimeStamp, slot.InventoryStatus,
                      slot.IsAccessible, slot.ElementAddress, slot.SlotType);
    // The slot at the record's address first; only when the bay has none, the address-less slot
    // of the record's name. One statement over both would make the two rows copies of each other.
    char where[4096];
    int returnCode = 0;
    // Example: address 0 goes straight to the name selection. Address 12 with no row at 12 in the
    // bay gets kNoData and then tries the address-less slot with the record's name. Any other
    // return code ends the call with 0.
    if (slot.ElementAddress > 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByAddress, slot.ElementAddress, slot.BayId);
        if (executeUpdateQuery(where, set, returnCode, tran) != 0) return -1;
        if (returnCode != mmdb::db::kNoData) return 0;
    }
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kAddressLessByName, slot.SlotName, slot.BayId);
    return executeUpdateQuery(where, set, returnCode, tran);
}

MmStatus MMSlotDB::setCAPForAction(int libraryId, const char* capName, int accessBits, DBtran* tran) {
    if (refuseNull(*this, capName)) return -1;
    char where[4096];
    // The WHERE is built before the transaction starts, so the lambda only prints the SET and runs
    // the update; where is captured by reference.
    whereOf(*this, where,
            "BayId in (select BayId from MMBay where LibraryId = %d) AND SlotName = '%s' AND SlotType = %d", libraryId,
            capName, mmdb::slot::kCAP);
    return runInTransaction(tran, [&](DBtran* use) {
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "IsAccessible = %d", accessBits);
        int returnCode = 0;
        // The update runs on the transaction runInTransaction hands over, and the return code is
        // dropped.
        return executeUpdateQuery(where, set, returnCode, use);
    });
}
