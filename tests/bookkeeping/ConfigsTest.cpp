// Settings: reads by name with the caller's value kept on failure, updates that never insert,
// the fixed accessors' keys, the partition limit's default and the lists.
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/bookkeeping/BookkeepingFixture.h"

namespace mmdb::test {
namespace {

// Each test starts with an empty MMConfigs table. Settings are inserted through the generic
// baseRowInsert, so no MMConfigsDB setter is needed to create a row.
class Configs : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMConfigs_t2::tableDesc()});
    }

    // Copies the name with "%s" so that it is truncated to the field and never read as a format;
    // nMin and nMax default to 0.
    void addSetting(const char* name, int value, int nMin = 0, int nMax = 0) {
        MMConfigs_t row;
        std::snprintf(row.name, sizeof row.name, "%s", name);
        row.value = value;
        row.nMin = nMin;
        row.nMax = nMax;
        MMConfigs* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(configs.baseRowInsert(selector, row, rc, nullptr), 0) << name;
    }

    // count starts at -1 so that a call which never sets it is not mistaken for an empty table.
    int rowCount() {
        MMConfigs_t* list = nullptr;
        int count = -1;
        EXPECT_EQ(configs.getConfigParamList(list, count, nullptr), 0);
        configs.DeleteList(list, __FILE__, __LINE__);
        return count;
    }

    MMConfigsDB configs{logger};
};

