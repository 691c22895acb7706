// Libraries: the settings columns, one update each, the attribute words with their side effects,
// the inventory bookkeeping, and the small queries beside them. Texts are formatter arguments
// inside quoted literals, so a quote in them is data; 64-bit values keep their own type.
#include <cstring>

#include "Db/Proc/MMDoesLibHaveDrvWithDeviceIdMismatch.h"
#include "Db/Proc/MMS2GetCapacityAndFreeSpaceOfMagLibrary.h"
#include "Db/Proc/MMS2SetLibraryXMLConfig.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/LongSplit.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Almost every setter writes one row selected by "LibraryId = id". Integer columns go through
// setColumn and formatted SET texts through updateWith, both ending in executeUpdateQuery within
// the caller's transaction. Text setters go through setTextColumn for null and length checks. The
// attribute setters read the row first and, when bit 0x1 of ExtendedAttributes changes, mark
// volumes or media full before writing. Inventory job ids are split into high and low halves
// stored in two columns and joined back on reading. The remaining queries call stored procedures
// or single-row lookups and copy their result fields.
constexpr int kLibSetFullReason = 42000;
constexpr int kLibSetExtendedFullBit = 0x1;
constexpr int kLibSetStandAloneInventory = 5;
constexpr int kLibSetStandAloneGraceSec = 600;

}  // namespace

template <class... Args>
MmStatus MMLibraryDB::updateWith(int libraryId, DBtran* tran, const char* setFormat, Args... args) {
    // The WHERE clause is always the library id, and the SET text is formatted from the caller's
    // format and arguments.
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                              StatementText(*this, setFormat, args...), tran);
}

