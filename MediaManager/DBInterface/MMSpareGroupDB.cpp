/*
 * Keeps the spare groups of each library in table MMSpareGroup, with a type, a media type, water
 * marks, attribute bits and an external GUID. Every creation helper sets type-specific defaults
 * and ends in addSpareGroup, which validates the row, stamps LastUpdateTime and inserts it.
 * Lookups and lists build a WHERE text, in a 4096-byte buffer or a string sized to the text, and
 * pass it to getRowForQuery or GetListForQuery, which hand it to the base templates for
 * MMSpareGroup. Setters write through executeUpdateQuery, keyed on SpareGroupId. Changing the
 * default pool and removing pools run their steps through runInTransaction with the caller's
 * transaction, and copy errors from the helper objects they use into this object.
 */
#include "MediaManager/DBInterface/MMSpareGroupDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMSpareGroupToPatternsDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Serves both as a WHERE text and, in setColumn, as a SET text, since both have the form "column =
// value".
constexpr const char* kWhereId = "%s = %d";
constexpr const char* kWhereLibraryType = "%s = %d AND %s = %d";
constexpr const char* kWhereLibraryTypeMedia = "%s = %d AND %s = %d AND %s = %d";
constexpr const char* kSetName = "%s = N'%b'";

// Widened to long long so that it matches the %lld in the SET texts that stamp LastUpdateTime and
// LowWaterMarkTime.
long long now() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

MMSpareGroupDB::MMSpareGroupDB(MMDebug& logger) { initBase(logger, "MMSpareGroupDB"); }

MMSpareGroupDB::~MMSpareGroupDB() = default;

// ---- Checks and creation ---------------------------------------------------------------------------

MmStatus MMSpareGroupDB::checkValues(const MMSpareGroup_t& row) {
    // Checks run in order and the first failure wins: checkString on the name (up to 768, with its
    // own status), then a row that already has an id or has no library, then a GUID over 33
    // characters. ExternalGUID must be NUL-terminated for strlen.
    if (checkString(row.SpareGroupName, 768) != 0) return -1;
    if (row.SpareGroupId != 0 || row.LibraryId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    if (std::strlen(row.ExternalGUID) > 33) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return 0;
}

MmStatus MMSpareGroupDB::addSpareGroup(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // The caller's row keeps this time stamp even when the insert below fails.
    row.LastUpdateTime = now();
    if (insertRow<MMSpareGroup>(row, tran) != 0) return -1;
    // newId is read back from the row after the insert; on any failure it is left as it was.
    newId = row.SpareGroupId;
    return 0;
}

// Fails when the library has no default pool, so a library gets its default pool before any
// regular one. An empty ExternalGUID inherits the default pool's GUID.
MmStatus MMSpareGroupDB::createRegularSpareGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    MMSpareGroup_t defaultPool;
    if (getDefaultSpareGrp(row.LibraryId, defaultPool, tran) != 0) return -1;
    row.SpareGroupType = SPARE_GROUP_REGULAR;
    if (row.ExternalGUID[0] == '\0') zkstrcpy(row.ExternalGUID, defaultPool.ExternalGUID, sizeof row.ExternalGUID);
    return addSpareGroup(row, newId, tran);
}

// The stored row gets attribute bits 4 and 16, HighWaterMark 0 and UsableSpareCountInLib 0. Only
// on success are the caller's Attributes and HighWaterMark put back. Example: Attributes 1 and
// HighWaterMark 7 are stored as 21 and 0, and the caller sees 1 and 7 again. The type and the
// usable count stay changed in the caller's row.
MmStatus MMSpareGroupDB::createDefaultSpareGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    const int attributes = row.Attributes;
    const int highWaterMark = row.HighWaterMark;
    row.SpareGroupType = SPARE_GROUP_DEFAULT;
    row.Attributes |= 4;
    row.Attributes |= 16;
    row.HighWaterMark = 0;
    row.UsableSpareCountInLib = 0;
    if (addSpareGroup(row, newId, tran) != 0) return -1;
    row.Attributes = attributes;
    row.HighWaterMark = highWaterMark;
    return 0;
}

