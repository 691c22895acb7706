// MMDriveDB: usage counters, their thresholds, the cleaning flag and the cleaning list.
#include "Db/Tbl/MMDriveType.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMasterPool.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDriveHistoryDB.h"
#include "MediaManager/DBInterface/MMDriveTypeDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Bit of LibraryAttribute that lets a passed usage threshold mark the drive as needing cleaning;
// getListToClean also accepts a library with this bit or bit 0x1.
constexpr int kCleanOnThresholdAttribute = 0x2000;
// Bit of LibraryAttribute that also marks the drive broken, and only when the hard-error threshold
// is passed.
constexpr int kBrokenOnThresholdAttribute = 0x400;
constexpr const char* kDriveCounterModule = "DRIVEDB ";

// Each value is a row index into both kDriveThresholdTexts and kDriveCounterFields, so the rows of
// those tables must stay in this order: soft errors 0, hard errors 1, minutes 2.
enum DriveCounterKind : int { kSoftErrorCounter, kHardErrorCounter, kMinutesCounter };

// The log texts of a marking that could not be done, per counter.
struct DriveThresholdTexts {
    const char* masterPoolUnread;  // master pool, drive
    const char* libraryUnread;     // library, drive
    const char* cleaningFailed;    // drive, library
    const char* brokenFailed;      // drive, library (hard errors only)
};

// The format arguments are, in order, (MasterPoolId, DriveId) for the first text and (DriveId,
// LibraryId) for the last two, as markOnThreshold passes them. brokenFailed is null for soft
// errors and minutes, and markOnThreshold reads it only for the hard-error kind.
constexpr DriveThresholdTexts kDriveThresholdTexts[] = {
    {"Failed to fetch the info for MasterPool [%d], so not setting the drive[%d] as cleaning required on threshold",
     "Failed to fetch the info for Library [%d], so not setting the drive [%d] as cleaning required on threshold",
     "Encountered a soft error that caused the drive to exceeded a threshold, but failed mark driveid [%d] in "
     "LibraryId [%d] as requiring cleaning",
     nullptr},
    {"Failed to fetch the info for MasterPool [%d], so not setting the drive [%d] as cleaning required and Broken on "
     "threshold",
     "Failed to fetch the info for Library [%d]Not setting the drive[%d] as cleaning required and Broken on threshold",
     "Encountered a hard error that caused the drive to exceeded a threshold, but failed mark driveid [%d] in "
     "LibraryId [%d] as requiring cleaning",
     "Encountered a hard error that caused the drive to exceeded a threshold, but failed mark driveid [%d] in "
     "LibraryId [%d] as broken"},
    {"Failed to fetch the info for MasterPool [%d], so not setting the drive [%d] as cleaning required on threshold",
     "Failed to fetch the info for Library [%d], so not setting the drive [%d] as cleaning required on threshold",
     "The minutes used exceeded a threshold, but failed mark driveid [%d] in LibraryId [%d] as requiring cleaning",
     nullptr},
};

// Whether a count pair goes beyond its thresholds with n more (a threshold of 0 or below is off).
// 64-bit, so counts near the top of the 32-bit range compare correctly.
bool driveThresholdPassed(int sinceThreshold, int since, int lifeThreshold, int life, int n) {
    // The sum is strict: with sinceThreshold 100 and since 98, n 3 gives 100 < 101 and passes,
    // while n 2 gives 100 < 100 and does not. Either pair passing is enough. Widening first keeps
    // since 2147483647 plus n 1 from overflowing int.
    return (sinceThreshold > 0 && static_cast<long long>(sinceThreshold) < static_cast<long long>(since) + n) ||
           (lifeThreshold > 0 && static_cast<long long>(lifeThreshold) < static_cast<long long>(life) + n);
}

// The counter pair of a kind and its two thresholds.
struct DriveCounterFields {
    int MMDrive_t::*since;
    int MMDrive_t::*life;
    int MMDriveType_t::*sinceThreshold;
    int MMDriveType_t::*lifeThreshold;
};

// Member pointers pick the drive's two counters and the drive type's two thresholds for each kind,
// in DriveCounterKind order.
constexpr DriveCounterFields kDriveCounterFields[] = {
    {&MMDrive_t::NumSoftErrsSinceClean, &MMDrive_t::NumSoftErrsLifeTime, &MMDriveType_t::SoftErrsSinceCleanThreshold,
     &MMDriveType_t::SoftErrsLifeTimeThreshold},
    {&MMDrive_t::NumHardErrsSinceClean, &MMDrive_t::NumHardErrsLifeTime, &MMDriveType_t::HardErrsSinceCleanThreshold,
     &MMDriveType_t::HardErrsLifeTimeThreshold},
    {&MMDrive_t::MinutesUsedSinceClean, &MMDrive_t::MinutesUsedLifeTime, &MMDriveType_t::MtsUsedSinceCleanThreshold,
     &MMDriveType_t::MtsUsedLifeTimeThreshold},
};