MmStatus MMLibraryDB::setTextColumn(int libraryId, const char* column, const char* text, int greatest, bool emptyOk,
                                    DBtran* tran) {
    // A null text is refused. With emptyOk false, checkString also vets the text. Then any text
    // longer than `greatest` is refused, e.g. with 32, a 32-character text passes and 33
    // characters fail.
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (!emptyOk && checkString(text, greatest) != 0) return -1;
    if (std::strlen(text) > static_cast<std::size_t>(greatest)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return updateWith(libraryId, tran, "%s = '%s'", column, text);
}

// ---- One column ---------------------------------------------------------------------------------

MmStatus MMLibraryDB::setTURIntervalInSec(int libraryId, int seconds, DBtran* tran) {
    // Integer setters pass the column name and value to setColumn.
    return setColumn(libraryId, "TURIntervalInSec", seconds, tran);
}
MmStatus MMLibraryDB::setDriveCount(int libraryId, int count, DBtran* tran) {
    // Writes the WHERE text directly; the result is the same clause updateWith would build.
    return executeUpdateQuery(StatementText(*this, "LibraryId = %d", libraryId),
                              StatementText(*this, "DriveCount = %d", count), tran);
}
MmStatus MMLibraryDB::setWarningLowWaterMarkMB(int libraryId, int megabytes, DBtran* tran) {
    return setColumn(libraryId, "WarningWaterMark", megabytes, tran);
}
MmStatus MMLibraryDB::setLibraryAttribute(int libraryId, int attribute, DBtran* tran) {
    return setColumn(libraryId, "LibraryAttribute", attribute, tran);
}
MmStatus MMLibraryDB::setMountTimeout(int libraryId, int seconds, DBtran* tran) {
    return setColumn(libraryId, "MountTimeoutSec", seconds, tran);
}
MmStatus MMLibraryDB::setUnmountTimeout(int libraryId, int seconds, DBtran* tran) {
    return setColumn(libraryId, "UnmountTimeoutSec", seconds, tran);
}
MmStatus MMLibraryDB::setUseWithinDaysInSec(int libraryId, long seconds, DBtran* tran) {
    // `long` values use %ld, so they are not narrowed to int.
    return updateWith(libraryId, tran, "%s = %ld", "UseWithinDaysInSec", seconds);
}
MmStatus MMLibraryDB::setDriveCleanInterval(int libraryId, long seconds, DBtran* tran) {
    return updateWith(libraryId, tran, "%s = %ld", "DriveCleanIntervalInSec", seconds);
}
MmStatus MMLibraryDB::setOverwriteTimeInSec(int libraryId, long seconds, DBtran* tran) {
    return updateWith(libraryId, tran, "%s = %ld", "StdAlnMedRetentionTime", seconds);
}
MmStatus MMLibraryDB::setDefaultMediaType(int libraryId, int mediaTypeId, DBtran* tran) {
    return setColumn(libraryId, "DefaultMediaTypeId", mediaTypeId, tran);
}
MmStatus MMLibraryDB::setInventoryInProgress(int libraryId, MmInventoryType type, DBtran* tran) {
    // The enum is stored as its integer value.
    return setColumn(libraryId, "InventoryInProgress", static_cast<int>(type), tran);
}
MmStatus MMLibraryDB::setLastInventoryTime(int libraryId, int time, DBtran* tran) {
    return setColumn(libraryId, "LastFullInventoryTime", time, tran);
}
MmStatus MMLibraryDB::setConvertedToSited(int libraryId, bool converted, DBtran* tran) {
    // The bool is stored as 1 or 0.
    return setColumn(libraryId, "IsConvertedToSited", converted ? 1 : 0, tran);
}
MmStatus MMLibraryDB::setCacheMountPeriod(int libraryId, int seconds, DBtran* tran) {
    return setColumn(libraryId, "CacheMountPeriodInSec", seconds, tran);
}
MmStatus MMLibraryDB::setMagneticReserveSpace(int libraryId, int megabytes, DBtran* tran) {
    return setColumn(libraryId, "MagneticSpaceRsrvInMB", megabytes, tran);
}
MmStatus MMLibraryDB::setThresholdPercentage(int libraryId, int percentage, DBtran* tran) {
    return setColumn(libraryId, "ThresholdPercentage", percentage, tran);
}
MmStatus MMLibraryDB::setThresholdVariation(int libraryId, int variation, DBtran* tran) {
    return setColumn(libraryId, "ThresholdVariation", variation, tran);
}
MmStatus MMLibraryDB::setVTLType(int libraryId, int vtlType, DBtran* tran) {
    return setColumn(libraryId, "VTLType", vtlType, tran);
}
MmStatus MMLibraryDB::setOutOfSpaceAlertInDays(int libraryId, int days, DBtran* tran) {
    return setColumn(libraryId, "OutOfSpaceAlertInDays", days, tran);
}
MmStatus MMLibraryDB::updateNextChkTime(int libraryId, long nextCheckTime, DBtran* tran) {
    return updateWith(libraryId, tran, "%s = %ld", "StdAlnNextChkTime", nextCheckTime);
}
MmStatus MMLibraryDB::updateServiceTime(int libraryId, DBtran* tran) {
    // Stamps the current time in seconds as a 64-bit value.
    return updateWith(libraryId, tran, "%s = %lld", "LastServiceTime", static_cast<long long>(mmdb::nowSeconds()));
}
MmStatus MMLibraryDB::updateMounts(int libraryId, int mounts, DBtran* tran) {
    // The increment is done in SQL rather than by reading first; a negative count lowers the
    // total.
    return updateWith(libraryId, tran, "NumberOfMounts = NumberOfMounts + %d", mounts);
}

// ---- Texts --------------------------------------------------------------------------------------

MmStatus MMLibraryDB::setConfigParam(int libraryId, const char* text, DBtran* tran) {
    // ConfigParams, SerialNumber, WWNNumber and PrivateData accept empty text; FirmwareRevision is
    // also passed through checkString.
    return setTextColumn(libraryId, "ConfigParams", text, 256, true, tran);
}
MmStatus MMLibraryDB::setFirmwareRevision(int libraryId, const char* text, DBtran* tran) {
    return setTextColumn(libraryId, "FirmwareRevision", text, 32, false, tran);
}
MmStatus MMLibraryDB::setSerialNumber(int libraryId, const char* text, DBtran* tran) {
    return setTextColumn(libraryId, "SerialNumber", text, 32, true, tran);
}
MmStatus MMLibraryDB::setWWNNumber(int libraryId, const char* text, DBtran* tran) {
    return setTextColumn(libraryId, "WWNNumber", text, 64, true, tran);
}
MmStatus MMLibraryDB::setPrivateData(int libraryId, const char* text, DBtran* tran) {
    return setTextColumn(libraryId, "PrivateData", text, 256, true, tran);
}
MmStatus MMLibraryDB::setAliasName(int libraryId, const char* alias, DBtran* tran) {
    if (alias == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Aliases of up to 512 characters are accepted; longer ones are refused, not truncated.
    if (std::strlen(alias) > 512) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return updateWith(libraryId, tran, "%s = N'%b'", "AliasName", alias);
}

// ---- Several columns ----------------------------------------------------------------------------

MmStatus MMLibraryDB::setLowWaterMarkMB(int libraryId, int megabytes, DBtran* tran) {
    // The warning mark is derived only when it is still 0: megabytes 20 with WarningWaterMark 0
    // gives 35, and a nonzero mark is kept.
    return updateWith(libraryId, tran,
                      "%s = %d, WarningWaterMark = (CASE WHEN WarningWaterMark = 0 THEN %d + 15 ELSE WarningWaterMark "
                      "END)",
                      "LowWaterMarkMB", megabytes, megabytes);
}
MmStatus MMLibraryDB::setReadRetryIntvlAndAtmpt(int libraryId, long intervalSec, int attempts, DBtran* tran) {
    return updateWith(libraryId, tran, "%s = %ld, %s = %d", "ReadRetryIntervalInSec", intervalSec,
                      "ReadRetryAttempts", attempts);
}
MmStatus MMLibraryDB::setVirtualMailslot(int libraryId, int startElementAddress, int direction, DBtran* tran) {
    // Direction is the second argument but is formatted first.
    return executeUpdateQuery(StatementText(*this, "LibraryId = %d", libraryId),
                              StatementText(*this, "%s = %d, %s = %d", "VMSDirection", direction,
                                            "StartVMSElementAddress", startElementAddress),
                              tran);
}
MmStatus MMLibraryDB::setInventoryJobId(int libraryId, long long jobId, DBtran* tran) {
    long high = 0;
    long low = 0;
    // Splits the 64-bit id into high and low halves, each cast to int for its %d column.
    dLongToLongDB(jobId, &high, &low);
    return updateWith(libraryId, tran, "%s = %d, %s = %d ", "InventoryJobId_h", static_cast<int>(high),
                      "InventoryJobId_l", static_cast<int>(low));
}
MmStatus MMLibraryDB::updateLibraryInfo(MMLibrary_t& rec, DBtran* tran) {
    // Rewrites the identity and hardware columns from rec in one statement keyed by rec.LibraryId;
    // the other settings columns are left as they are.
    return updateWith(rec.LibraryId, tran,
                      "LibraryName = '%s', AliasName = N'%b', LibraryTypeId = %d, BarCodeReaderPresent = %d, "
                      "LibraryVendor = '%s', LibraryModel = '%s', FirmwareRevision = '%s', SerialNumber = '%s', "
                      "WWNNumber = '%s', DriveCount = %d, BaseAddress = %d, ExternalGUID = '%s', PrivateData = '%s'",
                      rec.LibraryName, rec.AliasName, rec.LibraryTypeId, rec.BarCodeReaderPresent, rec.LibraryVendor,
                      rec.LibraryModel, rec.FirmwareRevision, rec.SerialNumber, rec.WWNNumber, rec.DriveCount,
                      rec.BaseAddress, rec.ExternalGUID, rec.PrivateData);
}

// ---- Attribute words ----------------------------------------------------------------------------

MmStatus MMLibraryDB::setLibraryExtendedAttribute(int libraryId, int value, DBtran* tran) {
    MMLibrary_t rec;
    // The current row is read with no transaction. Active magnetic volumes are marked full only
    // when bit 0x1 changes, and the column is written whatever that call returns.
    if (getInfo(libraryId, rec, nullptr) != 0) return -1;
    if ((rec.ExtendedAttributes & kLibSetExtendedFullBit) != (value & kLibSetExtendedFullBit)) {
        MMVolumeDB volumes(*getLogger());
        volumes.markActiveMagneticVolumesFullForLibrary(libraryId, kLibSetFullReason, tran);
    }
    return setColumn(libraryId, "ExtendedAttributes", value, tran);
}

MmStatus MMLibraryDB::setLibraryAttributes(int libraryId, int value, WhichLibraryAttributesFlag which,
                                           DBtran* tran) {
    // Only the mark-full variant reads the row and, when bit 0x1 changes, marks each medium of the
    // library full. A failed media list skips the marking but still writes the column.
    if (which == LIBRARY_ATTRIBUTES_EXTENDED_MARK_FULL) {
        MMLibrary_t rec;
        if (getInfo(libraryId, rec, nullptr) != 0) return -1;
        if ((rec.ExtendedAttributes & kLibSetExtendedFullBit) != (value & kLibSetExtendedFullBit)) {
            MMMediaDB media(*getLogger());
            MMMedia_t* list = nullptr;
            int count = 0;
            if (media.getList(libraryId, list, count, nullptr) == 0) {
                for (int i = 0; i < count; ++i)
                    media.markMediaFull(list[i].MediaId, false, kLibSetFullReason, -1, false, tran);
                media.DeleteList(list, __FILE__, __LINE__);
            }
        }
    }
    // LIBRARY_ATTRIBUTES_LIBRARY writes LibraryAttribute; any other flag writes
    // ExtendedAttributes.
    return setColumn(libraryId, which == LIBRARY_ATTRIBUTES_LIBRARY ? "LibraryAttribute" : "ExtendedAttributes", value,
                     tran);
}

// ---- Inventory bookkeeping ----------------------------------------------------------------------

MmStatus MMLibraryDB::setStdAlnMediaChkInterval(int libraryId, long intervalSec, DBtran* tran) {
    // The next check time is set to now plus the interval first, e.g. now + 3600, and the interval
    // column only if that succeeds; both writes share the caller's transaction.
    if (updateNextChkTime(libraryId, static_cast<long>(mmdb::nowSeconds()) + intervalSec, tran) != 0) return -1;
    return updateWith(libraryId, tran, "%s = %ld", "StdAlnChkIntervalInSec", intervalSec);
}

MmStatus MMLibraryDB::resetAllInventoryInProgress(DBtran* tran) {
    // `LibraryId > 0` limits the reset to rows with a positive id.
    return executeUpdateQuery(StatementText(*this, "%s > %d", "LibraryId", 0),
                              StatementText(*this, "%s = %d", "InventoryInProgress", 0), tran);
}

MmStatus MMLibraryDB::resetAllInventoryInProgressForStandAlone(DBtran* tran) {
    // Clears the flag only for stand-alone libraries still in inventory state 5 whose next check
    // time is more than 600 seconds in the past.
    return executeUpdateQuery(
        StatementText(*this,
                      "(%lld - StdAlnNextChkTime) > %d AND InventoryInProgress = %d AND (LibraryTypeId = %d or "
                      "LibraryTypeId = %d)",
                      static_cast<long long>(mmdb::nowSeconds()), kLibSetStandAloneGraceSec,
                      kLibSetStandAloneInventory, mmdb::library::kTypeStandAlone,
                      mmdb::library::kTypeStandAloneOptical),
        StatementText(*this, "%s = %d", "InventoryInProgress", 0), tran);
}

MmStatus MMLibraryDB::getInventoryJobId(int libraryId, long long* jobId, DBtran* tran) {
    MMLibrary_t rec;
    if (getInfo(libraryId, rec, tran) != 0) return -1;
    // With no inventory in progress, it returns 0 and leaves *jobId untouched.
    if (rec.InventoryInProgress == 0) return 0;
    long long joined = 0;
    longToDlongDB(&joined, rec.InventoryJobId_h, rec.InventoryJobId_l);
    *jobId = joined;
    // A negative joined id returns -1, although *jobId has already been written.
    return joined < 0 ? -1 : 0;
}

MmStatus MMLibraryDB::checkInventoryJobRunning(long long jobId, bool& running, MMLibrary_t& rec, DBtran* tran) {
    running = false;
    long high = 0;
    long low = 0;
    dLongToLongDB(jobId, &high, &low);
    MMLibrary_t* list = nullptr;
    int count = 0;
    // Looks up libraries whose stored halves equal the split job id.
    if (GetListForQuery(StatementText(*this, "InventoryJobId_h = %d AND InventoryJobId_l = %d", static_cast<int>(high),
                                      static_cast<int>(low)),
                        nullptr, list, count, tran, __FILE__, __LINE__) != 0)
        return -1;
    MmStatus answer = 0;
    // Exactly one match sets running and copies the row. No match returns 0 with running false,
    // and several matches return -1 with running false.
    if (count == 1) {
        running = true;
        rec = list[0];
    } else if (count > 1) {
        answer = -1;
    }
    // The list is freed whenever the query succeeded, whatever the count.
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// ---- Description, configuration and queries ---------------------------------------------------

MmStatus MMLibraryDB::setDescription(int libraryId, const char* text, DBtran* tran) {
    return setDescriptionByProcedure("MMLibrary", libraryId, text, tran);
}

MmStatus MMLibraryDB::setLibraryServerXMLConfig(int libraryId, const char* xmlText, DBtran* tran) {
    MMS2SetLibraryXMLConfig call(tran);
    // A null text is sent as an empty string; success needs both a good fetch and a RetCode of 0.
    call.setValues(libraryId, xmlText != nullptr ? xmlText : "");
    if (getOneRow(call, false, -1, 0) != mmdb::db::kOk) return -1;
    return call.getDataPtr()->RetCode == 0 ? 0 : -1;
}

MmStatus MMLibraryDB::isOstrelinStorage(int libraryId, DBtran* tran) {
    MMLibrary_t rec;
    // Returns the lookup status: 0 when the library has a mount path linked to an
    // MMOstrelinStorage row, nonzero when not or on error; the fetched record is discarded.
    return getRowForQuery(StatementText(*this,
                                        "LibraryId = %d  AND EXISTS(SELECT 1 FROM MMMountPath MP INNER JOIN "
                                        "MMOstrelinStorage MS ON MS.MountPathId = MP.MountPathId Where MP.LibraryId = "
                                        "%d)",
                                        libraryId, libraryId),
                          rec, tran);
}

MmStatus MMLibraryDB::getTotalCapacityAndFreeSpaceOnMagLib(int libraryId, long long& totalCapacity,
                                                           long long& freeSpace) {
    // Ids of zero or below are refused with setErrorCode before the procedure runs.
    if (libraryId <= 0) {
        setErrorCode(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMS2GetCapacityAndFreeSpaceOfMagLibrary call(nullptr);
    // Runs with no transaction and isolation type 4.
    call.setIsolationType(4);
    call.setValues(libraryId);
    if (getOneRow(call, false, -1, 0) != mmdb::db::kOk) return -1;
    totalCapacity = call.getDataPtr()->TotalCapacity;
    freeSpace = call.getDataPtr()->SumOfFreeSpaceOnMountPaths;
    return 0;
}

MmStatus MMLibraryDB::doesLibraryHaveDrivesWithDeviceIdMismatch(int libraryId, bool& hasMismatch, DBtran* tran) {
    hasMismatch = false;
    MMDoesLibHaveDrvWithDeviceIdMismatch call(tran);
    call.setValues(libraryId, 0);
    // Any fetch failure is reported as MM_STATUS_FETCH_FAILED, replacing the database code.
    if (getOneRow(call, false, -1, 0) != mmdb::db::kOk) {
        setError(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    // Any positive count from the procedure means a mismatch.
    hasMismatch = call.getDataPtr()->o_hasMismatch > 0;
    return 0;
}

MmStatus MMLibraryDB::libraryHasSiloData(int libraryId, bool& hasSiloData, DBtran* tran) {
    MMVolumeDB volumes(*getLogger());
    // Delegates to the volume DB and returns its status.
    return volumes.getHasSiloDataForLibrary(libraryId, hasSiloData, tran);
}

std::pair<int, std::vector<MMLibrary_t>> MMLibraryDB::getMagLibListByCopyId(int copyId, DBtran* tran) {
    // Magnetic libraries reachable from the copy through data path, drive pool and master pool;
    // the pair is returned exactly as GetVectorForQuery produced it.
    return GetVectorForQuery(StatementText(*this,
                                           "LibraryTypeId = %d AND LibraryId IN ( SELECT MP.LibraryId FROM "
                                           "MMMasterPool MP INNER JOIN MMDrivePool D ON D.MasterPoolId = "
                                           "MP.MasterPoolId INNER JOIN MMDataPath DP ON DP.DrivePoolId = "
                                           "D.DrivePoolId WHERE DP.CopyId = %d )",
                                           mmdb::library::kTypeMagnetic, copyId),
                             nullptr, tran);
}