MmStatus MMSpareGroupDB::createCleaningGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    row.SpareGroupType = SPARE_GROUP_CLEANING;
    // Unlike the default pool, these forced bits and the zero usable count stay in the caller's
    // row.
    row.Attributes |= 4 | 8;
    row.UsableSpareCountInLib = 0;
    return addSpareGroup(row, newId, tran);
}

// Shared by the unidentified, deprecated, foreign, aged and catalog pools: each is stored with
// LowWaterMark -1 and the given type, and otherwise as the caller filled it.
MmStatus MMSpareGroupDB::createOfType(MMSpareGroup_t& row, int& newId, int type, DBtran* tran) {
    row.LowWaterMark = -1;
    row.SpareGroupType = type;
    return addSpareGroup(row, newId, tran);
}

MmStatus MMSpareGroupDB::createUnidentifiedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    return createOfType(row, newId, SPARE_GROUP_UNIDENTIFIED, tran);
}

MmStatus MMSpareGroupDB::createDeprecatedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    return createOfType(row, newId, SPARE_GROUP_DEPRECATED, tran);
}

MmStatus MMSpareGroupDB::createForeignGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    return createOfType(row, newId, SPARE_GROUP_FOREIGN, tran);
}

MmStatus MMSpareGroupDB::createAgedGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    return createOfType(row, newId, SPARE_GROUP_AGED, tran);
}

MmStatus MMSpareGroupDB::createCatalogGrp(MMSpareGroup_t& row, int& newId, DBtran* tran) {
    return createOfType(row, newId, SPARE_GROUP_CATALOG, tran);
}

// ---- One pool --------------------------------------------------------------------------------------

MmStatus MMSpareGroupDB::getInfo(int spareGroupId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    // One byte less than the buffer is passed as the limit, which leaves room for the terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "SpareGroupId", spareGroupId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getInfo(const char* name, int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    // A null name is refused with the null-argument status before any query runs.
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // A name may be up to 768 characters of up to four bytes each: sized to the text.
    std::string where = MMDBsprintfSized("%s = N'%b' AND %s = %d", "SpareGroupName", name, "LibraryId", libraryId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMSpareGroupDB::getInfoByGUID(const char* guid, MMSpareGroup_t& row, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The GUID is matched exactly and is not limited to one library.
    std::string where = MMDBsprintfSized("%s = '%s'", "ExternalGUID", guid);
    return getRowForQuery(where.data(), row, tran);
}

// Finds the library's pool of one type; when none exists, the failure comes from rowForQuery.
MmStatus MMSpareGroupDB::poolOfType(int libraryId, int type, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereLibraryType, "LibraryId", libraryId,
                      "SpareGroupType", type);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getDefaultSpareGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    return poolOfType(libraryId, SPARE_GROUP_DEFAULT, row, tran);
}

MmStatus MMSpareGroupDB::getUnidentifiedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    return poolOfType(libraryId, SPARE_GROUP_UNIDENTIFIED, row, tran);
}

MmStatus MMSpareGroupDB::getDeprecatedGrp(int libraryId, MMSpareGroup_t& row, DBtran* tran) {
    return poolOfType(libraryId, SPARE_GROUP_DEPRECATED, row, tran);
}

MmStatus MMSpareGroupDB::getDefaultSpareGrpByDrivePoolId(int drivePoolId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    // Walks from the drive pool to its master pool, then to the master pool's library, then to
    // that library's default spare group.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SpareGroupId IN (select SP.SpareGroupId from MMSpareGroup as SP, MMMasterPool as MDP, "
                      "MMDrivePool as DP where SP.SpareGroupType = %d AND SP.LibraryId = MDP.LibraryId AND "
                      "MDP.MasterPoolId = DP.MasterPoolId AND DP.DrivePoolId = %d)",
                      SPARE_GROUP_DEFAULT, drivePoolId);
    return getRowForQuery(where, row, tran);
}