// kind indexes the table directly, so it must be one of the three DriveCounterKind values. The
// test uses the counts as read, before this update adds n.
bool driveCounterPassed(const MMDrive_t& drive, const MMDriveType_t& type, int kind, int n) {
    const DriveCounterFields& f = kDriveCounterFields[kind];
    return driveThresholdPassed(type.*f.sinceThreshold, drive.*f.since, type.*f.lifeThreshold, drive.*f.life, n);
}

// Reads the drive and its type in tran: whether both were read and n more passes a threshold.
bool readAndTestDriveCounter(MMDriveDB& drives, int driveId, int n, int kind, MMDrive_t& drive, DBtran* tran) {
    // The type reader shares this object's logger. Both reads use tran. A failed type read only
    // yields false: its error state is not copied into drives, and the caller still runs its
    // update.
    MMDriveTypeDB types(*drives.getLogger());
    MMDriveType_t type;
    return drives.getInfo(driveId, drive, tran) == 0 && types.getInfo(drive.DriveTypeId, type, tran) == 0 &&
           driveCounterPassed(drive, type, kind, n);
}

// Seconds from mmdb::nowSeconds, widened to match the %lld of the SET and WHERE texts.
long long driveCountersNow() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

// ---- Lifetime counts ------------------------------------------------------------------------------

MmStatus MMDriveDB::updateRestores(int driveId, int n, DBtran* tran) {
    // The history row is written first with no transaction and its result ignored. The lifetime
    // count is then added in the SET expression itself, so the database adds n to the stored value
    // rather than to a copy read here.
    MMDriveHistoryDB history(*getLogger());
    history.updateRestores(driveId, n);
    return updateDrive(driveId, MMDBsprintfSized("NumRestoresLifeTime = NumRestoresLifeTime + %d", n), tran);
}

MmStatus MMDriveDB::updateBackups(int driveId, int n, DBtran* tran) {
    MMDriveHistoryDB history(*getLogger());
    history.updateBackups(driveId, n);
    return updateDrive(driveId, MMDBsprintfSized("NumBackupsLifeTime = NumBackupsLifeTime + %d", n), tran);
}

MmStatus MMDriveDB::updateMounts(int driveId, int n, DBtran* tran) {
    MMDriveHistoryDB history(*getLogger());
    history.updateMounts(driveId, n);
    return updateDrive(driveId, MMDBsprintfSized("NumMountsLifeTime = NumMountsLifeTime + %d", n), tran);
}

// ---- Thresholds -----------------------------------------------------------------------------------

void MMDriveDB::markOnThreshold(const MMDrive_t& drive, int counterKind, DBtran* readTran, DBtran* tran) {
    // The master pool and the library are read in readTran, and the marks are written in tran. If
    // either read fails, the failure is logged with the kind's text and nothing is marked. The
    // broken and cleaning marks are independent: one failing does not stop the other, and neither
    // changes the caller's result.
    const DriveThresholdTexts& texts = kDriveThresholdTexts[counterKind];
    MMDebug& logger = *getLogger();
    MMMasterPoolDB masterPools(logger);
    MMMasterPool_t masterPool;
    if (masterPools.getInfo(drive.MasterPoolId, masterPool, readTran) != 0) {
        logger.DebugMM(1, 0, kDriveCounterModule, -1, -1, texts.masterPoolUnread, drive.MasterPoolId, drive.DriveId);
        return;
    }
    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    if (libraries.getInfo(masterPool.LibraryId, library, readTran) != 0) {
        logger.DebugMM(1, 0, kDriveCounterModule, -1, -1, texts.libraryUnread, masterPool.LibraryId, drive.DriveId);
        return;
    }
    // Broken is tried before cleaning. setBroken also sets offline reason 1, which
    // setCleaningRequired's reason write then replaces when bit 0x2000 is set too.
    if (counterKind == kHardErrorCounter && (library.LibraryAttribute & kBrokenOnThresholdAttribute) != 0 &&
        setBroken(drive.DriveId, tran) != 0)
        logger.DebugMM(1, 0, kDriveCounterModule, -1, -1, texts.brokenFailed, drive.DriveId, library.LibraryId);
    if ((library.LibraryAttribute & kCleanOnThresholdAttribute) != 0 && setCleaningRequired(drive.DriveId, tran) != 0)
        logger.DebugMM(1, 0, kDriveCounterModule, -1, -1, texts.cleaningFailed, drive.DriveId, library.LibraryId);
}

