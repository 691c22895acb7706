// The look-ups an alert makes of other domains: rows by id and the mount path's display name.
#include <gtest/gtest.h>

#include <functional>

#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMExportLocationDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/alerts/AlertFixture.h"

namespace mmdb::test {
namespace {

using NeighbourLookup = AlertFixture;

// Each case inserts one row with presentId and reads it back, then reads id 42, which no inserted
// row has. A hit must answer 0 with a non-empty name. A miss answers -1 with the empty name of the
// freshly declared row, error code 261 and database code 100 on the object that made the read. The
// library case uses id 0 to show that getInfo reads id 0 like any other id.
TEST_F(NeighbourLookup, GetInfoReadsTheRowByIdAndReportsAMissingOne) {
    sql("INSERT INTO MMLibrary (LibraryId, AliasName) VALUES (0, 'Zero')");
    sql("INSERT INTO MMDrive (DriveId, AliasName) VALUES (3, 'D3')");
    sql("INSERT INTO MMDrivePool (DrivePoolId, DrivePoolName) VALUES (3, 'P3')");
    sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation) VALUES (3, 'E3')");
    sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName) VALUES (3, 'S3')");

    // read sets its MMBaseDB pointer argument to the object it queried, so the loop can check that
    // object's error state without knowing its type.
    struct Case {
        const char* what;
        int presentId;
        std::function<std::pair<int, std::string>(MMBaseDB*&, int)> read;  // answer and the name read
    };
    MMLibraryDB libraries(logger);
    MMDriveDB drives(logger);
    MMDrivePoolDB pools(logger);
    MMExportLocationDB locations(logger);
    MMSpareGroupDB spares(logger);
    const Case cases[] = {
        {"library (id 0 is not refused)", 0,
         [&](MMBaseDB*& o, int id) {
             o = &libraries;
             MMLibrary_t r;
             return std::pair{libraries.getInfo(id, r, nullptr), std::string(r.AliasName)};
         }},
        {"drive", 3,
         [&](MMBaseDB*& o, int id) {
             o = &drives;
             MMDrive_t r;
             return std::pair{drives.getInfo(id, r, nullptr), std::string(r.AliasName)};
         }},
        {"drive pool", 3,
         [&](MMBaseDB*& o, int id) {
             o = &pools;
             MMDrivePool_t r;
             return std::pair{pools.getInfo(id, r, nullptr), std::string(r.DrivePoolName)};
         }},
        {"export location", 3,
         [&](MMBaseDB*& o, int id) {
             o = &locations;
             MMExportLocation_t r;
             return std::pair{locations.getInfo(id, r, nullptr), std::string(r.ExportLocation)};
         }},
        {"spare pool", 3,
         [&](MMBaseDB*& o, int id) {
             o = &spares;
             MMSpareGroup_t r;
             return std::pair{spares.getInfo(id, r, nullptr), std::string(r.SpareGroupName)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts null. The first read points it at the case's object and the second read sets it
        // again, so the checks below see the state left by the miss.
        MMBaseDB* object = nullptr;
        const auto [found, name] = c.read(object, c.presentId);
        EXPECT_EQ(found, 0);
        EXPECT_FALSE(name.empty());
        const auto [missing, none] = c.read(object, 42);
        EXPECT_EQ(missing, -1);
        EXPECT_EQ(none, "");
        EXPECT_EQ(object->getErrorCode(), 261);
        EXPECT_EQ(object->getDBError(), 100);
    }
}

// getMountPathName answers true with the name, or false with an empty name. Id 0 answers false
// without calling the procedure MMS2getMountPathNameGUI and without logging. A missing id and a
// failed call each log a line carrying the database code.
TEST_F(NeighbourLookup, TheMountPathNameComesFromTheProcedureInTheCallersTransaction) {
    sql("INSERT INTO MMMountPath (MountPathId, MountPathName) VALUES (5, '/mnt/five')");
    MMMountPathDB mountPaths(logger);
    // Starts as "stale" so that each false result must visibly clear it.
    std::string name = "stale";

    EXPECT_FALSE(mountPaths.getMountPathName(0, name, nullptr));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(standIns->inputs("MMS2getMountPathNameGUI").empty()) << "id 0 asks nothing";
    EXPECT_TRUE(log.lines().empty());

    {
        // A mount path added in the caller's open transaction is named.
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        // The row is inserted through tran and never committed in this block, so only a read made
        // in tran can find it.
        MMMountPath row(&tran);
        row.getDataPtr()->MountPathId = 6;
        std::snprintf(row.getDataPtr()->MountPathName, sizeof row.getDataPtr()->MountPathName, "/mnt/six");
        ASSERT_EQ(row.rowInsert(), 0);
        EXPECT_TRUE(mountPaths.getMountPathName(6, name, &tran));
        EXPECT_EQ(name, "/mnt/six");
    }

    EXPECT_TRUE(mountPaths.getMountPathName(5, name, nullptr));
    EXPECT_EQ(name, "/mnt/five");

    EXPECT_FALSE(mountPaths.getMountPathName(9, name, nullptr));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(log.contains("Error retrieving mount path name for the mount path 9, error [100]"));
    EXPECT_EQ(mountPaths.getErrorCode(), 0) << "the object's error state is not changed";

    // The procedure call now fails with 1105, so even id 5, found above, answers false, and the
    // log line names 1105.
    db::injectFailure("MMS2getMountPathNameGUI", 1105, {.operations = db::Op::Call});
    EXPECT_FALSE(mountPaths.getMountPathName(5, name, nullptr));
    EXPECT_TRUE(log.contains("for the mount path 5, error [1105]"));
}

}  // namespace
}  // namespace mmdb::test