// ---- Lists -----------------------------------------------------------------------------------------

MmStatus MMSpareGroupDB::getList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereId, "LibraryId", libraryId);
    // The null ORDER BY leaves the order of the rows to the database.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::listOfType(int libraryId, int type, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereLibraryType, "LibraryId", libraryId,
                      "SpareGroupType", type);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::listOfTypeAndMedia(int libraryId, int type, int mediaTypeId, MMSpareGroup_t*& list,
                                            int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereLibraryTypeMedia, "LibraryId", libraryId,
                      "SpareGroupType", type, "MediaTypeId", mediaTypeId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::getRegSpareList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    return listOfType(libraryId, SPARE_GROUP_REGULAR, list, count, tran);
}

MmStatus MMSpareGroupDB::getRegAndDefSpareList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND (%s = %d OR %s = %d)", "LibraryId",
                      libraryId, "SpareGroupType", SPARE_GROUP_REGULAR, "SpareGroupType", SPARE_GROUP_DEFAULT);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::getForeignGrpList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    return listOfType(libraryId, SPARE_GROUP_FOREIGN, list, count, tran);
}

MmStatus MMSpareGroupDB::getCleaningGrpList(int libraryId, MMSpareGroup_t*& list, int& count, DBtran* tran) {
    return listOfType(libraryId, SPARE_GROUP_CLEANING, list, count, tran);
}

MmStatus MMSpareGroupDB::getRegSpareListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count,
                                               DBtran* tran) {
    return listOfTypeAndMedia(libraryId, SPARE_GROUP_REGULAR, mediaTypeId, list, count, tran);
}

MmStatus MMSpareGroupDB::getCleanGrpListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count,
                                               DBtran* tran) {
    return listOfTypeAndMedia(libraryId, SPARE_GROUP_CLEANING, mediaTypeId, list, count, tran);
}

MmStatus MMSpareGroupDB::getFrgnGrpListByType(int libraryId, int mediaTypeId, MMSpareGroup_t*& list, int& count,
                                              DBtran* tran) {
    return listOfTypeAndMedia(libraryId, SPARE_GROUP_FOREIGN, mediaTypeId, list, count, tran);
}

MmStatus MMSpareGroupDB::getGrpListByMediaType(int libraryId, int mediaTypeId, int spareGroupType,
                                               MMSpareGroup_t*& list, int& count, DBtran* tran) {
    // Looks first for the exact type. Only an empty result for a regular or default request widens
    // the search to the literal type list in(1,2) for the same media type. A non-empty result, or
    // any other type, returns as it is.
    if (listOfTypeAndMedia(libraryId, spareGroupType, mediaTypeId, list, count, tran) != 0) return -1;
    if (count > 0 || (spareGroupType != SPARE_GROUP_REGULAR && spareGroupType != SPARE_GROUP_DEFAULT)) return 0;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s AND %s = %d", "LibraryId",
                      libraryId, "SpareGroupType in(1,2)", "MediaTypeId", mediaTypeId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSpareGroupDB::isSpareGrpOfType(int spareGroupId, int mask, bool& result, DBtran* tran) {
    MMSpareGroup_t row;
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    // Types are tested as bit flags. Example: a mask of REGULAR|DEFAULT is true for a pool of
    // either type.
    result = (row.SpareGroupType & mask) != 0;
    return 0;
}

// ---- Setters ---------------------------------------------------------------------------------------

MmStatus MMSpareGroupDB::setColumn(int spareGroupId, const char* column, int value, DBtran* tran) {
    char set[4096];
    // Writes a single integer column and, unlike the named setters, does not stamp LastUpdateTime.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kWhereId, column, value);
    return executeUpdateQuery(spareGroupId, set, tran);
}

// Checks the name length and stamps LastUpdateTime. setSpareGroupName does neither, but first
// checks that the pool exists.
MmStatus MMSpareGroupDB::renameSpareGroup(int spareGroupId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(name, 768) != 0) return -1;
    std::string set = MMDBsprintfSized("%s = N'%b', %s = %lld", "SpareGroupName", name, "LastUpdateTime", now());
    return executeUpdateQuery(spareGroupId, set.data(), tran);
}