// The history row is written first. If the drive or its type cannot be read, marking is skipped,
// but the counters are still incremented. Marking reads the master pool and library outside any
// transaction (readTran null) and writes in the caller's.
MmStatus MMDriveDB::updateSoftErrors(int driveId, int n, DBtran* tran) {
    MMDriveHistoryDB history(*getLogger());
    history.updateSoftErrors(driveId, n);
    MMDrive_t drive;
    if (readAndTestDriveCounter(*this, driveId, n, kSoftErrorCounter, drive, tran))
        markOnThreshold(drive, kSoftErrorCounter, nullptr, tran);
    return updateDrive(driveId,
                       MMDBsprintfSized("NumSoftErrsSinceClean = NumSoftErrsSinceClean + %d, NumSoftErrsLifeTime = "
                                        "NumSoftErrsLifeTime + %d",
                                        n, n),
                       tran);
}

// Unlike soft errors, a failed drive or type read here answers -1 and counts nothing, and a failed
// type read copies the type reader's status into this object. History is written only after the
// soft-state check, so a soft-disabled drive gets no history row either.
MmStatus MMDriveDB::updateHardErrors(int driveId, int n, DBtran* tran) {
    MMDrive_t drive;
    if (getInfo(driveId, drive, tran) != 0) return -1;
    MMDriveTypeDB types(*getLogger());
    MMDriveType_t type;
    if (types.getInfo(drive.DriveTypeId, type, tran) != 0) {
        getErrCodeAndString(types);
        return -1;
    }
    // A soft-disabled drive's errors are not its own (the drive is being serviced).
    if (drive.DriveSoftState == 0) return 0;
    MMDriveHistoryDB history(*getLogger());
    history.updateHardErrors(driveId, n);
    // Here the master pool and library are read in the caller's transaction.
    if (driveCounterPassed(drive, type, kHardErrorCounter, n))
        markOnThreshold(drive, kHardErrorCounter, tran, tran);
    return updateDrive(driveId,
                       MMDBsprintfSized("NumHardErrsSinceClean = NumHardErrsSinceClean + %d, NumHardErrsLifeTime = "
                                        "NumHardErrsLifeTime + %d",
                                        n, n),
                       tran);
}

// The VTL test runs outside the caller's transaction (tran null); the threshold reads and the
// update use tran. No history row is written for minutes. Whether or not thresholds are tested,
// the counters are always incremented.
MmStatus MMDriveDB::updateMinutesUsed(int driveId, int n, DBtran* tran) {
    if (!shouldIgnoreUsageThresholds(driveId, nullptr)) {
        MMDrive_t drive;
        if (readAndTestDriveCounter(*this, driveId, n, kMinutesCounter, drive, tran))
            markOnThreshold(drive, kMinutesCounter, tran, tran);
    }
    return updateDrive(driveId,
                       MMDBsprintfSized("MinutesUsedSinceClean = MinutesUsedSinceClean + %d, MinutesUsedLifeTime = "
                                        "MinutesUsedLifeTime + %d",
                                        n, n),
                       tran);
}

// The count is 1 only when the drive's master pool belongs to a library with a nonzero VTLType and
// MMConfigs holds MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL with value 1. A failed count answers
// false, so the thresholds are tested after all.
bool MMDriveDB::shouldIgnoreUsageThresholds(int driveId, DBtran* tran) {
    int count = 0;
    if (countWhere(MMDBsprintfSized("DriveId = %d AND MasterPoolId in (select MasterPoolId from MMMasterPool with "
                                    "(readuncommitted) where LibraryId in (select LibraryId from MMLibrary with "
                                    "(readuncommitted) where VTLType <> 0)) AND EXISTS (select top 1 value from "
                                    "MMConfigs where name = 'MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL' and value = 1)",
                                    driveId),
                   count, tran) != 0)
        return false;
    return count != 0;
}

// ---- Cleaning -------------------------------------------------------------------------------------

MmStatus MMDriveDB::setCleaningRequired(int driveId, DBtran* tran) {
    // A drive already needing cleaning answers 0 with no write and no event, so repeated threshold
    // passes post only one alert. The event carries the drive as read before the update.
    MMDrive_t drive;
    if (getInfo(driveId, drive, tran) != 0) return -1;
    if (drive.CleaningRequired == 1) return 0;
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d", "CleaningRequired", 1, "OfflineReason",
                                     DRIVE_OFFLINE_REASON_CLEANING_REQUIRED, "DriveOfflineReasonEventId",
                                     offlineEventId(DRIVE_OFFLINE_REASON_CLEANING_REQUIRED)),
                    tran) != 0)
        return -1;
    // The state-history hook is skipped for disk-library drives (type 10001).
    if (drive.DriveTypeId != kMagneticDriveTypeId)
        updateStateHistory(driveId, 0, DRIVE_OFFLINE_REASON_CLEANING_REQUIRED, false);
    postInfoEvent(drive, mmdb::driveevent::kCleaningRequired, true, tran);
    return 0;
}

