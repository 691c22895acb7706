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

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "Db/Proc/ArchDeleteBackupByMedia.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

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

class MMVolumeDB;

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

    // ---- Library and location -------------------------------------------------------------------
    // Own transaction; id 0 does nothing. The volume forms also set the VolumeState of every
    // volume of the media (0 in a slot or library, 1 in a drive); setLocationSlot and
    // setLocationDrive refuse a library below 1 with 103 before any database work.
    MmStatus setLibraryId(int mediaId, int libraryId, DBtran* tran);
    MmStatus resetLibraryId(int mediaId, DBtran* tran);
    MmStatus setLocationSlot(int mediaId, int libraryId, DBtran* tran);
    MmStatus setLocationDrive(int mediaId, int libraryId, DBtran* tran);
    MmStatus setLocationStandAloneDrive(int mediaId, int libraryId, DBtran* tran);
    MmStatus setMediaSwitched(int mediaId, DBtran* tran);
    // Every switched media (4) of the library goes outside (3), unmarked for export and unpinned.
    MmStatus setMediaLocationSwitchedToExported(int libraryId, DBtran* tran);
    MmStatus setMediaWrittenLibraryId(int mediaId, int libraryId, DBtran* tran);  // own
    // Own; library 0 does nothing.
    MmStatus resetLastWriteLibrary(int libraryId, DBtran* tran);
    // Own: media with a volume in a media group used by a stream of the copy get the library as
    // last written; one without a library also gets it, and one with neither library nor pool
    // also the library's Default pool.
    MmStatus setMedWriteLibIdByCopyId(int copyId, int libraryId, DBtran* tran);
    // Writes LibraryId, SpareGroupId and LastWriteLibraryId.
    MmStatus resetLibraryAndSpareGrp(int mediaId, int libraryId, int spareGroupId, DBtran* tran);
    // Own: every volume of the media becomes idle; the media row is not written.
    MmStatus setMediaIdle(int mediaId, DBtran* tran);

    // ---- Media group, aging, label, copies ------------------------------------------------------
    MmStatus setMediaInMediaGroup(int mediaId, DBtran* tran);    // own
    MmStatus resetMediaInMediaGroup(int mediaId, DBtran* tran);  // own
    MmStatus setMediaIsAged(int mediaId, DBtran* tran);          // own
    MmStatus resetMediaIsAged(int mediaId, DBtran* tran);        // own; also empties HwEncKey
    MmStatus setOMLWrittenState(int mediaId, OMLStateFlags state, DBtran* tran);
    MmStatus resetBeingWritten(int mediaId, DBtran* tran);  // 1 back to 0; other states stay
    MmStatus setOverwriteJobId(int mediaId, long long jobId, DBtran* tran);
    MmStatus setOrigTarrovinId(int mediaId, int tarrovinId, DBtran* tran);
    MmStatus setOrigMediaId(int mediaId, int origMediaId, DBtran* tran);
    // The target keeps its own ScheduleRunId when the source has none.
    MmStatus transferScheduleRunIdFromMedia(int fromMediaId, int toMediaId, DBtran* tran);
    // RMSpareStatus = (RMSpareStatus & ~clearBits) | setBits.
    MmStatus updateRMSpareStatus(int mediaId, int clearBits, int setBits, DBtran* tran);
    // Clears (clear true) or sets the bits of ExtendedAttributes; 261 when the media is missing.
    MmStatus setMediaExtAttributes(int mediaId, int bits, bool clear, DBtran* tran);
    // Attributes = (Attributes | setBits) & ~clearBits; clearing 0x8000000 also writes
    // ScheduleRunId 0, else clearing 0x1000000 writes PinMediaExpireTime 0. 261 when missing.
    // The new value is computed in the statement, so concurrent writers' bits all count.
    MmStatus setMediaAttributes(int mediaId, int setBits, int clearBits, DBtran* tran);
    // Through MMS2SetDescription; -1 without a status of its own when the call or its RetCode fails.
    MmStatus setDescription(int mediaId, const char* text, DBtran* tran);

    // ---- Export and containers ------------------------------------------------------------------
    // Location names are resolved to ids (found, or added): null 109, over 256 characters 112
    // (before the look-up), a resolved id below 0 114. Exporting clears the exportable and pinned
    // bits and the pin's expiry time.
    MmStatus setExportLocation(int mediaId, const char* location, DBtran* tran);  // empty: nothing
    MmStatus setExportLocationAndLastExportTime(int mediaId, const char* location, DBtran* tran);
    MmStatus setExported(int mediaId, const char* location, DBtran* tran);  // empty: nothing
    // The location must exist (-1 without a status of its own otherwise).
    MmStatus setExportedById(int mediaId, int exportLocationId, DBtran* tran);
    // Outside, keeping the media's location or, without one, "Not Available". 261 when missing.
    MmStatus setExportedButNoLocation(int mediaId, DBtran* tran);
    // Every media of the library not yet outside, or every non-magnetic media; with a container
    // (1 or more) into it, after checking its room (117 too small, 261 room unreadable, 262).
    MmStatus setMediainLibraryExported(int libraryId, const char* location, int containerId, DBtran* tran);
    MmStatus setAllMediaExported(const char* location, int containerId, DBtran* tran);
    MmStatus setLastExportTime(int mediaId, DBtran* tran);  // 261 when missing
    MmStatus replaceExportLocation(int oldExportLocationId, int newExportLocationId, DBtran* tran);
    MmStatus resetExportFlagsByExportRequestId(int requestId, DBtran* tran);
    // Marks the media exportable, with the location and container when above 0; 117 when the
    // container has less room than ids. One update per batch of ids (3,072 characters); a failed
    // batch stops, earlier ones stay.
    MmStatus labelMediaExportable(std::list<int> mediaIds, int exportLocationId, int containerId, DBtran* tran);
    // what bit 1: write the location (resolved; an empty name does nothing); bit 2 (with bit 1):
    // also LastExportTime; without bit 1: LastExportTime only. Clears the pinned bit, and the
    // exportable bit too when clearExportable.
    MmStatus setExportLocationAndLastExportTimeForMedList(std::list<int>& mediaIds, char* location, DBtran* tran,
                                                          int what, bool clearExportable);
    MmStatus resetExportableFlagsForAllMedia(DBtran* tran);
    MmStatus resetExportableFlagsForAllMediaInLib(int libraryId, DBtran* tran);
    // Own: clears the bits on each media in order; the first failure rolls back.
    MmStatus resetAttributesForCancelExport(std::list<unsigned long> mediaIds, int bits, DBtran* tran);
    // Container 1 or more: 118 (no error flag) when it is full. 0 or less takes the media out.
    MmStatus setContainerForMedia(int mediaId, int containerId, DBtran* tran);
    MmStatus resetContainerByContainerId(int containerId, DBtran* tran);
    MmStatus moveMeidaBetweenContainers(int fromContainerId, int toContainerId, DBtran* tran);
    // Media of the library without a container (library below 1: every non-magnetic media).
    MmStatus getNumMediaToAssignContainer(int libraryId, int& count, DBtran* tran);

    // ---- Pinning --------------------------------------------------------------------------------
    MmStatus setMediaPinned(int mediaId, bool pin, int expireTime, DBtran* tran);
    // Sets the pinned bit and the expiry time; 261 when the media is missing.
    MmStatus setMediaPinned(int mediaId, int expireTime, DBtran* tran);
    MmStatus setMediaUnPinned(int mediaId, DBtran* tran);  // 261 when missing
    // In batches, each in the caller's transaction or its own (committed batches stay).
    MmStatus setMediaPinned(std::vector<unsigned long> mediaIds, bool pin, int expireTime, DBtran* tran);

    // ---- Questions (262 when the count fails) ---------------------------------------------------
    // Whether the media is named by a pending off-site action (KQActionMedia).
    MmStatus IsMediaInPendingAction(int mediaId, bool& pending, DBtran* tran);
    // Whether the media sits in an import/export slot (slot type 2 or 3).
    MmStatus isMediaInIEPort(int mediaId, bool& inPort, DBtran* tran);

    // ---- Pool and group moves --------------------------------------------------------------------
    MmStatus setSpareGroupId(int mediaId, int spareGroupId, DBtran* tran);  // a spare media only
    MmStatus setSpareGroupIdOnly(int mediaId, int spareGroupId, DBtran* tran);
    MmStatus setSpareGroupIdForAssignedMedia(int mediaId, int spareGroupId, DBtran* tran);  // in a group only
    MmStatus setSpareGroupIdBySpareGrp(int fromSpareGroupId, int toSpareGroupId, DBtran* tran);
    MmStatus resetOrigSpareGrpId(int spareGroupId, DBtran* tran);
    // Into a Regular pool of the media's type or a Default pool; otherwise nothing.
    MmStatus setRecycleSpareGroup(int mediaId, int spareGroupId, DBtran* tran);
    // A media in a media group into an Aged pool of its type, remembering the pool it leaves in
    // origSpareGroupId (unless it remembers one already); otherwise nothing.
    MmStatus preventMediaReuse(int mediaId, int spareGroupId, DBtran* tran);
    MmStatus resetSpareGroup(int mediaId, DBtran* tran);                          // own; id 0 nothing
    MmStatus recordOldSpareGroup(int mediaId, int spareGroupId, DBtran* tran);  // own
    // mediaTypeId -1: the write-once counterpart of the media's type (or its own type).
    MmStatus setMediaTypeAsWORM(int mediaId, int mediaTypeId, DBtran* tran);
    // The pool's media outside the library and stuck (0 and 0 when the procedure has no row);
    // never in the caller's transaction. 259 when it fails.
    MmStatus getCountersInSpare(int spareGroupId, int& outsideCount, int& stuckCount, DBtran* tran);
    // Redistribute the library's media on barcode patterns; a failure is only logged (-1).
    MmStatus distributeMediaOnBarcodePatterns(int libraryId, DBtran* tran);
    MmStatus distributeNonSpareMediaOnBarcodePatterns(int libraryId, DBtran* tran);
    // Own; media 0 nothing. 289 when the procedure fails or answers an errorCode of 1 or more.
    MmStatus changeMediaTypeForMedia(int mediaId, int libraryId, int spareGroupId, int mediaTypeId, DBtran* tran);
    // Moves the media (only a spare one when notInMediaGroupOnly) and then, whether it moved or
    // not: takes the target pool's media type when it has one that differs from the source's;
    // into a Deprecated pool (type 8) its volumes become Bad and it Deprecated; out of one its
    // volumes become Full (in a group) or Idle and it Good. No transaction of its own.
    MmStatus moveFromSpareGrpToSpareGrp(int mediaId, int fromSpareGroupId, int toSpareGroupId,
                                        bool notInMediaGroupOnly, DBtran* tran);
    // Own: the first count spare media of the pool (negative: all); 275 when it holds fewer.
    MmStatus moveBetWeenSpares(int count, int fromSpareGroupId, int toSpareGroupId, DBtran* tran);
    MmStatus moveFromSpareGrpToSpareGrp(int fromSpareGroupId, int toSpareGroupId, DBtran* tran);
    // Own: a media of a group back into a pool (not of type 4, 8, 16, 32: 267), no longer aged.
    MmStatus moveFromMedGrpToSpareGrp(int mediaId, int mediaGroupId, int spareGroupId, DBtran* tran);
    // Every volume of the media into the group, the media marked in a group (267 as above).
    MmStatus moveFromSpareGrpToMedGrp(int mediaId, int spareGroupId, int mediaGroupId, DBtran* tran);
    // Own: into a Cleaning pool (267 otherwise; 299 when the library offers no cleaning type).
    MmStatus moveToCleaningGrp(int mediaId, int fromSpareGroupId, int cleaningSpareGroupId, DBtran* tran);

    // ---- Health ---------------------------------------------------------------------------------
    // Adds to NumberOfReUses; over the type's threshold: alert (2001/2012), event 0x2000005D and
    // the media Bad (reason 6), unless usage thresholds are off for the media.
    MmStatus updateReuses(int mediaId, int count, DBtran* tran);
    // Transaction required (109). Sets the time; over the months-in-use threshold: alert and
    // event 0x20000072 (the media stays as it is).
    MmStatus updateLastRestoreTime(int mediaId, long time, DBtran* tran);
    MmStatus updateLastBackupTime(int mediaId, long time, DBtran* tran);
    // Whether the media is Bad, Deprecated or past a threshold of its type or of a side.
    MmStatus isMediaDeprecatable(const MMMedia_t& media, bool& deprecatable, DBtran* tran);
    // True for a media of a virtual tape library while MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL is 1.
    bool shouldIgnoreUsageThresholds(int mediaId, DBtran* tran);
    // Own transaction. The media and its volumes Bad (reason 1 recycles them); a spare media of a
    // library with a Deprecated pool ends Deprecated in it. One alert (2001/2014) with the job.
    // An unknown media answers 0.
    MmStatus setMediaBad(int mediaId, MediaStatusReason reason, long long jobId, DBtran* tran);
    MmStatus setMediaGood(int mediaId, DBtran* tran);
    // Reason 0 becomes 6. Alert and history row only when the update succeeded.
    MmStatus setMediaDeprecated(int mediaId, MediaStatusReason reason, DBtran* tran);
    MmStatus deprecateMedia(MMMedia_t& media, MMSpareGroup_t& pool, DBtran* tran);
    // Own transaction: the volumes full (recycled when recycle); a magnetic media with reason
    // 42013 only its active volumes.
    MmStatus markMediaFull(int mediaId, bool volumeFlag, int reason, long long jobId, bool recycle, DBtran* tran);
    MmStatus markActiveVolsInMediaFull(int mediaId, bool volumeFlag, int reason, long long jobId, bool recycle,
                                       DBtran* tran);
    // Never in the caller's transaction; 259 when the procedure fails.
    MmStatus isMediaStuck(int mediaId, bool& stuck, int& driveId, std::string& driveName, DBtran* tran);
    // Transaction required (109): data written for the media's library history.
    MmStatus updatePhysicalBytesMB(int mediaId, int megabytes, DBtran* tran);

    // ---- Pruning (own transaction when none is given) -------------------------------------------
    // Prunes the jobs of the media older than seconds (negative: all) through
    // ArchDeleteBackupByMedia, then (agedMedia) clears the aged mark and the volumes' byte counts
    // and (recycleVolumes) detaches the volumes of an aged spare media or marks the others full
    // (42021) and recycled. Refusals: 471, 472, 473, 480, 65102, 21001 (verdicts 1 to 6); 20134
    // (database error -1000), 106 (another database error), 259 (fetch, or an unknown verdict).
    // volumeId (when above 0) follows the media side to its new volume. jobs receives the pruned
    // rows when given and agedMedia is false.
    MmStatus deleteAllBackupsFromOldMedia(int mediaId, int seconds, bool& pruned, int& volumeId, bool agedMedia,
                                          bool recycleVolumes, DBtran* tran,
                                          std::vector<ArchDeleteBackupByMedia_t>* jobs);
    // Deletes the chunks of an aged media (retrying three times on 1011, 1012, 1021, 1025, 10 s
    // apart); 410 when some archive files are not aged. The encrypted-trailer bit is cleared in
    // the transaction once the chunks are gone.
    MmStatus cleanAllChunksFromAgedMedia(int mediaId, bool& cleaned, int& volumeId, DBtran* tran);
    // The jobs of the media whose state the procedure changed, and the copy of the last one.
    MmStatus modifyJobStateByMedia(int mediaId, bool allowCopy, std::vector<int>& jobIds, int& copyId, DBtran* tran);
    // Marks the media's jobs for copying again: 1302 to 1305 refusals, 259 failure; 100 nothing
    // to do (0, rolled back).
    MmStatus recopyJobsByMedia(int mediaId, int value, DBtran* tran);

    // ---- Adding and removing (own transaction when none is given, unless said otherwise) --------
    // Adds a media through MMS2AddMedia for the central server's installation domain and writes
    // its movement record (whose failure is only logged). The record's MediaLocation 0 becomes 1
    // and its GUID is taken from guids; mediaId receives the new id. 103/112 (checkValues), an
    // empty barcode -1 with nothing done and no status, 501 no central server, 64030 no
    // installation-domain row, 1301 a barcode of other than letters and digits, 259 otherwise.
    MmStatus addMedia(MMMedia_t& media, int recordingFormatId, const IdentifyGUIDs* guids, int& mediaId, DBtran* tran);
    // A placeholder media (own installation domain, label written) with a generated barcode.
    MmStatus addDummyMedia(MMMedia_t& media, int recordingFormatId, const IdentifyGUIDs* guids, int& mediaId,
                           DBtran* tran);
    // Generates the dummy's barcode (MMS2GetStdAlnBarCodeSP, or "<barcode>_<creation time>_<id>"
    // when the procedure fails) under "ZK_MM_DUMMY_MEDIA_LOCK", inside a write transaction (the
    // caller's or its own) taken before the lock, and writes it. 111/112 for an empty or too long
    // barcode. Adders queue until an earlier adder's transaction has ended, so the procedure sees
    // every barcode given before; a wait past the busy time-out answers 289 (database code 1012).
    MmStatus updateBarcode(int mediaId, MMMedia_t& media, bool flag, DBtran* tran);
    // Writes the barcode and records the change (reason 9) in the state history. Answers 0 once
    // written, even when the history row cannot be.
    MmStatus updateBarcode(int mediaId, const char* barCode, DBtran* tran);
    // Settles a pending off-site action (task engine action 2), prunes every job, deletes the
    // sides with their volumes, frees the slot and drive, then the row. Id 0 answers 0; an
    // unknown media 261.
    MmStatus deleteMedia(int mediaId, DBtran* tran);
    // A deconfigured library: its media deleted or, when kept (in a media group, or the setting
    // MMS2_CONFIG_DO_NOT_DELETE_SCRATCH_MEDIA_DURING_LIBRARY_DECONFIG not 0), detached; the media
    // of its pools re-homed into pools of their own library.
    MmStatus removeAllMedia(int libraryId, DBtran* tran);
    // An uninstalled library: its media deleted or (in a group, of an Aged pool, or kept by the
    // setting at 1) detached; the setting must exist.
    MmStatus removeSpareAndExportMedia(int libraryId, DBtran* tran);
    // Deletes media whose label was never written; removed receives a copy of each.
    MmStatus removeAllBlindMediaWithNoOML(std::list<MMMedia_t>& removed, DBtran* tran);
    // Deletes unused dummy media (no transaction of its own; failures pass over the media).
    MmStatus removeAllDummyMedia(DBtran* tran);
    MmStatus declareMediaUnknown(int libraryId, DBtran* tran);
    MmStatus declareMediaUnknown(const char* barCode, DBtran* tran);
    MmStatus declareMediaInDrivesKnown(int libraryId, DBtran* tran);
    MmStatus changeDummyUniqueId(int mediaId, const char* uniqueId, DBtran* tran);  // 109 for null
    MmStatus changeDummyBarcode(int mediaId, const char* barCode, DBtran* tran);    // 109 for null

