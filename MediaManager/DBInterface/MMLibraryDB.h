#pragma once

// Libraries: one row of table MMLibrary per tape, optical, stand-alone, disk or library-server
// library. The class adds, removes and renames libraries, finds the library behind a drive,
// pool, media, mount path, slot, device or controller, lists the libraries that background work
// walks, and counts a library's slots, drives and media.
//
//   MMLibraryDB libraries(log);
//   MMLibrary_t library;
//   if (libraries.getInfoBySlot(slotId, library, tran) == 0) show(library.AliasName);
//
// Every operation answers 0, or -1 with the status in the object (getErrorCode(), the table
// layer's text and database code). A failed look-up leaves the caller's record as it was; a
// failed list leaves a null list and count 0. Lists come ordered by LibraryId and are freed with
// DeleteList. One object serves one caller at a time; it keeps nothing but the error state.

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

struct IdentifyGUIDs;

// What the media created for a library's new-media slots are.
struct IdentifyMedParams {
    int LibraryId = 0;
    int MediaTypeId = 0;
    int SpareGroupId = 0;
};

// Library types and bits the library operations test or set.
namespace mmdb::library {
inline constexpr int kTypeMagnetic = 3;          // disk library
inline constexpr int kTypeStandAlone = 4;        // 4 and 5 are stand-alone
inline constexpr int kTypeStandAloneOptical = 5;
inline constexpr int kTypeNoVendorModel = 8;     // vendor, model and firmware not required
inline constexpr int kTypeDeconfigured = 9;
inline constexpr int kSubTypeLibraryServer = 3;
inline constexpr int kStatusGroupWithoutDrivePool = 923;
inline constexpr int kStatusDrivePoolsRemain = 255;
inline constexpr int kStatusDrivesRemain = 257;
inline constexpr int kStatusTaskManagerRemoval = 1036;
inline constexpr int kRemovedEvent = 0x200000FF;
inline constexpr int kTaskManagerDestinationsEvent = 0x200000F5;
}  // namespace mmdb::library

// The kind of inventory running in a library (column InventoryInProgress): 0 none; 5 the check
// of a stand-alone library; other values are stored as given.
enum MmInventoryType : int {
    MM_INVENTORY_NONE = 0,
    MM_INVENTORY_STAND_ALONE_CHECK = 5,
};

// The attribute column setLibraryAttributes writes.
enum WhichLibraryAttributesFlag : int {
    LIBRARY_ATTRIBUTES_LIBRARY = 0,               // LibraryAttribute
    LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL = 1,    // ExtendedAttributes; bit 0x1 flipping marks the media full
    LIBRARY_ATTRIBUTES_EXTENDED = 2,              // ExtendedAttributes alone (so is any other value)
};

// Counts of one library (getExtenedInfo).
struct ExtendedLibraryInfo {
    int TotalSlots = 0;          // slots of the library's bays
    int OccupiedSlots = 0;       // those occupied
    int TotalDrives = 0;         // drives of the library's master pools
    int OccupiedDrives = 0;      // those occupied
    int MediaInLibrary = 0;      // OccupiedSlots + OccupiedDrives
    int ZorvakMediaInSlots = 0;  // slots whose IsZorvakMedia is 1
    int DiscoveredMedia = 0;     // media rows of the library
};

class MMLibraryDB : public MMBaseDB {
public:
    explicit MMLibraryDB(MMDebug& logger);
    ~MMLibraryDB() override;

    // ---- The record -----------------------------------------------------------------------------
    // The checks before an insert, in order: name 1..128 (111 empty, 112 longer), alias at most
    // 512 bytes (112), vendor 1..16 and model 1..32 and firmware at most 32 unless the type is
    // 8, serial number at most 32, WWN at most 64, GUID at most 33 (112), LibraryId set or
    // LibraryTypeId 0 (103).
    MmStatus checkValues(const MMLibrary_t& rec);
    // Checks and inserts; the record then holds the row as stored and libraryId its new id. A
    // failure leaves both as given (264 duplicate, 288 other).
    MmStatus addLibrary(MMLibrary_t& rec, int& libraryId, DBtran* tran);
    // Id 0 is success with no statement; deleting no row is success.
    MmStatus removeLibrary(int libraryId, DBtran* tran);
    // Sets AliasName: null 109, empty 111, longer than 512 bytes 112 (nothing written).
    MmStatus renameLibrary(int libraryId, const char* aliasName, DBtran* tran);
    // Does nothing: no state-history row is written through it.
    void updateStateHistory(int libraryId, int state, int reason);