MmStatus MMSpareGroupDB::setSpareGroupName(int spareGroupId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMSpareGroup_t row;
    // The read serves as an existence check: an unknown id fails here instead of reaching an
    // update that matches no row.
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    std::string set = MMDBsprintfSized(kSetName, "SpareGroupName", name);
    return executeUpdateQuery(spareGroupId, set.data(), tran);
}

MmStatus MMSpareGroupDB::setLastUpdateTime(int spareGroupId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %lld", "LastUpdateTime", now());
    return executeUpdateQuery(spareGroupId, set, tran);
}

MmStatus MMSpareGroupDB::setExternalGUID(int spareGroupId, const char* guid, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // No length check here; the 33-character limit is applied only by checkValues at creation.
    std::string set = MMDBsprintfSized("%s = '%s'", "ExternalGUID", guid);
    return executeUpdateQuery(spareGroupId, set.data(), tran);
}

MmStatus MMSpareGroupDB::setLowWaterMark(int spareGroupId, int lowWaterMark, DBtran* tran) {
    // Only values of 0 or more are accepted, and only for pools whose type has the regular,
    // default or cleaning bit. Other pools get kStatusWrongType.
    if (lowWaterMark < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMSpareGroup_t row;
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    if ((row.SpareGroupType & (SPARE_GROUP_REGULAR | SPARE_GROUP_DEFAULT | SPARE_GROUP_CLEANING)) == 0) {
        setError(mmdb::sparegroup::kStatusWrongType);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %lld", "LowWaterMark", lowWaterMark,
                      "LastUpdateTime", now());
    return executeUpdateQuery(spareGroupId, set, tran);
}

MmStatus MMSpareGroupDB::setHighWaterMark(int spareGroupId, int highWaterMark, DBtran* tran) {
    MMSpareGroup_t row;
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    // A positive mark must be above the stored LowWaterMark, while 0 or a negative value skips the
    // comparison. Example: with LowWaterMark 5, 5 is refused, 6 is accepted and 0 is accepted.
    if (highWaterMark > 0 && highWaterMark <= row.LowWaterMark) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return setColumn(spareGroupId, "HighWaterMark", highWaterMark, tran);
}

MmStatus MMSpareGroupDB::setIsLowWaterMark(int spareGroupId, bool flag, DBtran* tran) {
    // Clearing the flag keeps the old LowWaterMarkTime; setting it also stamps that time with the
    // current time.
    if (!flag) return setColumn(spareGroupId, "IsLowWaterMark", 0, tran);
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %lld", "IsLowWaterMark", 1,
                      "LowWaterMarkTime", now());
    return executeUpdateQuery(spareGroupId, set, tran);
}

MmStatus MMSpareGroupDB::setAttributes(int spareGroupId, int attributes, DBtran* tran) {
    MMSpareGroup_t row;
    // Existence check only. The whole attribute value is then replaced, not merged with the stored
    // bits.
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    return setColumn(spareGroupId, "Attributes", attributes, tran);
}

MmStatus MMSpareGroupDB::libraryDefaultMediaType(int libraryId, int mediaTypeId, DBtran* tran) {
    // Uses a library object of its own that shares this object's logger.
    MMLibraryDB libraries(*getLogger());
    return libraries.setDefaultMediaType(libraryId, mediaTypeId, tran);
}

