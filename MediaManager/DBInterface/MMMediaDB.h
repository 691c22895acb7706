#pragma once

// Media: one row of table MMMedia per tape, optical or disk media the service knows. MMMediaDB
// reads and writes these rows: the check and insertion of a new record, the look-ups and lists
// (by id, unique id, GUID, slot, volume, mount path, library, spare pool, media group, export
// location, container, age), the text of a media state, and the media's hardware-encryption key.
//
//   MMDebug log;
//   MMMediaDB media(log);
//   MMMedia_t row;
//   if (media.getInfo(mediaId, row, tran) != 0) report(media.getErrorCode());   // 261: no such media
//   MMMedia_t* list = nullptr; int count = 0;
//   if (media.getList(libraryId, list, count, tran) == 0) { use(list, count); }
//   media.DeleteList(list, __FILE__, __LINE__);
//
// Every operation answers 0, or -1 with the reason in the object's error state (getErrorCode(),
// getDBError(), getLastError()). Operations take the caller's DBtran* (may be null: statements
// then run on their own at isolation type 4). A list is an array of count records that the
// caller frees with DeleteList; on failure it is null with count 0. Text arguments are data:
// the formatter doubles their quotes, and a '%' in them is a character.
//
// One object serves one thread at a time and keeps nothing but the error state.

#include <list>
#include <string>
#include <vector>

#include "Db/Proc/ArchDeleteBackupByMedia.h"
#include "Db/Tbl/MMMedia.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

struct MMSpareGroup_t;

// MMMedia.MediaFlags: the state of a media.
enum MediaFlags : int {
    MEDIA_FLAG_GOOD = 1,
    MEDIA_FLAG_BAD = 2,
    MEDIA_FLAG_DEPRECATED = 3,
    MEDIA_FLAG_OFFLINE_MOUNT_PATH = 4,  // disk volume selection passes over a mount path of such a media
};

// MMMedia.IsOMLWritten and MMMediaSide.IsOMLWritten: the state of the on-media label.
enum OMLStateFlags : int {
    OML_NOT_WRITTEN = 0,
    OML_BEING_WRITTEN = 1,
    OML_WRITTEN = 2,
};

// Values of the media columns the operations write and test.
namespace mmdb::media {
inline constexpr int kMagneticMediaType = 10001;
inline constexpr int kOwnTarrovin = 2;
// MediaLocation
inline constexpr int kLocationSlot = 1;
inline constexpr int kLocationDrive = 2;
inline constexpr int kLocationOutside = 3;
inline constexpr int kLocationSwitched = 4;
// Attributes
inline constexpr int kAttrExportable = 0x1;
inline constexpr int kAttrPinned = 0x1000000;
inline constexpr int kAttrExportableAndPinned = 0x1000001;
inline constexpr int kAttrScheduleRun = 0x8000000;
// ExtendedAttributes
inline constexpr int kExtAttrEncryptedTrailer = 0x2;
}  // namespace mmdb::media

// Entry of the library inventory for a new media: only the GUID is read by addMedia.
struct IdentifyGUIDs {
    char barcode[256];
    char GUID[33];
};

class MMMediaDB : public MMBaseDB {
public:
    explicit MMMediaDB(MMDebug& logger);
    ~MMMediaDB() override;

    // ---- Frame ----------------------------------------------------------------------------------

    // One UPDATE of MMMedia (where null: every row). rc receives the database code. 0 also when
    // no row matched (rc 100); 289 otherwise. Opens no transaction.
    MmStatus executeUpdateQuery(char* where, char* setText, int& rc, DBtran* tran);
    // 0 when 1 <= length <= maxLength; -1 with 112 (too long) or 111 (empty).
    MmStatus checkString(const char* text, int maxLength);
    // Whether a record may be added (ordered checks): 103 unique id set, export location negative;
    // 112 barcode over 256 characters; 103 media id set, library or media type 0, spare pool
    // negative, or no spare pool for a media other than the magnetic type 10001.
    MmStatus checkValues(const MMMedia_t& media);
    // Inserts the record (not checked); mediaId and the record receive the stored row with its new
    // id. The stored description is always empty and the record's Descript ends null. 264 / 288.
    MmStatus createMedia(MMMedia_t& media, int& mediaId, DBtran* tran);
    // The first row of the WHERE text; 261 (database code 100 when none) with the record untouched.
    MmStatus getRowForQuery(char* where, MMMedia_t& media, DBtran* tran);
    // Rows of the WHERE text (null: all) in orderBy's order (null: MediaId).
    MmStatus GetListForQuery(char* where, char* orderBy, MMMedia_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMMedia_t*& list, const char* file, int line);

