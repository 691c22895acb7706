#pragma once

// The service's integer settings: the rows of table MMConfigs, one value per setting name.
// Reads a whole row or a bare value by name, updates a value by name, lists the table, and
// reads and writes thirteen settings of the service through accessors with fixed names. It never
// inserts or deletes a setting: whatever installs the database puts the rows in place.
//
//   MMDebug log;
//   MMConfigsDB configs(log);
//   int lowWaterMark = mmdb::configkey::kLowWatermarkThresholdDefault;
//   configs.getConfigParamValue(mmdb::configkey::kLowWatermarkThreshold, lowWaterMark, nullptr);
//
// A failed read answers -1 with 261 and leaves the caller's value as it was; the database code
// (getDBError()) is 100 when the setting has no row. Updating a setting that has no row changes
// nothing and succeeds. Nothing is cached: every read goes to the database.

#include "Db/Tbl/MMConfigs.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Setting names, and the value each reader applies when its read fails. Names are matched
// exactly as the rows hold them ("PATITIONS" included).
namespace mmdb::configkey {

// Largest number of partitions one host may carry; 50 without a row.
inline constexpr const char kMaxPartitionsOnMA[] = "MMCONFIG_BRIMWELL_MAX_PATITIONS_ON_MA";
inline constexpr int kMaxPartitionsOnMADefault = 50;
// 0: post the drive-online event for drives of library-server libraries; 1 (default): do not.
inline constexpr const char kSuppressDriveOnlineEventForLsLibrary[] = "MMCONFIG_SUPPRESS_DRIVE_ONLINE_EVENT_FOR_LS_LIBRARY";
inline constexpr int kSuppressDriveOnlineEventForLsLibraryDefault = 1;
// 1: drives and media of virtual tape libraries ignore their usage thresholds (read in a
// sub-query; no row or any other value: thresholds apply).
inline constexpr const char kIgnoreThresholdsForVtl[] = "MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL";
// Low watermark of the spare pool created with a new library.
inline constexpr const char kLowWatermarkThreshold[] = "MMS2_CONFIG_LOW_WATERMARK_THRESHOLD";
inline constexpr int kLowWatermarkThresholdDefault = 20;
// Tries of the lock-retried clean-up steps of library removal; a value below 1 counts as 1.
inline constexpr const char kNumberOfRetryOnLock[] = "DA_CONFIG_NUMBER_OF_RETRY_ON_LOCK";
inline constexpr int kNumberOfRetryOnLockDefault = 2;
// Whether spare media of a library being deconfigured are kept (no default: see the readers).
inline constexpr const char kDoNotDeleteScratchMediaDuringLibraryDeconfig[] =
    "MMS2_CONFIG_DO_NOT_DELETE_SCRATCH_MEDIA_DURING_LIBRARY_DECONFIG";
// 0 (default): an export request still in phase 10 is not complete.
inline constexpr const char kMediaExportRequestUnblock[] = "MMCONFIG_MEDIA_EXPORT_REQUEST_UNBLOCK";
inline constexpr int kMediaExportRequestUnblockDefault = 0;
// Megabytes a disk media side must have free beyond its reserve (no default: a failed read fails
// the check).
inline constexpr const char kMinMpFreeSpaceOverReserveLimit[] = "RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT";
// Non-zero allows automatic reconstruction of a deduplication store of a sealed store.
inline constexpr const char kAllowSidbReconstructForSealedStores[] = "MMCONFIG_ALLOW_SIDB_RECONSTRUCT_FOR_SEALEDSTORES";
inline constexpr int kAllowSidbReconstructForSealedStoresDefault = 0;
// Non-zero: power management of cloud hosts is on.
inline constexpr const char kCloudVmManagementEnabledFlag[] = "MMCONFIG_CLOUD_VM_MANAGEMENT_ENABLED_FLAG";
inline constexpr int kCloudVmManagementEnabledFlagDefault = 0;

// The service's own settings, read and written by the fixed accessors of MMConfigsDB.
inline constexpr const char kAdminThreadWakePeriodSec[] = "MMS2_CONFIG_STRING_ADMIN_THREAD_WAKE_PERIOD_SEC";
inline constexpr const char kConnectionTimeoutPeriodSec[] = "MMS2_CONFIG_STRING_CONNECTION_TIMEOUT_PERIOD_SEC";
inline constexpr const char kInitialThreadCount[] = "MMS2_CONFIG_STRING_INITIAL_THREAD_COUNT";
inline constexpr const char kMinThreadCount[] = "MMS2_CONFIG_STRING_MIN_THREAD_COUNT";
inline constexpr const char kMaxThreadCount[] = "MMS2_CONFIG_STRING_MAX_THREAD_COUNT";
inline constexpr const char kThreadPoolWaitTimeSec[] = "MMS2_CONFIG_STRING_THREADPOOL_WAIT_TIME_SEC";
inline constexpr const char kShelfWardenHistoryPruneDays[] = "MMS2_CONFIG_STRING_SHELFWARDEN_HISTORY_PRUNE_DAYS";
inline constexpr const char kNumberOfLogFileVersion[] = "MMS2_CONFIG_STRING_NUMBER_OF_LOG_FILE_VERSION";
inline constexpr const char kMaxLogFileSizeMB[] = "MMS2_CONFIG_STRING_MAX_LOG_FILE_SIZE";
inline constexpr const char kErrorTrackerPrunDays[] = "MMS2_CONFIG_STRING_ERROR_TRACKER_PRUN_DAYS";
inline constexpr const char kMountHistoryPrunDays[] = "MMS2_CONFIG_STRING_MOUNT_HISTORY_PRUN_DAYS";
inline constexpr const char kAuxCopyFallenBehindAlertsIntervalHours[] =
    "MMS2_CONFIG_STRING_AUXCOPY_FALLEN_BEHIND_ALERTS_INTERVAL_HOURS";
inline constexpr const char kShelfWardenAlertsIntervalMin[] = "MMS2_CONFIG_STRING_SHELFWARDEN_ALERTS_INTERVAL_MIN";

}  // namespace mmdb::configkey