MmStatus MMSpareGroupDB::setMediaType(int spareGroupId, int mediaTypeId, DBtran* tran) {
    MMSpareGroup_t row;
    // The type is read before the write, so a default pool also updates its library's default
    // media type. If that second write fails, the pool's media type is already changed.
    if (getInfo(spareGroupId, row, tran) != 0) return -1;
    if (setColumn(spareGroupId, "MediaTypeId", mediaTypeId, tran) != 0) return -1;
    if (row.SpareGroupType == SPARE_GROUP_DEFAULT) return libraryDefaultMediaType(row.LibraryId, mediaTypeId, tran);
    return 0;
}

// Fills in only pools with MediaTypeId 0 whose type is among kTypesTaken. A cleaning pool gets the
// first cleaning type for the drive type and is skipped when there is none. Every other pool gets
// the drive type's desired media type. The loop stops at the first failure, and the pool list is
// always freed.
MmStatus MMSpareGroupDB::setMediaTypeByDriveType(int libraryId, int driveTypeId, DBtran* tran) {
    static const char* const kFunction = "MMSpareGroupDB::setMediaTypeByDriveType";
    constexpr int kTypesTaken = SPARE_GROUP_REGULAR | SPARE_GROUP_DEFAULT | SPARE_GROUP_FOREIGN |
                                SPARE_GROUP_CLEANING | SPARE_GROUP_AGED;
    MMSpareGroup_t* pools = nullptr;
    int count = 0;
    if (getList(libraryId, pools, count, tran) != 0) return -1;
    MmStatus answer = 0;
    MMMediaTypeDB types(*getLogger());
    for (int i = 0; i < count && answer == 0; ++i) {
        const MMSpareGroup_t& pool = pools[i];
        if ((pool.SpareGroupType & kTypesTaken) == 0 || pool.MediaTypeId != 0) continue;
        int mediaTypeId = 0;
        if (pool.SpareGroupType == SPARE_GROUP_CLEANING) {
            MMMediaType_t* cleaning = nullptr;
            int cleaningCount = 0;
            // The media-type reads pass no transaction, so they run outside the caller's
            // transaction.
            if (types.getCleaningTypesForDrvType(driveTypeId, cleaning, cleaningCount, nullptr) != 0) {
                // Copies the code and text from the media-type object into this one so that the
                // caller sees them.
                getErrCodeAndString(types);
                getLogger()->Debug(kFunction, "Unable to get cleaning media types for drivetype [%d], due to error "
                                              "[%d, %s].",
                                   driveTypeId, getErrorCode(), getLastErrorText());
                answer = -1;
                break;
            }
            // The cleaning list is freed before the skip check, so a skipped pool leaks nothing.
            if (cleaningCount > 0) mediaTypeId = cleaning[0].MediaTypeId;
            types.DeleteList(cleaning, __FILE__, __LINE__);
            if (cleaningCount == 0) {
                getLogger()->Debug(kFunction, "No Cleaning Media Types found for drivetype [%d], skip sparegroup "
                                              "[%d, %s] ...",
                                   driveTypeId, pool.SpareGroupId, pool.SpareGroupName);
                continue;
            }
        } else {
            MMMediaType_t desired;
            if (types.getDesiredMedTypeForDriveType(driveTypeId, desired, nullptr) != 0) {
                getErrCodeAndString(types);
                getLogger()->Debug(kFunction, "Unable to get desired mediatype for drivetype [%d], due to error "
                                              "[%d, %s].",
                                   driveTypeId, getErrorCode(), getLastErrorText());
                answer = -1;
                break;
            }
            mediaTypeId = desired.MediaTypeId;
        }
        if (setColumn(pool.SpareGroupId, "MediaTypeId", mediaTypeId, tran) != 0) {
            answer = -1;
            break;
        }
        if (pool.SpareGroupType == SPARE_GROUP_DEFAULT) {
            MMSpareGroup_t updated;
            // Reads the pool back so that the library gets the media type as it was stored.
            if (getInfo(pool.SpareGroupId, updated, tran) != 0 ||
                libraryDefaultMediaType(updated.LibraryId, updated.MediaTypeId, tran) != 0)
                answer = -1;
        }
    }
    DeleteList(pools, __FILE__, __LINE__);
    return answer;
}