// A drive not needing cleaning answers 0 without recomputing the reason or posting.
MmStatus MMDriveDB::unsetCleaningRequired(int driveId, DBtran* tran) {
    MMDrive_t drive;
    if (getInfo(driveId, drive, tran) != 0) return -1;
    if (drive.CleaningRequired == 0) return 0;
    if (updateDrive(driveId, MMDBsprintfSized("%s = %d", "CleaningRequired", 0), tran) != 0) return -1;
    // The reason is recomputed after the flag is cleared, so cleaning (3) no longer applies. That
    // result is ignored; the event is posted with raiseAlert false either way.
    unsetOfflineReason(driveId, tran);
    postInfoEvent(drive, mmdb::driveevent::kCleaningDone, false, tran);
    return 0;
}

MmStatus MMDriveDB::updateCleaningTime(int driveId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %lld", "LastCleantime", driveCountersNow()), tran);
}

MmStatus MMDriveDB::updateServiceTime(int driveId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %lld", "LastServiceTime", driveCountersNow()), tran);
}

// The clean is counted in history before the update, even when the update fails. Only the
// since-cleaning counters, the flag and the clean time are reset; lifetime counts stay.
MmStatus MMDriveDB::resetCleaningCounters(int driveId, DBtran* tran) {
    MMDriveHistoryDB history(*getLogger());
    history.updateCleans(driveId, 1);
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d, %s = %d, %s = %lld", "CleaningRequired", 0,
                                     "NumSoftErrsSinceClean", 0, "NumHardErrsSinceClean", 0, "MinutesUsedSinceClean",
                                     0, "LastCleanTime", driveCountersNow()),
                    tran) != 0)
        return -1;
    // The reason recompute's result is ignored. Because an update matching no drive succeeds, the
    // final read is what turns a missing drive into 261.
    unsetOfflineReason(driveId, tran);
    MMDrive_t drive;
    return getInfo(driveId, drive, tran);
}

// One time value is written to both the clean and service times so they agree. Broken and every
// counter go back to 0.
MmStatus MMDriveDB::resetAllCounters(int driveId, DBtran* tran) {
    const long long now = driveCountersNow();
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d, %s = %d, "
                                     "%s = %d, %s = %lld, %s = %lld, %s = %d",
                                     "CleaningRequired", 0, "NumRestoresLifeTime", 0, "NumBackupsLifeTime", 0,
                                     "NumMountsLifeTime", 0, "NumSoftErrsSinceClean", 0, "NumSoftErrsLifeTime", 0,
                                     "NumHardErrsSinceClean", 0, "NumHardErrsLifeTime", 0, "MinutesUsedSinceClean", 0,
                                     "MinutesUsedLifeTime", 0, "LastCleanTime", now, "LastServiceTime", now,
                                     "DriveBroken", 0),
                    tran) != 0)
        return -1;
    unsetOfflineReason(driveId, tran);
    MMDrive_t drive;
    return getInfo(driveId, drive, tran);
}

// One now serves both differences. For example, with minSecondsSinceService 3600, a service
// exactly 3600 seconds ago is excluded because the test is strict; with DriveCleanIntervalInSec
// 86400, a clean 90000 seconds ago qualifies. The attribute mask is 0x2001, so either bit
// suffices. No order is given, so the list comes back in DriveId order.
MmStatus MMDriveDB::getListToClean(MMDrive_t*& list, int& count, int minSecondsSinceService, DBtran* tran) {
    const long long now = driveCountersNow();
    // The drive columns are qualified: unqualified, LastServiceTime would name the library's column.
    return listWhere(
        MMDBsprintfSized(
            "DriveId NOT IN (Select DriveId from MMResource) AND MasterPoolId in (select MP.MasterPoolId from "
            "MMMasterPool as MP, MMLibrary as L where MMDrive.DriveEnabled = %d AND MMDrive.DriveSoftState = %d AND "
            "((%lld - MMDrive.LastServiceTime) > %d)  AND L.LibraryTypeId = %d AND L.LibraryId = MP.LibraryId AND "
            "(L.DriveCleanIntervalInSec < (%lld - MMDrive.LastCleantime) AND  MMDrive.CleaningRequired = 1) AND 0 <> "
            "(L.LibraryAttribute & %d))",
            1, 1, now, minSecondsSinceService, 1, now, kCleanOnThresholdAttribute | 0x1),
        nullptr, list, count, tran);
}