class MMConfigsDB : public MMBaseDB {
public:
    explicit MMConfigsDB(MMDebug& logger);
    ~MMConfigsDB() override;

    // ---- By name -------------------------------------------------------------------------------
    // The setting's row: 0, or -1 with 261 (database code 100 when the name has no row) and the
    // record untouched. A null name fails with 109.
    MmStatus getValue(const char* name, MMConfigs_t& row, DBtran* tran);
    // As getValue, storing only the row's value; on failure the integer keeps what it held.
    MmStatus getConfigParamValue(const char* name, int& value, DBtran* tran);
    // Sets the value of the setting's row: 0 also when the name has no row (nothing is
    // inserted); -1 with 289 when the update fails.
    MmStatus setValue(const char* name, int value, DBtran* tran);
    MmStatus setConfigParamToValue(const char* name, int value, DBtran* tran);

    // ---- Lists, sorted by name (null and 0 when there is none) ---------------------------------
    // Every setting whose name is not empty.
    MmStatus getAllConfigurationParams(MMConfigs_t*& list, int& count, DBtran* tran);
    // Every row.
    MmStatus getConfigParamList(MMConfigs_t*& list, int& count, DBtran* tran);

    // ---- The service's own settings: the whole row, or its value set -------------------------
    MmStatus getAdminThreadWakePeriodSec(MMConfigs_t& row, DBtran* tran);
    MmStatus setAdminThreadWakePeriodSec(int value, DBtran* tran);
    MmStatus getconnectionTimeoutPeriodSec(MMConfigs_t& row, DBtran* tran);
    MmStatus setconnectionTimeoutPeriodSec(int value, DBtran* tran);
    MmStatus getInitialThreadCount(MMConfigs_t& row, DBtran* tran);
    MmStatus setInitialThreadCount(int value, DBtran* tran);
    MmStatus getMinThreadCount(MMConfigs_t& row, DBtran* tran);
    MmStatus setMinThreadCount(int value, DBtran* tran);
    MmStatus getMaxThreadCount(MMConfigs_t& row, DBtran* tran);
    MmStatus setMaxThreadCount(int value, DBtran* tran);
    MmStatus getThreadPoolWaitTimeSec(MMConfigs_t& row, DBtran* tran);
    MmStatus setThreadPoolWaitTimeSec(int value, DBtran* tran);
    MmStatus getShelfWardenHistoryPruneDays(MMConfigs_t& row, DBtran* tran);
    MmStatus setShelfWardenHistoryPruneDays(int value, DBtran* tran);
    MmStatus getNumberOfLogFileVersion(MMConfigs_t& row, DBtran* tran);
    MmStatus setNumberOfLogFileVersion(int value, DBtran* tran);
    MmStatus getMaxLogFileSizeMB(MMConfigs_t& row, DBtran* tran);
    MmStatus setMaxLogFileSizeMB(int value, DBtran* tran);
    MmStatus getErrorTrackerPrunDays(MMConfigs_t& row, DBtran* tran);
    MmStatus setErrorTrackerPrunDays(int value, DBtran* tran);
    MmStatus getMountHistoryPrunDays(MMConfigs_t& row, DBtran* tran);
    MmStatus setMountHistoryPrunDays(int value, DBtran* tran);
    MmStatus getAuxCopyFallenBehindAlertsIntervalHours(MMConfigs_t& row, DBtran* tran);
    MmStatus setAuxCopyFallenBehindAlertsIntervalHours(int value, DBtran* tran);
    MmStatus getShelfWardenAlertsIntervalMin(MMConfigs_t& row, DBtran* tran);
    MmStatus setShelfWardenAlertsIntervalMin(int value, DBtran* tran);

    // The partition limit of one host: 50 unless a row holds another value (0 and negative
    // values included). -1 only when the read fails; the error state is then left as it was.
    MmStatus getMaxNumberofPartitionsCanBeHostedOnaMA(int& value, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMConfigs -----------------------------------
    // Null WHERE reads every row; null order keeps the order by name. file and line name the
    // caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, MMConfigs_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMConfigs_t*& list, const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
};