private:
    // Where both removals of a library start: its media (read without a transaction) and the
    // scratch-media setting (on tran; a missing entry is 0 when missingIsZero, else a failure).
    MmStatus readLibraryForRemoval(int libraryId, MMMedia_t*& list, int& count, int& setting, bool missingIsZero,
                                   DBtran* tran);
    // Moves the media of the library's pools into pools of their own library.
    MmStatus rehomePoolMedia(int libraryId, DBtran* tran);

    // The volumes of the media after pruning: byte counts, detach or recycle.
    MmStatus settleVolumes(const MMMedia_t& media, bool agedMedia, bool recycleVolumes, bool cleanOnly, DBtran* tran);
    // The side of volumeId when it is above 0 (else 0), read before pruning so followSide can
    // find the volume on it afterwards.
    MmStatus sideOfVolume(int volumeId, int& mediaSideId);
    // The volume now on the side of volumeId, when it was above 0.
    MmStatus followSide(int mediaSideId, int& volumeId);

    // Alerts of the deprecation: a setMediaBad raises its own, once.
    enum class Alert { Raise, Quiet };
    MmStatus setMediaDeprecated(int mediaId, MediaStatusReason reason, DBtran* tran, Alert alert);
    MmStatus deprecateMedia(MMMedia_t& media, MMSpareGroup_t& pool, DBtran* tran, Alert alert);
    MmStatus moveBetweenPools(int mediaId, int fromSpareGroupId, int toSpareGroupId, bool notInMediaGroupOnly,
                              DBtran* tran, Alert alert);
    MmStatus markFull(int mediaId, bool volumeFlag, int reason, long long jobId, bool recycle, bool activeOnly,
                      DBtran* tran);
    // The history row of a media-level change (result ignored).
    void writeHistory(const MMMedia_t& row, int mediaState, int reason);
    // Threshold alert and minor event of a media (library looked up by media, "Unknown" alias).
    void raiseThreshold(const MMMedia_t& row, unsigned long messageId, int total, int threshold, int eventId);
    MmStatus updateTime(const char* setFormat, int mediaId, long time, DBtran* tran);
    MmStatus runBarcodePattern(bool nonSpare, int libraryId, DBtran* tran);

    // One update of MMMedia keyed by the media ("MediaId = n").
    MmStatus updateMedia(int mediaId, const char* set, DBtran* tran);
    // updateMedia in the caller's transaction or its own; id 0 does nothing.
    MmStatus updateMediaOwn(int mediaId, const char* set, DBtran* tran);
    MmStatus updateWhere(const char* where, const char* set, DBtran* tran);
    // One integer column of the media: "column = value" through updateMedia / updateMediaOwn.
    MmStatus setColumn(int mediaId, const char* column, int value, DBtran* tran);
    MmStatus setColumnOwn(int mediaId, const char* column, int value, DBtran* tran);
    // Every media whose column holds from gets to instead.
    MmStatus replaceColumnValue(const char* column, int from, int to, DBtran* tran);
    // A location name to its id: found, or added (used by every export setter).
    MmStatus resolveExportLocation(const char* location, int& exportLocationId, DBtran* tran);
    // Runs `change` on every volume of the media, in list order, in the caller's transaction or an
    // own one, after updating the media with `mediaSet` when one is given; the first failure
    // answers -1.
    using VolumeChange = std::function<MmStatus(MMVolumeDB& volumes, int volumeId, DBtran* tran)>;
    MmStatus changeVolumes(int mediaId, const char* mediaSet, const VolumeChange& change, DBtran* tran);
    // The location setters that also set their volumes' state.
    MmStatus setLocationWithVolumes(int mediaId, const char* set, int volumeState, DBtran* tran);
    // setLocationSlot and setLocationDrive: MediaLocation and LibraryId, the library checked first.
    MmStatus setLocationInLibrary(int mediaId, int libraryId, int location, int volumeState, DBtran* tran);
    // Runs set over the ids in batches of "MediaId IN (...)"; own: a transaction per batch.
    MmStatus updateBatches(const std::vector<std::string>& batches, const char* set, DBtran* tran, bool ownPerBatch);
    MmStatus countMedia(const char* where, int& count, DBtran* tran);
    // Exports the media of where (library or all) with the location and, when above 0, container.
    MmStatus exportAll(const char* where, int libraryId, const char* location, int containerId, DBtran* tran);

    // The list read of the look-ups: WHERE and ORDER BY formatted by the caller.
    MmStatus listBy(char* where, const char* orderBy, MMMedia_t*& list, int& count, DBtran* tran, int line);
};