    // ---- Installation --------------------------------------------------------------------------
    // Installs the library the record describes (LibraryName is the name prefix) in one
    // transaction (its own when given none): the type's time-outs and cache period, the install
    // attributes, the name prefix followed by the new id (112 over 128 characters), an alias made
    // from vendor, model and id when none is given (the name for a disk library), and the spare
    // pools the type needs; the Default Scratch pool takes scratchPoolGUID (null: 109, nothing
    // written) and the low watermark of MMS2_CONFIG_LOW_WATERMARK_THRESHOLD (20 when unset). On
    // success the record holds the stored row; success or not, its Descript is null on return.
    MmStatus installLibrary(MMLibrary_t& rec, const char* scratchPoolGUID, int& libraryId, DBtran* tran);

    // ---- Removal -------------------------------------------------------------------------------
    // Uninstalls the library in one transaction (its own when given none): refused with 257
    // while drives, 255 while drive pools belong to it (nothing changed). Its scratch, aged,
    // spare and exported media are cleared first, each step committed on its own and tried again
    // on lock answers (setting DA_CONFIG_NUMBER_OF_RETRY_ON_LOCK tries, 2 by default); then its
    // bays and spare pools go, the row is deleted, or kept as a deconfigured library (type 9)
    // while media still name it, and the task manager forgets it. Posts 0x200000FF with its
    // alerts after the commit. A deconfigured library loses its media and row, with no event.
    MmStatus uninstallLibrary(int libraryId, DBtran* tran);
    // The library's media, then its row; no transaction of its own.
    MmStatus removeDeconfiguredLibrary(int libraryId, DBtran* tran);
    // Through procedure RunTMRemoveLibrary: 1036 with the procedure's text when it refuses;
    // 0x200000F5 posted when it names destinations.
    MmStatus RemoveLibraryFromTM(int libraryId, DBtran* tran);
    MmStatus setLibraryTypeId(int libraryId, int libraryTypeId, DBtran* tran);

    // ---- States and status reasons (no transaction of their own) -----------------------------------
    // A library is online while soft-on, enabled and not broken. Turning it on posts 0x2000002D
    // (no alert) when it is then online with an active controller that counts as online, and
    // recomputes the status reason. Turning it off stores the reason (46001 for disabling) and,
    // when it was online with such a controller, stamps the offline time and posts 0x2000002E.
    // A call on a library already in the state changes nothing (setSoftStateDisabled excepted:
    // it always writes). A library-server library whose reason is 40070 is turned on only with
    // force.
    MmStatus setSoftStateEnabled(int libraryId, DBtran* tran, bool force);
    MmStatus setSoftStateDisabled(int libraryId, int reasonCode, DBtran* tran);
    MmStatus setEnabled(int libraryId, DBtran* tran);
    MmStatus setDisabled(int libraryId, DBtran* tran);
    // Broken with reason 46002; no event.
    MmStatus setBroken(int libraryId, DBtran* tran);
    // Good: both error counters zeroed and the service time stamped; the reason stays.
    MmStatus setGood(int libraryId, DBtran* tran);
    void isLibraryOnline(const MMLibrary_t& rec, bool& online);
    // A failed read: 261 with online untouched.
    MmStatus isLibraryOnline(int libraryId, bool& online, DBtran* tran);
    MmStatus isLibraryOnlineByMasterPoolId(int masterPoolId, bool& online, DBtran* tran);
    // Stores the reason and its event id only over a replaceable reason (0, 40070, 41001-41004,
    // 41006-41009, 46000-46005); over another the call succeeds and writes nothing.
    MmStatus setStatusString(int libraryId, int reasonCode, DBtran* tran);
    // After a library or controller comes on: 46002 for a broken library, 46005 for a soft-off
    // one (and nothing more); else 46005 when it has no active controller online and no reason
    // yet (309 is left in the error state while answering 0), else 46003.
    MmStatus resetStatusString(int libraryId, DBtran* tran);
    // The reason on every library the host reaches through a controller not of type 4 (no guard,
    // no event id). The sub-query names MMHost without joining it, so an empty host table matches
    // no library.
    MmStatus setStatusStringForHost(int clientId, int reasonCode, DBtran* tran);
    MmStatus setOffLineTimeStamp(int libraryId, DBtran* tran);
    // Adds to the error counter (and to the library's history, outside the transaction). Over the
    // type's threshold (0 or less: none) the reason becomes 46002 and, with LibraryAttribute
    // 0x400, the library broken, before the counter is added.
    MmStatus updateSoftErrors(int libraryId, int count, DBtran* tran);
    MmStatus updateHardErrors(int libraryId, int count, DBtran* tran);
    // Reads the library's regular and default spare pools with their media and counters; changes
    // nothing. A failed read leaves its status here.
    void checkSpareLowWaterMark(int libraryId, DBtran* tran);