// Renames every deprecated pool, in all libraries, to kRetiredMediaName with one update.
MmStatus MMSpareGroupDB::updateExpiredPoolName(DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SpareGroupType = %d", SPARE_GROUP_DEPRECATED);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetName, "SpareGroupName",
                      mmdb::sparegroup::kRetiredMediaName);
    return updateForQuery<MMSpareGroup>(where, set, tran);
}

// ---- The Default pool and removal ------------------------------------------------------------------

MmStatus MMSpareGroupDB::setAsDefaultSpare(int spareGroupId, DBtran* tran) {
    // Only a regular pool may become the default; the library's current default must exist before
    // anything is written. Both type changes and the removal of pattern links share one
    // transaction.
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMSpareGroup_t chosen;
        if (getInfo(spareGroupId, chosen, use) != 0) return -1;
        if (chosen.SpareGroupType != SPARE_GROUP_REGULAR) {
            setError(mmdb::sparegroup::kStatusWrongType);
            return -1;
        }
        MMSpareGroup_t former;
        if (getDefaultSpareGrp(chosen.LibraryId, former, use) != 0) return -1;
        // The chosen pool and the former default swap types, so that the library keeps a single
        // default pool.
        if (setColumn(spareGroupId, "SpareGroupType", SPARE_GROUP_DEFAULT, use) != 0 ||
            setColumn(former.SpareGroupId, "SpareGroupType", SPARE_GROUP_REGULAR, use) != 0)
            return -1;
        MMSpareGroupToPatternsDB links(*getLogger());
        // Once the chosen pool is the default, its pattern links are deleted.
        if (links.deleteBySpareGroupId(spareGroupId, use) != 0) {
            getErrCodeAndString(links);
            return -1;
        }
        return 0;
    });
}

void MMSpareGroupDB::raiseRemovedAlert(int spareGroupId) {
    MMAlertsDB alert(*getLogger());
    alert.SetSparePoolId(spareGroupId);
    alert.ClearCondition(true);
    // Sends the removed-pool condition for this pool id, after the condition has been set to
    // clear.
    alert.SendAlert(mmdb::sparegroup::kAlertId, mmdb::sparegroup::kAlertConditionRemoved, 0, false);
}

MmStatus MMSpareGroupDB::removeSpareGroup(int spareGroupId, DBtran* tran) {
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMDataPathDB paths(*getLogger());
        int used = 0;
        // Refuses while any data path counts this pool, with kStatusUsedByDataPath and that
        // status's text. Otherwise the pattern links go first, then the row.
        if (paths.getListCountBySpareGroup(spareGroupId, used, use) != 0) {
            getErrCodeAndString(paths);
            return -1;
        }
        if (used > 0) {
            char text[2048];
            getErrorStringForCode(mmdb::sparegroup::kStatusUsedByDataPath, text, sizeof text);
            setError(mmdb::sparegroup::kStatusUsedByDataPath, text);
            return -1;
        }
        MMSpareGroupToPatternsDB links(*getLogger());
        if (links.deleteBySpareGroupId(spareGroupId, use) != 0) {
            getErrCodeAndString(links);
            return -1;
        }
        char where[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SpareGroupId = %d", spareGroupId);
        return deleteForQuery<MMSpareGroup>(where, use);
    });
    if (answer != 0) return -1;
    // The alert follows only a successful removal. When called from deleteSpareGroup or
    // removeAllSpares, it is raised inside their transaction step.
    raiseRemovedAlert(spareGroupId);
    return 0;
}