    // ---- One media ------------------------------------------------------------------------------
    // 261 when none matches; 109 for a null text; getInfoByGUID 112 for a GUID over 33 characters.
    MmStatus getInfo(int mediaId, MMMedia_t& media, DBtran* tran);
    MmStatus getInfo(const char* uniqueId, MMMedia_t& media, DBtran* tran);
    MmStatus getInfoByGUID(const char* guid, MMMedia_t& media, DBtran* tran);
    MmStatus getInfoByMountPathId(int mountPathId, MMMedia_t& media, DBtran* tran);
    MmStatus getInfoBySlotId(int slotId, MMMedia_t& media, DBtran* tran);
    MmStatus getInfoByVolId(int volumeId, MMMedia_t& media, DBtran* tran);

    // ---- Lists ----------------------------------------------------------------------------------
    MmStatus getList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getSortedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);  // by barcode
    MmStatus getListByBarcode(const char* barCode, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolId(int volumeId, MMMedia_t*& list, int& count, DBtran* tran);
    // The spare media of a pool (not in a media group).
    MmStatus getListInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran);
    // Every media of a pool, in a media group or not.
    MmStatus getAllMediaInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran);
    // The spare media of a pool: unmarked for export first, then by reuses (ascending when the
    // pool's Attributes has bit 16, else descending), then barcode. A pool that cannot be read
    // fails with its status and leaves list and count untouched.
    MmStatus getSortedListInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran);
    // Media of the library in confidently inventoried slots, in a media group, last backed up
    // before time: oldest backup first, then fewest reuses, then highest id.
    MmStatus getOldestWrittenMedia(int libraryId, long time, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getOldestWrittenMediaNotReserved(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getListInMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getExportedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getSortedExportedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);
    // Every non-magnetic media with a barcode, by barcode.
    MmStatus getAllMediaWithBarcode(MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getListByExportLocation(int exportLocationId, MMMedia_t*& list, int& count, DBtran* tran);
    MmStatus getListInContainer(int containerId, MMMedia_t*& list, int& count, DBtran* tran);
    // Media with an appendable volume of the media group.
    MmStatus getAppendableMedListByMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran* tran);
    // Media of every spare pool of the library, by pool.
    MmStatus getListInSpareGroupOfLibrary(int libraryId, MMMedia_t*& list, int& count, DBtran* tran);
    // The media a media group uses, from MMS2GetMediaListByMediaGroup (never in the caller's
    // transaction). IsInMediaGroup, IsAged and HwEncKey stay at their defaults; the GUID is cut
    // to 33 characters. 259 when a fetch fails, 105 when the list cannot be allocated.
    MmStatus getUsedListInMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran* tran);

    // ---- Other reads ----------------------------------------------------------------------------
    // Number of media of the library; 262 when the count fails.
    MmStatus getDiscoveredMedia(int libraryId, int& count, DBtran* tran);
    // "Good", "Bad", "Deprecated"; "Invalid Media Flag" for any other value.
    static const char* getStatusString(MediaFlags flags);
    // 0x230003A2, 0x230003A3, 0x230003A4; 0 for any other value.
    static int getStatusEvEventCode(MediaFlags flags);
    // True when the media is of the library and not outside it (MediaLocation 3).
    static void isMediaInLib(const MMMedia_t& media, int libraryId, bool& inLibrary);
    // Appends the barcodes of the media (in MediaId order) to barcodes, a comma before each but
    // the first of this call. An empty id list appends nothing and answers 0.
    MmStatus getStringOfBarcodes(std::vector<unsigned long>& mediaIds, std::string& barcodes, DBtran* tran);
    // Writes the media's key; an empty or null key writes nothing. The key never reaches a log.
    MmStatus updateHwEncKey(int mediaId, char* key, DBtran* tran);
    // The key of the media (mediaId >= 1) or of the media of the volume (volumeId >= 1); empty
    // when neither id is given or no media matches.
    MmStatus getHwEncKey(int mediaId, int volumeId, std::string& key, DBtran* tran);

private:
    // The list read of the look-ups: WHERE and ORDER BY formatted by the caller.
    MmStatus listBy(char* where, const char* orderBy, MMMedia_t*& list, int& count, DBtran* tran, int line);
};
