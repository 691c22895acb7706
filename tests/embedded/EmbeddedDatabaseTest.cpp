// The embedded database as the library ships it: the schema call alone makes every table the
// operations read, and the SQL functions of the texts work on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "Db/Embedded/Schema.h"
#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"
#include "Db/Tbl/JMJobInfo.h"
#include "Db/Tbl/MMDataPath.h"
#include "MediaManager/DBInterface/MMAdminJobDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/SecondaryIndex.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Checks the embedded database against what the declarations say. Every secondary index named by
// the row-model catalogue and by the unowned-table list must exist, and the schema call must
// recreate dropped ones, change nothing on a repeat call, and keep the rows. It also checks that
// operations on unowned tables run on the schema alone, and that GetUnixTime, GetJobOption and
// MMS2Func_GetLANFreeDataPaths give what the query texts expect. Index names are compared in lower
// case, and only names containing "_ix_" are counted, which leaves out indexes not named that way.
class EmbeddedDatabase : public TestDatabase {
protected:
    // Runs one statement and fails it with the statement text unless it returns 0. The ASSERT
    // leaves only this helper, not the calling test.
    void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }
    MMDebug logger;
};

// Each char is passed to tolower as unsigned char, because a negative char value is undefined
// behaviour there.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The secondary indexes the database holds, by name in lower case.
std::set<std::string> secondaryIndexes() {
    // On the server backend the indexes of the current schema come from pg_indexes. On SQLite,
    // both the main sqlite_master and the attached history schema's sqlite_master are read.
    const std::string sql = onServerBackend()
                                ? "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"
                                : "SELECT name FROM sqlite_master WHERE type = 'index' UNION ALL "
                                  "SELECT name FROM history.sqlite_master WHERE type = 'index'";
    std::set<std::string> names;
    for (const db::ResultRow& row : queryRows(sql))
        if (const std::string name = lower(rowText(row)); name.find("_ix_") != std::string::npos) names.insert(name);
    return names;
}

// Every index the declarations name, as the schema call names it.
std::set<std::string> declaredIndexes() {
    std::set<std::string> names;
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        for (const char* columns : entry.desc->indexes) names.insert(lower(db::indexName(entry.desc->name, columns)));
    for (const embedded::UnownedTable& table : embedded::unownedTables())
        for (const char* columns : table.indexes)
            if (columns != nullptr) names.insert(lower(db::indexName(table.name, columns)));
    return names;
}

TEST_F(EmbeddedDatabase, SchemaCallAddsMissingIndexesAndKeepsTheRows) {
    const std::set<std::string> declared = declaredIndexes();
    // The lower bound keeps two empty sets from comparing equal and passing.
    ASSERT_GT(declared.size(), 250u);
    EXPECT_EQ(secondaryIndexes(), declared);

    // This row, inserted before the drops, must survive the schema call.
    sql("INSERT INTO MMVolume (VolumeName, MediaSideId) VALUES ('v1', 7)");
    sql("DROP INDEX MMVolume_ix_MediaSideId_VolumeId");
    sql("DROP INDEX MMDriveStateHistory_ix_DriveId_ClientId_StateChangeTime_rowid");
    sql("DROP INDEX archChunkMapping_ix_archChunkId");
    // Indexes of three different tables are dropped, so exactly three fewer must be found.
    ASSERT_EQ(secondaryIndexes().size(), declared.size() - 3);

    ASSERT_EQ(embedded::createSchema(), 0);
    EXPECT_EQ(secondaryIndexes(), declared);
    ASSERT_EQ(embedded::createSchema(), 0) << "a second call changes nothing";
    EXPECT_EQ(secondaryIndexes(), declared);
    // rowText joins a row's columns with commas, giving "v1,7" here.
    const std::vector<db::ResultRow> volumes = queryRows("SELECT VolumeName, MediaSideId FROM MMVolume");
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(rowText(volumes[0]), "v1,7");
}

TEST_F(EmbeddedDatabase, OperationsOnTablesNoClassOwnsRunOnTheSchemaAlone) {
    ASSERT_EQ(embedded::createSchema(), 0) << "a second call changes nothing";
    // Each unowned table must exist, and a LIMIT 0 select on it returns no rows.
    for (const embedded::UnownedTable& table : embedded::unownedTables())
        EXPECT_TRUE(queryRows(std::string("SELECT * FROM ") + table.name + " LIMIT 0").empty()) << table.name;

    MMAdminJobDB jobs(logger);
    // With no data present, the operations of two stores run against the schema alone and each
    // returns 0.
    EXPECT_EQ(jobs.cleanupFailedDiskVolumeReconJobs(), 0);
    MMMiscDB misc(logger);
    EXPECT_EQ(misc.deleteAssociatedScheduleToLibrary(7, 5, nullptr), 0);
    std::vector<unsigned long> users;
    EXPECT_EQ(misc.getUsersForMediaInMailSlotAlert(users, nullptr), 0);
}