MmStatus MMSpareGroupDB::deleteSpareGroup(int spareGroupId, bool force, DBtran* tran) {
    // Unless force is set, only these types may be deleted. Pools whose type has none of the
    // kMediaStay bits first move their media to the library's default pool. Example: a regular
    // pool's media move to the default pool, while a foreign pool's media stay where they are.
    constexpr int kDeletable = SPARE_GROUP_REGULAR | SPARE_GROUP_DEPRECATED | SPARE_GROUP_FOREIGN |
                               SPARE_GROUP_CLEANING | SPARE_GROUP_AGED;
    constexpr int kMediaStay = SPARE_GROUP_UNIDENTIFIED | SPARE_GROUP_DEPRECATED | SPARE_GROUP_FOREIGN |
                               SPARE_GROUP_CLEANING;
    // Declared outside the step so that the event after it can still use the pool's name and
    // library.
    MMSpareGroup_t pool;
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        if (getInfo(spareGroupId, pool, use) != 0) return -1;
        if (!force && (pool.SpareGroupType & kDeletable) == 0) {
            setError(mmdb::sparegroup::kStatusWrongType);
            return -1;
        }
        if ((pool.SpareGroupType & kMediaStay) == 0) {
            MMSpareGroup_t defaultPool;
            if (getDefaultSpareGrp(pool.LibraryId, defaultPool, use) != 0) return -1;
            MMMediaDB media(*getLogger());
            if (media.setSpareGroupIdBySpareGrp(spareGroupId, defaultPool.SpareGroupId, use) != 0) {
                getErrCodeAndString(media);
                return -1;
            }
        }
        return removeSpareGroup(spareGroupId, use);
    });
    if (answer != 0) return -1;
    MMDebug& event = *getLogger();
    event.setLibraryId(pool.LibraryId);
    event << pool.SpareGroupName;
    // The deletion event is logged only after the whole step succeeded.
    event.InfoEvent(mmdb::sparegroup::kEventDeleted, 0, 0);
    return 0;
}

MmStatus MMSpareGroupDB::removeAllSpares(int libraryId, DBtran* tran) {
    MMSpareGroup_t* pools = nullptr;
    int count = 0;
    // The list of pools is read outside the transaction, and each pool's media list is read
    // outside it too.
    if (getList(libraryId, pools, count, nullptr) != 0) return -1;
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMMediaDB media(*getLogger());
        for (int i = 0; i < count; ++i) {
            const int poolId = pools[i].SpareGroupId;
            MMMedia_t* list = nullptr;
            int mediaCount = 0;
            if (media.getListInSpareGrp(poolId, list, mediaCount, nullptr) != 0) {
                getErrCodeAndString(media);
                return -1;
            }
            MmStatus step = 0;
            // Deletes media one by one and stops at the first failure. The list is freed before
            // that failure is reported.
            for (int m = 0; m < mediaCount && step == 0; ++m) step = media.deleteMedia(list[m].MediaId, use);
            media.DeleteList(list, __FILE__, __LINE__);
            // After its media are deleted, the pool's references as an original spare group are
            // reset, and then the pool itself is removed.
            if (step != 0 || media.resetOrigSpareGrpId(poolId, use) != 0) {
                getErrCodeAndString(media);
                return -1;
            }
            if (removeSpareGroup(poolId, use) != 0) return -1;
        }
        return 0;
    });
    // The pool list is freed whether the step succeeded or not.
    DeleteList(pools, __FILE__, __LINE__);
    return answer;
}

// ---- Generic operations ----------------------------------------------------------------------------

MmStatus MMSpareGroupDB::getRowForQuery(char* where, MMSpareGroup_t& row, DBtran* tran) {
    return rowForQuery<MMSpareGroup>(where, row, tran);
}

MmStatus MMSpareGroupDB::GetListForQuery(char* where, char* orderBy, MMSpareGroup_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMSpareGroup>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMSpareGroupDB::executeUpdateQuery(int spareGroupId, char* set, DBtran* tran) {
    char where[4096];
    // The caller's SET text is applied only to the one pool with this id.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SpareGroupId = %d", spareGroupId);
    return updateForQuery<MMSpareGroup>(where, set, tran);
}

void MMSpareGroupDB::DeleteList(MMSpareGroup_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