    // ---- Events --------------------------------------------------------------------------------
    // Posts the library's event: 0x200000FF (removed) with its alias, any other id with its alias
    // and the name of the client of the controller's host (nothing posted when those cannot be
    // read; their status is copied here). With raiseAlert, 0x2000002D, 0x2000002E and 0x200000FF
    // go out with flags 256 and the library alert (2001/2002; for a removed disk library also
    // 2001/2011), else with flags 0.
    void postInfoEvent(const MMLibrary_t& rec, int libraryControllerId, int messageId, bool raiseAlert,
                       DBtran* tran);

    // ---- One library by what the caller holds ------------------------------------------------
    // No row, or a failed read: 261 with the record untouched.
    MmStatus getInfo(int libraryId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfo(const char* libraryName, MMLibrary_t& rec, DBtran* tran);           // null: 109
    MmStatus getInfoByAliasName(const char* aliasName, MMLibrary_t& rec, DBtran* tran);  // null: 109
    MmStatus getInfoBySerialNumber(const char* serialNumber, MMLibrary_t& rec, DBtran* tran);  // null: 109
    MmStatus getInfoByLibCtrlId(int libraryControllerId, MMLibrary_t& rec, DBtran* tran);      // 0: 103
    // Null: 109; 34 characters or more: 112 with no statement.
    MmStatus getInfoByGUID(const char* guid, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoByDrvPoolId(int drivePoolId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoBySpareGrpId(int spareGroupId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoByReservationId(int reservationId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoByMountPathId(int mountPathId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoByMasterPoolId(int masterPoolId, MMLibrary_t& rec, DBtran* tran);
    // The three below use a scalar sub-select; when it gives several rows the database refuses
    // the statement and the read fails with 261.
    MmStatus getInfoByDriveId(int driveId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoBySlot(int slotId, MMLibrary_t& rec, DBtran* tran);
    MmStatus getInfoByDeviceId(int deviceId, MMLibrary_t& rec, DBtran* tran);
    // The media group's library through its drive pool: the group's read status when it cannot
    // be read; 923 when the group has no drive pool.
    MmStatus getInfoByMedGrpId(int mediaGroupId, MMLibrary_t& rec, DBtran* tran);
    // The library of the media: the media read's status when it cannot be read.
    MmStatus getInfoByMediaId(int mediaId, MMLibrary_t& rec, DBtran* tran);

    // ---- Lists of libraries (ordered by LibraryId) --------------------------------------------
    // Libraries with a controller on the host.
    MmStatus getListOnLibAgent(int clientId, MMLibrary_t*& list, int& count, DBtran* tran);
    // Libraries with a controller of type 2 on the host.
    MmStatus getListOfRsmLibraryOnLibAgent(int clientId, MMLibrary_t*& list, int& count, DBtran* tran);
    MmStatus getListOnAllLibAgents(MMLibrary_t*& list, int& count, DBtran* tran);
    MmStatus getListOfNonMagneticLibrary(MMLibrary_t*& list, int& count, DBtran* tran);
    // Enabled libraries of type 1 or 2 whose controllers are all inactive and whose next check
    // time is 0 or lies more than intervalMinutes before now.
    MmStatus getListOfOfflineLibrary(MMLibrary_t*& list, int& count, int intervalMinutes, DBtran* tran);
    // Usable libraries that need a stuck-media clean-up, on one host's controllers (client id
    // > 0) or every host's (0); only libraries with an active controller in soft state 1.
    MmStatus getListOfLibForRemoveStuckMedia(int clientId, MMLibrary_t*& list, int& count, DBtran* tran);
    MmStatus getListOfOpticalLibraryForHost(int clientId, MMLibrary_t*& list, int& count, DBtran* tran);
    MmStatus getListOfLSLibrary(MMLibrary_t*& list, int& count, DBtran* tran);

    // ---- Counts and type tests -----------------------------------------------------------------
    // All seven counts zeroed, then filled in field order; the first failing count's status and
    // text are taken over and the counts already filled stay.
    MmStatus getExtenedInfo(int libraryId, ExtendedLibraryInfo& info, DBtran* tran);
    void isLibraryStandAlone(int libraryTypeId, bool& result);  // 4 or 5
    void isLibraryMagnetic(int libraryTypeId, bool& result);    // 3

    // ---- Media of a library ------------------------------------------------------------------------
    // Creates media for the library's new-media slots (occupied storage slots with a media of this
    // system but no media row), the first count of them by slot id, each in the parameters' pool
    // with the library's highest recording format for the type, recorded in its slot; then the
    // library's media are redistributed by barcode pattern once. Skipped: barcodes ending in
    // "_DUPLICATE_LS" after other characters, and (without guids) barcodes that another slot or a
    // media bears. guids[i], when given, names the i-th slot's barcode and GUID. 335 no new-media
    // slot, 281 no recording format. All in one transaction (its own when given none); identified
    // counts the media created.
    MmStatus identifyNewMedia(const IdentifyMedParams& params, const IdentifyGUIDs* guids, int count,
                              int& identified, DBtran* tran);
    // As identifyNewMedia for the given slot ids (every one examined; ids that are no new-media
    // slot are skipped), without the duplicate-mark rule or the redistribution. Null ids: -1 alone.
    MmStatus identifyNewMediaBySlotId(const IdentifyMedParams& params, const int* slotIds, int count,
                                      int& identified, DBtran* tran);
    // Media outside the library at the export location for each barcode that no slot and no media
    // bears, in the pool (0 or less: the library's default pool, then one redistribution by
    // barcode pattern). Fails only when the pool cannot be read; each barcode stands alone and,
    // without a caller's transaction, is committed by itself.
    MmStatus createMediaForShelf(int libraryId, int spareGroupId, std::list<std::string> barcodes,
                                 int exportLocationId, int& created, DBtran* tran);
    // The same for the barcodes the database generates from the pattern (MMS2GenerateBarCode).
    MmStatus createMediaForShelf(int libraryId, int spareGroupId, const char* barcodePattern, int count,
                                 int exportLocationId, int& created, DBtran* tran);
    // Types 1-3 keep their media in, 4 and 5 outside; any other type 265.
    MmStatus shouldMediaBeIn(int libraryTypeId, bool& in);
    // The placeholder media of a drive pool of a stand-alone library: outside the library, in the
    // spare pool, of the library's default media type (else the pool's: 390 when it has none),
    // with a generated barcode. 281 when the pool's drives write no format. Own transaction.
    MmStatus identifyDummyMedia(int libraryId, int drivePoolId, int spareGroupId, int& mediaId, DBtran* tran);

    // ---- Settings (single updates; no row matched is success, 289 on failure) ------------------
    MmStatus setTURIntervalInSec(int libraryId, int seconds, DBtran* tran);
    MmStatus setDriveCount(int libraryId, int count, DBtran* tran);
    MmStatus setWarningLowWaterMarkMB(int libraryId, int megabytes, DBtran* tran);
    MmStatus setLibraryAttribute(int libraryId, int attribute, DBtran* tran);
    MmStatus setMountTimeout(int libraryId, int seconds, DBtran* tran);
    MmStatus setUnmountTimeout(int libraryId, int seconds, DBtran* tran);
    MmStatus setUseWithinDaysInSec(int libraryId, long seconds, DBtran* tran);
    MmStatus setDriveCleanInterval(int libraryId, long seconds, DBtran* tran);
    MmStatus setOverwriteTimeInSec(int libraryId, long seconds, DBtran* tran);   // StdAlnMedRetentionTime
    MmStatus setDefaultMediaType(int libraryId, int mediaTypeId, DBtran* tran);
    MmStatus setInventoryInProgress(int libraryId, MmInventoryType type, DBtran* tran);
    MmStatus setLastInventoryTime(int libraryId, int time, DBtran* tran);
    MmStatus setConvertedToSited(int libraryId, bool converted, DBtran* tran);
    MmStatus setCacheMountPeriod(int libraryId, int seconds, DBtran* tran);
    // The library table carries no MagneticSpaceRsrvInMB column: this answers 289.
    MmStatus setMagneticReserveSpace(int libraryId, int megabytes, DBtran* tran);
    MmStatus setThresholdPercentage(int libraryId, int percentage, DBtran* tran);
    MmStatus setThresholdVariation(int libraryId, int variation, DBtran* tran);
    MmStatus setVTLType(int libraryId, int vtlType, DBtran* tran);
    MmStatus setOutOfSpaceAlertInDays(int libraryId, int days, DBtran* tran);
    MmStatus updateNextChkTime(int libraryId, long nextCheckTime, DBtran* tran);  // StdAlnNextChkTime
    MmStatus updateServiceTime(int libraryId, DBtran* tran);                     // LastServiceTime = now
    MmStatus updateMounts(int libraryId, int mounts, DBtran* tran);              // adds to NumberOfMounts
    // Texts: null 109; longer than the column 112 (ConfigParams 256, SerialNumber 32, WWNNumber
    // 64, PrivateData 256 characters, AliasName 512 bytes); FirmwareRevision 1..32 (111 empty).
    MmStatus setConfigParam(int libraryId, const char* text, DBtran* tran);
    MmStatus setFirmwareRevision(int libraryId, const char* text, DBtran* tran);
    MmStatus setSerialNumber(int libraryId, const char* text, DBtran* tran);
    MmStatus setWWNNumber(int libraryId, const char* text, DBtran* tran);
    MmStatus setPrivateData(int libraryId, const char* text, DBtran* tran);
    MmStatus setAliasName(int libraryId, const char* alias, DBtran* tran);
    // The low watermark; a warning watermark of 0 becomes the low watermark plus 15.
    MmStatus setLowWaterMarkMB(int libraryId, int megabytes, DBtran* tran);
    MmStatus setReadRetryIntvlAndAtmpt(int libraryId, long intervalSec, int attempts, DBtran* tran);
    MmStatus setVirtualMailslot(int libraryId, int startElementAddress, int direction, DBtran* tran);
    // Names, type, vendor, model, firmware, serial, WWN, drive count, base address, GUID and
    // private data of the record, unchecked.
    MmStatus updateLibraryInfo(MMLibrary_t& rec, DBtran* tran);
    // ExtendedAttributes; when bit 0x1 flips, the library's active disk volumes are marked full
    // first (reason 42000), whatever the update then does. 261 for a library that is not there.
    MmStatus setLibraryExtendedAttribute(int libraryId, int value, DBtran* tran);
    // The attribute word which names; with LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL a flip of bit 0x1
    // first marks every media of the library full (reason 42000).
    MmStatus setLibraryAttributes(int libraryId, int value, WhichLibraryAttributesFlag which, DBtran* tran);
    // Next check time = now + interval, then the interval (the first stays when the second fails).
    MmStatus setStdAlnMediaChkInterval(int libraryId, long intervalSec, DBtran* tran);

    // ---- Inventory bookkeeping -----------------------------------------------------------------
    MmStatus setInventoryJobId(int libraryId, long long jobId, DBtran* tran);
    // The job id while an inventory is in progress; output untouched when none is; -1 without a
    // status for a negative id.
    MmStatus getInventoryJobId(int libraryId, long long* jobId, DBtran* tran);
    // The library running the job: running and the record when exactly one; -1 without a status
    // (running false) when two or more carry it.
    MmStatus checkInventoryJobRunning(long long jobId, bool& running, MMLibrary_t& rec, DBtran* tran);
    MmStatus resetAllInventoryInProgress(DBtran* tran);
    // Stand-alone libraries whose check inventory is marked more than 600 seconds after its time.
    MmStatus resetAllInventoryInProgressForStandAlone(DBtran* tran);

    // ---- Description, configuration and queries ------------------------------------------------
    // Through procedures MMS2SetDescription and MMS2SetLibraryXMLConfig: -1 without a status when
    // the call fails or refuses. A null text stores empty texts.
    MmStatus setDescription(int libraryId, const char* text, DBtran* tran);
    MmStatus setLibraryServerXMLConfig(int libraryId, const char* xmlText, DBtran* tran);
    // 0 when a mount path of the library has cloud storage; -1 with 261 otherwise.
    MmStatus isOstrelinStorage(int libraryId, DBtran* tran);
    // Outside any transaction. Library id 0 or less: 103 without the error flag; a failed call:
    // -1 without a status, outputs untouched.
    MmStatus getTotalCapacityAndFreeSpaceOnMagLib(int libraryId, long long& totalCapacity, long long& freeSpace);
    // 259 when the procedure gives no row.
    MmStatus doesLibraryHaveDrivesWithDeviceIdMismatch(int libraryId, bool& hasMismatch, DBtran* tran);
    // The volume object's answer; its status stays there.
    MmStatus libraryHasSiloData(int libraryId, bool& hasSiloData, DBtran* tran);
    // Disk libraries holding a data path of the copy.
    std::pair<int, std::vector<MMLibrary_t>> getMagLibListByCopyId(int copyId, DBtran* tran);

    // ---- Generic row operations on MMLibrary ---------------------------------------------------
    // The WHERE and SET texts are trusted SQL: callers pass ready fragments, never outside input.
    MmStatus getRowForQuery(char* where, MMLibrary_t& rec, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMLibrary_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    std::pair<int, std::vector<MMLibrary_t>> GetVectorForQuery(char* where, char* orderBy, DBtran* tran);
    // No row matched is success; 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMLibrary_t*& list, const char* file, int line);

private:
    MmStatus setColumn(int libraryId, const char* column, int value, DBtran* tran);
    template <class... Args>
    MmStatus updateWith(int libraryId, DBtran* tran, const char* setFormat, Args... args);
    MmStatus setTextColumn(int libraryId, const char* column, const char* text, int greatest, bool emptyOk,
                           DBtran* tran);
    // Soft state or enabled flag on; guarded: not for a library-server library that is down.
    MmStatus turnOn(int libraryId, int MMLibrary_t::*flag, const char* column, bool guarded, DBtran* tran);
    void postOnlineIfControllerOnline(const MMLibrary_t& before, int libraryId, DBtran* tran);
    MmStatus takeOfflineIfControllerOnline(const MMLibrary_t& before, DBtran* tran);
    MmStatus addErrors(int libraryId, int count, bool hard, DBtran* tran);
    // Whether exactly one slot and no media bear the barcode; false when a look-up fails.
    bool barcodeIsNew(const char* barcode, bool& isNew);
    MmStatus identifySlots(const IdentifyMedParams& params, const IdentifyGUIDs* guids, const int* slotIds, int count,
                           int& identified, DBtran* tran);
    // One row, or the list, for a WHERE text formatted from the format and the arguments.
    template <class... Args>
    MmStatus lookUp(DBtran* tran, MMLibrary_t& rec, const char* format, Args... args);
    template <class... Args>
    MmStatus listOf(DBtran* tran, MMLibrary_t*& list, int& count, const char* format, Args... args);
};
