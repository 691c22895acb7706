#pragma once

// Spare pools: the pools of scratch media of a library (table MMSpareGroup). Each pool has one
// type (SpareGroupType, one bit of SpareGroupType below) that decides what the rest of the
// service does with it: the Default pool takes in the media of deleted pools and fixes the
// library's default media type, the Deprecated pool collects retired media, and so on.
//
//   MMSpareGroupDB pools(log);
//   MMSpareGroup_t pool;
//   if (pools.getInfo(id, pool, tran) == 0) show(pool.SpareGroupName);
//
// Every operation answers 0, or -1 with the reason in the error state; failures of the objects
// called are taken over. Reads without a transaction run at isolation type 4. Names, GUIDs and
// other texts are data: quotes and '%' in them are characters. One object serves one caller at
// a time; it keeps nothing but the error state of the last failure.

#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// MMSpareGroup.SpareGroupType: distinct bits, so that one mask tests several types.
enum SpareGroupType : int {
    SPARE_GROUP_REGULAR = 1,
    SPARE_GROUP_DEFAULT = 2,
    SPARE_GROUP_UNIDENTIFIED = 4,
    SPARE_GROUP_DEPRECATED = 8,
    SPARE_GROUP_FOREIGN = 16,
    SPARE_GROUP_CLEANING = 32,
    SPARE_GROUP_AGED = 64,
    SPARE_GROUP_CATALOG = 128,
};

namespace mmdb::sparegroup {
inline constexpr int kStatusWrongType = 267;
inline constexpr int kStatusUsedByDataPath = 445;
inline constexpr int kAlertId = 2001;
inline constexpr int kAlertConditionRemoved = 2010;
inline constexpr int kEventDeleted = 0x20000057;
inline constexpr const char* kRetiredMediaName = "Retired Media";
}  // namespace mmdb::sparegroup

class MMSpareGroupDB : public MMBaseDB {
public:
    explicit MMSpareGroupDB(MMDebug& logger);
    ~MMSpareGroupDB() override;

    // ---- Checks --------------------------------------------------------------------------------
    // A name of 1 to 768 characters (111, 112), SpareGroupId 0 and LibraryId set (103), a GUID of
    // at most 33 characters (112).
    MmStatus checkValues(const MMSpareGroup_t& row);

