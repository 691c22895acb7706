/*
 * Reads and updates the integer settings stored by name in MMConfigs. The by-name calls format a
 * WHERE clause on the name column and run it through the row templates instantiated for MMConfigs.
 * The thirteen fixed accessors are generated by a macro that forwards to getValue and setValue
 * with a key from mmdb::configkey. getMaxNumberofPartitionsCanBeHostedOnaMA reads its row directly
 * and answers a default when the row is absent. Nothing is inserted or deleted here.
 */
#include "MediaManager/DBInterface/MMConfigsDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// The name texts are literals of the formats, so the formatter doubles any quote in a name: a
// name is always data, never SQL.
constexpr const char* kWhereName = "name = '%s'";

}  // namespace

MMConfigsDB::MMConfigsDB(MMDebug& logger) { initBase(logger, "MMConfigsDB"); }

MMConfigsDB::~MMConfigsDB() = default;

MmStatus MMConfigsDB::getValue(const char* name, MMConfigs_t& row, DBtran* tran) {
    // A null name is rejected before any SQL is built, with MM_STATUS_NULL_ARGUMENT recorded.
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    // For the name "X" this builds "name = 'X'".
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereName, name);
    return rowForQuery<MMConfigs>(where, row, tran);
}

MmStatus MMConfigsDB::getConfigParamValue(const char* name, int& value, DBtran* tran) {
    MMConfigs_t row;
    // value is assigned only after a successful read, so on failure the caller's integer keeps
    // what it held.
    if (getValue(name, row, tran) != 0) return -1;
    value = row.value;
    return 0;
}

MmStatus MMConfigsDB::setValue(const char* name, int value, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    // The same clause as kWhereName, written with the column name passed as an argument.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = '%s'", "name", name);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "value", value);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMConfigsDB::setConfigParamToValue(const char* name, int value, DBtran* tran) {
    return setValue(name, value, tran);
}

MmStatus MMConfigsDB::getAllConfigurationParams(MMConfigs_t*& list, int& count, DBtran* tran) {
    // Rows with an empty name are left out; the array form gives GetListForQuery the writable
    // char* it needs.
    char where[] = "name <> ''";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMConfigsDB::getConfigParamList(MMConfigs_t*& list, int& count, DBtran* tran) {
    // A null WHERE passes no condition, so every row of the table is listed.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

// The thirteen fixed accessors: the row of their key, or its value set.
#define MMCONFIGS_FIXED_ACCESSORS(GETTER, SETTER, KEY)                                  \
    MmStatus MMConfigsDB::GETTER(MMConfigs_t& row, DBtran* tran) {                      \
        return getValue(mmdb::configkey::KEY, row, tran);                               \
    }                                                                                   \
    MmStatus MMConfigsDB::SETTER(int value, DBtran* tran) {                             \
        return setValue(mmdb::configkey::KEY, value, tran);                             \
    }

// Each line expands to a getter that forwards to getValue and a setter that forwards to setValue,
// both using the named key.
MMCONFIGS_FIXED_ACCESSORS(getAdminThreadWakePeriodSec, setAdminThreadWakePeriodSec, kAdminThreadWakePeriodSec)
MMCONFIGS_FIXED_ACCESSORS(getconnectionTimeoutPeriodSec, setconnectionTimeoutPeriodSec, kConnectionTimeoutPeriodSec)
MMCONFIGS_FIXED_ACCESSORS(getInitialThreadCount, setInitialThreadCount, kInitialThreadCount)
MMCONFIGS_FIXED_ACCESSORS(getMinThreadCount, setMinThreadCount, kMinThreadCount)
MMCONFIGS_FIXED_ACCESSORS(getMaxThreadCount, setMaxThreadCount, kMaxThreadCount)
MMCONFIGS_FIXED_ACCESSORS(getThreadPoolWaitTimeSec, setThreadPoolWaitTimeSec, kThreadPoolWaitTimeSec)
MMCONFIGS_FIXED_ACCESSORS(getShelfWardenHistoryPruneDays, setShelfWardenHistoryPruneDays, kShelfWardenHistoryPruneDays)
MMCONFIGS_FIXED_ACCESSORS(getNumberOfLogFileVersion, setNumberOfLogFileVersion, kNumberOfLogFileVersion)
MMCONFIGS_FIXED_ACCESSORS(getMaxLogFileSizeMB, setMaxLogFileSizeMB, kMaxLogFileSizeMB)
MMCONFIGS_FIXED_ACCESSORS(getErrorTrackerPrunDays, setErrorTrackerPrunDays, kErrorTrackerPrunDays)
MMCONFIGS_FIXED_ACCESSORS(getMountHistoryPrunDays, setMountHistoryPrunDays, kMountHistoryPrunDays)
MMCONFIGS_FIXED_ACCESSORS(getAuxCopyFallenBehindAlertsIntervalHours, setAuxCopyFallenBehindAlertsIntervalHours,
                          kAuxCopyFallenBehindAlertsIntervalHours)
MMCONFIGS_FIXED_ACCESSORS(getShelfWardenAlertsIntervalMin, setShelfWardenAlertsIntervalMin,
                          kShelfWardenAlertsIntervalMin)

#undef MMCONFIGS_FIXED_ACCESSORS

MmStatus MMConfigsDB::getMaxNumberofPartitionsCanBeHostedOnaMA(int& value, DBtran* tran) {
    // The default is stored first, so it is what the caller gets when no row is found or the read
    // fails.
    value = mmdb::configkey::kMaxPartitionsOnMADefault;
    // A direct read: its failure is reported by the answer alone, the error state stays.
    MMConfigs binding(tran);
    binding.setWhere("name = 'MMCONFIG_BRIMWELL_MAX_PATITIONS_ON_MA'");
    const int returnCode = getOneRow(binding, false, -1, 0);
    // kOk copies the stored value; kNoData keeps the default and succeeds; any other code answers
    // -1 and leaves value at the default.
    if (returnCode == mmdb::db::kOk) {
        value = binding.getDataPtr()->value;
        return 0;
    }
    return returnCode == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMConfigsDB::GetListForQuery(char* where, char* orderBy, MMConfigs_t*& list, int& count, DBtran* tran,
                                      const char* file, int line) {
    return listForQuery<MMConfigs>(where, orderBy, list, count, tran, file, line);
}

void MMConfigsDB::DeleteList(MMConfigs_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMConfigsDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // Unlike the other tables' wrappers, this update passes no rc, so the table layer's code is
    // not returned.
    return updateForQuery<MMConfigs>(where, set, tran);
}