TEST_F(EmbeddedDatabase, UnixTimeIsTheDatabaseClockInSeconds) {
    // The fake clock fixes GetUTCDate, so its Unix time is exactly 1'700'000'000.
    FakeTimeSource clock(1'700'000'000);
    const auto rows = queryRows(
        "SELECT GetUnixTime(GetUTCDate()), GetUnixTime('2024-02-29 12:00:00'), GetUnixTime('1969-12-31 23:59:59.500'), "
        "GetUnixTime(NULL), GetUnixTime('not a time'), GetUnixTime(1650000000)");
    // NULL and unparsable text give NULL. Half a second before the epoch gives -1, so fractions
    // round down rather than toward zero.
    ASSERT_EQ(rows.size(), 1u);
    // A whole number is already seconds and comes back as it is.
    EXPECT_EQ(rowText(rows[0]), "1700000000,1709208000,-1,NULL,NULL,1650000000");
}

TEST_F(EmbeddedDatabase, JobOptionsAreFoundByTheJobsOwnColumn) {
    // Job 7 stores option value '12' as text and job 8 stores 13; job 9 has no such option.
    sql("INSERT INTO JMJobOptions (jobId, optionId, value) VALUES (7, 1777365717, '12'), (7, 5, 40), "
        "(8, 1777365717, 13)");
    sql("INSERT INTO JMJobInfo (jobId, tarrovinId, opType) VALUES (7, 2, 80), (8, 2, 80), (9, 2, 80)");
    ASSERT_EQ(rowText(queryRows("SELECT GetJobOption(7, 1777365717), GetJobOption(7, 5), GetJobOption(9, 5)")[0]),
              "12,40,NULL");

    // As the texts use it: a number compares with the option's value.
    JMJobInfo binding(nullptr);
    // Only job 7 matches: its text value '12' compares equal to the number 12, job 8 holds 13, and
    // job 9 has no option row.
    binding.setWhere("dbo.GetJobOption(jobId, %d) = %d AND tarrovinId = %ld AND opType = %d", 1777365717, 12, 2L, 80);
    std::vector<int> found;
    int state = 0;
    while (getNextRow(binding, &state, -1, 0) == 0) found.push_back(binding.getDataPtr()->jobId);
    EXPECT_EQ(found, (std::vector<int>{7}));
}

TEST_F(EmbeddedDatabase, LanFreeDataPathsAreTheHostsEnabledPathsOfTheCopy) {
    // Copy 1 has paths 10, 11 and 12 for host 2 and path 13 for host 3; copy 2 has path 14 for
    // host 2.
    sql("INSERT INTO MMDataPath (DataPathId, CopyId, HostClientId, Flag, Priority) VALUES "
        "(10, 1, 2, 4, 2), (11, 1, 2, 5, 1), (12, 1, 2, 1, 0), (13, 1, 3, 4, 0), (14, 2, 2, 4, 0)");
    MMDataPath binding(nullptr);
    binding.setWhere("DataPathId in (select DataPathId from dbo.MMS2Func_GetLANFreeDataPaths(%d,%d,%d,%d,%d))", 1, 2,
                     0, 1, 0);
    binding.setOrderBy("Priority");
    std::vector<int> found;
    int state = 0;
    while (getNextRow(binding, &state, -1, 0) == 0) found.push_back(binding.getDataPtr()->DataPathId);
    // Paths 10 and 11 qualify and 12 (flag 1) does not. Ordered by Priority, 11 (priority 1) comes
    // before 10 (priority 2).
    EXPECT_EQ(found, (std::vector<int>{11, 10}));

    // Copy 9 has no paths, so the function returns nothing.
    EXPECT_TRUE(queryRows("SELECT DataPathId FROM MMS2Func_GetLANFreeDataPaths(9, 2, 0, 0, 0)").empty());
    EXPECT_TRUE(queryRows("SELECT DataPathId FROM MMS2Func_GetLANFreeDataPaths(1)").empty())
        << "arguments left out are NULL";
}

}  // namespace
}  // namespace mmdb::test