    // ---- Creation: the row comes back as stored, newId is its SpareGroupId ---------------------
    // Checks, stamps LastUpdateTime now and inserts (264 duplicate, 288 other failure).
    MmStatus addSpareGroup(MMSpareGroup_t& row, int& newId, DBtran* tran);
    // Type 1; an empty GUID takes the library's Default pool's (261, row untouched, without one).
    MmStatus createRegularSpareGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    // Type 2, stored with Attributes bits 4 and 16 added and HighWaterMark 0; on success the
    // caller's row gets its own Attributes and HighWaterMark back.
    MmStatus createDefaultSpareGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    // Type 32 with Attributes bits 4 and 8 added.
    MmStatus createCleaningGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    // Types 4, 8, 16, 64 and 128, each with LowWaterMark -1.
    MmStatus createUnidentifiedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    MmStatus createDeprecatedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    MmStatus createForeignGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    MmStatus createAgedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);
    MmStatus createCatalogGrp(MMSpareGroup_t& row, int& newId, DBtran* tran);

    // ---- One pool (261 when none matches or the read fails; the row is then untouched) ---------
    MmStatus getInfo(int spareGroupId, MMSpareGroup_t& row, DBtran* tran);
    // By name within the library; 109 for null.
    MmStatus getInfo(const char* name, int libraryId, MMSpareGroup_t& row, DBtran* tran);
    MmStatus getInfoByGUID(const char* guid, MMSpareGroup_t& row, DBtran* tran);  // null: 109
    // The library's first pool of type Default (2), Unidentified (4), Deprecated (8).
    MmStatus getDefaultSpareGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran);
    MmStatus getUnidentifiedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran);
    MmStatus getDeprecatedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran);
    // The Default pool of the library the drive pool lies in.
    MmStatus getDefaultSpareGrpByDrivePoolId(int drivePoolId, MMSpareGroup_t& row, DBtran* tran);

    // ---- Lists of a library's pools (SpareGroupId order; null and 0 when none) ------------------
    MmStatus getList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getRegSpareList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getRegAndDefSpareList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getForeignGrpList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getCleaningGrpList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getRegSpareListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getCleanGrpListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus getFrgnGrpListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count, DBtran* tran);
    // The library's pools of the type and media type. When none is found for type 1 or 2, the
    // pools of either type 1 or 2 with that media type.
    MmStatus getGrpListByMediaType(int libraryId, int mediaTypeId, int spareGroupType, MMSpareGroup_t*& list,
                                   int& count, DBtran* tran);
    // Whether the pool's SpareGroupType shares a bit with mask; result untouched on failure.
    MmStatus isSpareGrpOfType(int spareGroupId, int mask, bool& result, DBtran* tran);

    // ---- Setters (single updates: no row matched is success, 289 on failure) -------------------
    // Checked name (109 null, 111, 112) and LastUpdateTime now.
    MmStatus renameSpareGroup(int spareGroupId, const char* name, DBtran* tran);
    // The pool must exist (261); the name is not checked and LastUpdateTime stays. 109 for null.
    MmStatus setSpareGroupName(int spareGroupId, const char* name, DBtran* tran);
    MmStatus setLastUpdateTime(int spareGroupId, DBtran* tran);
    // Unchecked text; 109 for null.
    MmStatus setExternalGUID(int spareGroupId, const char* guid, DBtran* tran);
    // 103 for a negative value (nothing read); 267 for a pool not of type 1, 2 or 32. Also stamps
    // LastUpdateTime.
    MmStatus setLowWaterMark(int spareGroupId, int lowWaterMark, DBtran* tran);
    // 103 for a positive value not above the pool's LowWaterMark; 0 and negative always pass.
    MmStatus setHighWaterMark(int spareGroupId, int highWaterMark, DBtran* tran);
    // Raised: IsLowWaterMark 1 and LowWaterMarkTime now; cleared: IsLowWaterMark 0. The pool is not
    // read first.
    MmStatus setIsLowWaterMark(int spareGroupId, bool flag, DBtran* tran);
    // The whole Attributes value; the pool must exist (261).
    MmStatus setAttributes(int spareGroupId, int attributes, DBtran* tran);
    // The pool's media type; a Default pool's also becomes its library's default media type.
    MmStatus setMediaType(int spareGroupId, int mediaTypeId, DBtran* tran);
    // Every pool of the library of type 1, 2, 16, 32 or 64 without a media type gets one that
    // fits the drive type: the first cleaning type for a Cleaning pool (a drive type without
    // one leaves the pool as it is), the desired type for the others. No transaction of its own.
    MmStatus setMediaTypeByDriveType(int libraryId, int driveTypeId, DBtran* tran);
    // Names every Deprecated pool "Retired Media".
    MmStatus updateExpiredPoolName(DBtran* tran);

    // ---- The Default pool and removal (own transaction when none is given) ----------------------
    // Makes a Regular pool (267 otherwise) the library's Default pool: the former Default becomes
    // Regular, the new one loses its barcode-pattern links. 261 when the library has no Default.
    MmStatus setAsDefaultSpare(int spareGroupId, DBtran* tran);
    // Deletes the pool row and its pattern links, then raises the alert that the pool was removed
    // (also for a pool without a row). 445 while a data path uses the pool: nothing deleted, no
    // alert. Moves no media.
    MmStatus removeSpareGroup(int spareGroupId, DBtran* tran);
    // Without force only pools of type 1, 8, 16, 32 or 64 (267 otherwise). Media of pools other
    // than types 4, 8, 16 and 32 move to the library's Default pool first; then removeSpareGroup
    // and the pool-deleted event.
    MmStatus deleteSpareGroup(int spareGroupId, bool force, DBtran* tran);
    // For each pool of the library: deletes its media that are in no media group, clears the
    // media's memory of the pool, removes the pool.
    MmStatus removeAllSpares(int libraryId, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL -----------------------
    MmStatus getRowForQuery(char* where, MMSpareGroup_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMSpareGroup_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // One update of the pool's row.
    MmStatus executeUpdateQuery(int spareGroupId, char* set, DBtran* tran);
    void DeleteList(MMSpareGroup_t*& list, const char* file, int line);

private:
    MmStatus createOfType(MMSpareGroup_t& row, int& newId, int type, DBtran* tran);
    MmStatus poolOfType(int libraryId, int type, MMSpareGroup_t& row, DBtran* tran);
    MmStatus listOfType(int libraryId, int type, MMSpareGroup_t*& list, int& count, DBtran* tran);
    MmStatus listOfTypeAndMedia(int libraryId, int type, int mediaTypeId, MMSpareGroup_t*& list, int& count,
                                DBtran* tran);
    MmStatus setColumn(int spareGroupId, const char* column, int value, DBtran* tran);
    MmStatus libraryDefaultMediaType(int libraryId, int mediaTypeId, DBtran* tran);
    void raiseRemovedAlert(int spareGroupId);
};