// On a miss, both getConfigParamValue and getValue leave the caller's value as it was, here 77 and
// 9, and report MM_STATUS_ROW_NOT_FOUND with database code 100.
TEST_F(Configs, MissingKeyFailsWith261AndCode100AndLeavesTheCallersValue) {
    addSetting("PRESENT", 5);
    int value = 77;
    EXPECT_EQ(configs.getConfigParamValue("ABSENT", value, nullptr), -1);
    EXPECT_EQ(configs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(configs.getDBError(), 100);
    EXPECT_EQ(value, 77);

    MMConfigs_t row;
    row.value = 9;
    EXPECT_EQ(configs.getValue("ABSENT", row, nullptr), -1);
    EXPECT_EQ(row.value, 9);

    ASSERT_EQ(configs.getConfigParamValue("PRESENT", value, nullptr), 0);
    EXPECT_EQ(value, 5);
}

// A name shaped like a date and time is compared as text, not converted, both by the read and by
// setConfigParamToValue.
TEST_F(Configs, ANameThatLooksLikeADateIsFoundAsWritten) {
    addSetting("2024/1/5 3:4:5.250", 6);
    int value = 0;
    ASSERT_EQ(configs.getConfigParamValue("2024/1/5 3:4:5.250", value, nullptr), 0);
    EXPECT_EQ(value, 6);
    ASSERT_EQ(configs.setConfigParamToValue("2024/1/5 3:4:5.250", 7, nullptr), 0);
    ASSERT_EQ(configs.getConfigParamValue("2024/1/5 3:4:5.250", value, nullptr), 0);
    EXPECT_EQ(value, 7);
}

// A failure opening the table still reports MM_STATUS_ROW_NOT_FOUND, but getDBError keeps 1105
// instead of 100, which is what tells it apart from a real miss.
TEST_F(Configs, ReadFailureOtherThanMissingRowKeepsTheDatabaseCode) {
    addSetting("PRESENT", 5);
    db::injectFailure("MMConfigs", 1105, {.operations = db::Op::Open});
    int value = 3;
    EXPECT_EQ(configs.getConfigParamValue("PRESENT", value, nullptr), -1);
    EXPECT_EQ(configs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(configs.getDBError(), 1105);
    EXPECT_EQ(value, 3);
}

// setValue on its own, and setConfigParamToValue inside a committed caller transaction, both
// answer 0 for an unknown name and add no row, so the table keeps its single row.
TEST_F(Configs, SetValueOfAMissingKeySucceedsAndInsertsNothing) {
    addSetting("PRESENT", 5);
    EXPECT_EQ(configs.setValue("ABSENT", 1, nullptr), 0);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    EXPECT_EQ(configs.setConfigParamToValue("ABSENT", 2, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);

    EXPECT_EQ(rowCount(), 1);
    MMConfigs_t row;
    EXPECT_EQ(configs.getValue("ABSENT", row, nullptr), -1);
    EXPECT_EQ(configs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// With two rows present, each setter changes only the row it names: A becomes 10 and B becomes 20.
TEST_F(Configs, BothSettersUpdateOnlyTheNamedRow) {
    addSetting("A", 1);
    addSetting("B", 2);
    EXPECT_EQ(configs.setValue("A", 10, nullptr), 0);
    EXPECT_EQ(configs.setConfigParamToValue("B", 20, nullptr), 0);
    int a = 0, b = 0;
    ASSERT_EQ(configs.getConfigParamValue("A", a, nullptr), 0);
    ASSERT_EQ(configs.getConfigParamValue("B", b, nullptr), 0);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
}

TEST_F(Configs, AQuoteInANameIsData) {
    addSetting("it's", 4);
    addSetting("OTHER", 8);
    int value = 0;
    ASSERT_EQ(configs.getConfigParamValue("it's", value, nullptr), 0);
    EXPECT_EQ(value, 4);
    // A name that would rewrite the statement if pasted as SQL matches no row.
    EXPECT_EQ(configs.setValue("x' OR name <> '", 99, nullptr), 0);
    // OTHER still holds 8, so the quoted name matched nothing.
    ASSERT_EQ(configs.getConfigParamValue("OTHER", value, nullptr), 0);
    EXPECT_EQ(value, 8);
}

// A failed update reports MM_STATUS_UPDATE_FAILED and keeps the database code 1105.
TEST_F(Configs, UpdateFailureAnswers289) {
    addSetting("A", 1);
    db::injectFailure("MMConfigs", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(configs.setValue("A", 2, nullptr), -1);
    EXPECT_EQ(configs.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(configs.getDBError(), 1105);
}

// Each fixed accessor pair reads and writes the row of its own key: the whole row comes back,
// and a value outside nMin..nMax is written unchecked.
TEST_F(Configs, FixedAccessorsUseTheirKeys) {
    using Getter = MmStatus (MMConfigsDB::*)(MMConfigs_t&, DBtran*);
    using Setter = MmStatus (MMConfigsDB::*)(int, DBtran*);
    // Pairs a key with the member-function pointers of its getter and setter, which are called as
    // configs.*get and configs.*set.
    struct Case {
        const char* key;
        Getter get;
        Setter set;
    };
    const Case cases[] = {
        {"MMS2_CONFIG_STRING_ADMIN_THREAD_WAKE_PERIOD_SEC", &MMConfigsDB::getAdminThreadWakePeriodSec,
         &MMConfigsDB::setAdminThreadWakePeriodSec},
        {"MMS2_CONFIG_STRING_CONNECTION_TIMEOUT_PERIOD_SEC", &MMConfigsDB::getconnectionTimeoutPeriodSec,
         &MMConfigsDB::setconnectionTimeoutPeriodSec},
        {"MMS2_CONFIG_STRING_INITIAL_THREAD_COUNT", &MMConfigsDB::getInitialThreadCount,
         &MMConfigsDB::setInitialThreadCount},
        {"MMS2_CONFIG_STRING_MIN_THREAD_COUNT", &MMConfigsDB::getMinThreadCount, &MMConfigsDB::setMinThreadCount},
        {"MMS2_CONFIG_STRING_MAX_THREAD_COUNT", &MMConfigsDB::getMaxThreadCount, &MMConfigsDB::setMaxThreadCount},
        {"MMS2_CONFIG_STRING_THREADPOOL_WAIT_TIME_SEC", &MMConfigsDB::getThreadPoolWaitTimeSec,
         &MMConfigsDB::setThreadPoolWaitTimeSec},
        {"MMS2_CONFIG_STRING_SHELFWARDEN_HISTORY_PRUNE_DAYS", &MMConfigsDB::getShelfWardenHistoryPruneDays,
         &MMConfigsDB::setShelfWardenHistoryPruneDays},
        {"MMS2_CONFIG_STRING_NUMBER_OF_LOG_FILE_VERSION", &MMConfigsDB::getNumberOfLogFileVersion,
         &MMConfigsDB::setNumberOfLogFileVersion},
        {"MMS2_CONFIG_STRING_MAX_LOG_FILE_SIZE", &MMConfigsDB::getMaxLogFileSizeMB, &MMConfigsDB::setMaxLogFileSizeMB},
        {"MMS2_CONFIG_STRING_ERROR_TRACKER_PRUN_DAYS", &MMConfigsDB::getErrorTrackerPrunDays,
         &MMConfigsDB::setErrorTrackerPrunDays},
        {"MMS2_CONFIG_STRING_MOUNT_HISTORY_PRUN_DAYS", &MMConfigsDB::getMountHistoryPrunDays,
         &MMConfigsDB::setMountHistoryPrunDays},
        {"MMS2_CONFIG_STRING_AUXCOPY_FALLEN_BEHIND_ALERTS_INTERVAL_HOURS",
         &MMConfigsDB::getAuxCopyFallenBehindAlertsIntervalHours,
         &MMConfigsDB::setAuxCopyFallenBehindAlertsIntervalHours},
        {"MMS2_CONFIG_STRING_SHELFWARDEN_ALERTS_INTERVAL_MIN", &MMConfigsDB::getShelfWardenAlertsIntervalMin,
         &MMConfigsDB::setShelfWardenAlertsIntervalMin},
    };
    int i = 0;
    // Key number i in table order gets value i with range 1 to 10, so a getter that read another
    // key would return the wrong number.
    for (const Case& c : cases) addSetting(c.key, ++i, 1, 10);
    i = 0;
    for (const Case& c : cases) {
        ++i;
        MMConfigs_t row;
        ASSERT_EQ((configs.*c.get)(row, nullptr), 0) << c.key;
        EXPECT_STREQ(row.name, c.key);
        EXPECT_EQ(row.value, i) << c.key;
        EXPECT_EQ(row.nMin, 1);
        EXPECT_EQ(row.nMax, 10);
        // Writes 1000 + i, far above nMax 10; these values are read back only in the last loop.
        ASSERT_EQ((configs.*c.set)(1000 + i, nullptr), 0) << c.key;
    }
    i = 0;
    // Reading each key through getConfigParamValue shows that each setter wrote only its own key;
    // the third key, for example, holds 1003.
    for (const Case& c : cases) {
        int value = 0;
        ASSERT_EQ(configs.getConfigParamValue(c.key, value, nullptr), 0);
        EXPECT_EQ(value, 1000 + ++i) << c.key;
    }
}

// With no row the limit is 50 and the call answers 0. Once a row exists, its value is returned as
// stored, even 0 and -3, with no fallback to 50.
TEST_F(Configs, PartitionLimitIsFiftyWithoutARowElseTheStoredValue) {
    int limit = 0;
    EXPECT_EQ(configs.getMaxNumberofPartitionsCanBeHostedOnaMA(limit, nullptr), 0);
    EXPECT_EQ(limit, 50);

    for (int stored : {0, -3, 120}) {
        // The first pass inserts the row with 0, since setValue never inserts; later passes update
        // it to -3 and then to 120.
        if (stored == 0) addSetting(mmdb::configkey::kMaxPartitionsOnMA, 0);
        else ASSERT_EQ(configs.setValue(mmdb::configkey::kMaxPartitionsOnMA, stored, nullptr), 0);
        EXPECT_EQ(configs.getMaxNumberofPartitionsCanBeHostedOnaMA(limit, nullptr), 0);
        EXPECT_EQ(limit, stored);
    }
}

// Unlike getConfigParamValue, a failed read here answers -1 yet still sets the limit to 50 and
// leaves both error codes at 0.
TEST_F(Configs, PartitionLimitReadFailureLeavesTheErrorStateAlone) {
    addSetting(mmdb::configkey::kMaxPartitionsOnMA, 7);
    db::injectFailure("MMConfigs", 1105, {.operations = db::Op::Open});
    int limit = 0;
    EXPECT_EQ(configs.getMaxNumberofPartitionsCanBeHostedOnaMA(limit, nullptr), -1);
    EXPECT_EQ(limit, 50);
    EXPECT_EQ(configs.getErrorCode(), 0);
    EXPECT_EQ(configs.getDBError(), 0);
}

// Both lists sort by name, and when empty they reset the pointer to null with count 0.
// getAllConfigurationParams omits the row with the empty name; getConfigParamList lists it first.
TEST_F(Configs, ListsComeSortedByNameAndOnlyOneLeavesOutTheEmptyName) {
    // A non-null dummy that is never dereferenced, so the check below shows that the empty result
    // writes nullptr.
    MMConfigs_t* list = reinterpret_cast<MMConfigs_t*>(1);
    int count = -1;
    EXPECT_EQ(configs.getAllConfigurationParams(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(configs.getConfigParamList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    addSetting("C", 3);
    addSetting("", 0);
    addSetting("A", 1);
    ASSERT_EQ(configs.getAllConfigurationParams(list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].name, "A");
    EXPECT_STREQ(list[1].name, "C");
    configs.DeleteList(list, __FILE__, __LINE__);
    // DeleteList frees the array and sets the caller's pointer to null.
    EXPECT_EQ(list, nullptr);

    ASSERT_EQ(configs.getConfigParamList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[0].name, "");
    EXPECT_STREQ(list[1].name, "A");
    EXPECT_STREQ(list[2].name, "C");
    configs.DeleteList(list, __FILE__, __LINE__);
}

}  // namespace
}  // namespace mmdb::test
