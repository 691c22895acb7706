// Demo step: a library with two drives reached by two hosts; drives found by element address and
// serial number, renamed, their active and standby paths, the usage and state histories, the drive
// types and vendor catalogue, and a shared-drive request asked for twice.
#include <cstdio>
#include <string>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMasterPool.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDriveHistoryDB.h"
#include "MediaManager/DBInterface/MMDriveStateHistoryDB.h"
#include "MediaManager/DBInterface/MMDriveTypeDB.h"
#include "MediaManager/DBInterface/MMDriveVendorInfoDB.h"
#include "MediaManager/DBInterface/MMSharedDriveAllocationDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Same shape as the helper in the drive-use step; both sit in anonymous namespaces, so each stays
// local to its file.
template <class Binding, class Record>
int insert(MMBaseDB& db, Record& row) {
    Binding* selector = nullptr;
    int returnCode = 0;
    return db.baseRowInsert(selector, row, returnCode, nullptr);
}

int drivesStep() {
    MMDebug logger;
    MMDriveDB drives(logger);
    MMDriveControllerDB controllers(logger);

    // The installation: one library (element addresses from 256), its master pool, a drive type,
    // two data-mover hosts with a drive pool each, two drives reachable from both hosts.
    MMDriveType_t type;
    std::snprintf(type.DriveTypeName, sizeof type.DriveTypeName, "ULTRA-9");
    type.HardErrsLifeTimeThreshold = 50;
    demoStep("add drive type ULTRA-9", insert<MMDriveType>(drives, type), drives);
    MMLibrary_t library;
    std::snprintf(library.LibraryName, sizeof library.LibraryName, "tape-library");
    // The lookup at 483 asks for element address 257, one above this base of 256; which drive it
    // finds is printed right after.
    library.BaseAddress = 256;
    demoStep("add a library whose drive addresses start at 256", insert<MMLibrary>(drives, library), drives);
    MMMasterPool_t masterPool;
    std::snprintf(masterPool.MasterPoolName, sizeof masterPool.MasterPoolName, "master pool");
    masterPool.LibraryId = library.LibraryId;
    masterPool.DriveTypeId = type.DriveTypeId;
    demoStep("add its master pool", insert<MMMasterPool>(drives, masterPool), drives);

    int hosts[2] = {0, 0};
    int pools[2] = {0, 0};
    // Each pass writes a client, its host row, and a drive pool owned by that client. The client
    // and pool ids are kept by index for the paths added below.
    for (int h = 0; h < 2; ++h) {
        APP_Client_t client;
        std::snprintf(client.name, sizeof client.name, "drive-mover-%d", h + 1);
        std::snprintf(client.net_hostname, sizeof client.net_hostname, "drive-mover-%d.lab", h + 1);
        demoStep(("add data mover " + std::string(client.name)).c_str(), insert<APP_Client>(drives, client), drives);
        MMHost_t host;
        host.ClientId = client.id;
        host.MmHostSoftState = 1;
        host.MmHostEnabled = 1;
        insert<MMHost>(drives, host);
        MMDrivePool_t pool;
        std::snprintf(pool.DrivePoolName, sizeof pool.DrivePoolName, "drive pool %d", h + 1);
        pool.MasterPoolId = masterPool.MasterPoolId;
        pool.ClientId = client.id;
        insert<MMDrivePool>(drives, pool);
        hosts[h] = client.id;
        pools[h] = pool.DrivePoolId;
    }

    for (int d = 0; d < 2; ++d) {
        MMDrive_t drive;
        std::snprintf(drive.DriveName, sizeof drive.DriveName, "drive %d", d + 1);
        std::snprintf(drive.AliasName, sizeof drive.AliasName, "Drive %d", d + 1);
        std::snprintf(drive.DriveVendor, sizeof drive.DriveVendor, "ACME");
        std::snprintf(drive.DriveModel, sizeof drive.DriveModel, "ULTRA 9");
        std::snprintf(drive.SerialNumber, sizeof drive.SerialNumber, "SN-%04d", d + 1);
        drive.MasterPoolId = masterPool.MasterPoolId;
        drive.DriveTypeId = type.DriveTypeId;
        drive.DriveNumber = d + 1;
        drive.DriveSoftState = 1;
        drive.DriveEnabled = 1;
        // checkValues gates the insert: when it fails, -1 is reported and no row is written. The
        // paths below are still added with whatever drive.DriveId holds.
        demoStep(("check and add drive " + std::to_string(d + 1)).c_str(),
                 drives.checkValues(drive) == 0 ? insert<MMDrive>(drives, drive) : -1, drives);
        // Every drive gets one path from each host, both on the same device name, /dev/nst0 for
        // the first drive and /dev/nst1 for the second, each in that host's own pool.
        for (int h = 0; h < 2; ++h) {
            const std::string name = "path " + std::to_string(d + 1) + "." + std::to_string(h + 1);
            const std::string device = "/dev/nst" + std::to_string(d);
            int controllerId = 0;
            demoStep(("  add its " + name + " on data mover " + std::to_string(h + 1)).c_str(),
                     controllers.addController(hosts[h], name.c_str(), static_cast<DrvControllerType>(1),
                                               drive.DriveId, pools[h], device.c_str(), "0:0:1", controllerId,
                                               nullptr),
                     controllers);
            // The first host's path is the drive's active one.
            if (h == 0) {
                std::string where = "DriveControllerId = " + std::to_string(controllerId);
                char set[] = "DriveControllerActive = 1";
                int code = 0;
                controllers.executeUpdateQuery(where.data(), set, code, nullptr);
            }
        }
    }

    MMDrive_t found;
    demoStep("find the drive at element address 257", drives.getInfo(257, library.LibraryId, found, nullptr), drives);
    std::printf("      drive %d \"%s\", number %d\n", found.DriveId, found.AliasName, found.DriveNumber);
    // The serial matches the one the snprintf at 455 built for d = 0, SN-%04d with 1 giving
    // SN-0001.
    demoStep("find the drive with serial number SN-0001", drives.getInfo("SN-0001", library.LibraryId, found, nullptr),
             drives);
    std::printf("      drive %d \"%s\"\n", found.DriveId, found.AliasName);
    // The new name carries an apostrophe and a percent sign; it is passed as an argument and
    // printed at 491 through %s, so the percent sign is never read as a format.
    demoStep("rename it to \"Robot's left drive (100%)\"",
             drives.renameDrive(found.DriveId, "Robot's left drive (100%)", nullptr), drives);
    // Re-reads the row so the printed alias is the stored one; the return is ignored.
    drives.getInfo(found.DriveId, found, nullptr);
    std::printf("      now \"%s\"\n", found.AliasName);
    demoStep("describe it", drives.setDescription(found.DriveId, "bought in 2023", nullptr), drives);

    MMDriveController_t active;
    demoStep("read its active path", controllers.getInfoForActiveCtrl(found.DriveId, active, nullptr), controllers);
    std::printf("      \"%s\" on client %d\n", active.DriveControllerName, active.ClientId);
    // Filled by the call with a list and its length in count; it is handed to DeleteList once
    // printed.
    MMDriveController_t* standby = nullptr;
    int count = 0;
    demoStep("list its standby paths", controllers.getListOfAliveByDriveId(found.DriveId, standby, count, nullptr),
             controllers);
    for (int i = 0; i < count; ++i)
        std::printf("      \"%s\" on client %d\n", standby[i].DriveControllerName, standby[i].ClientId);
    controllers.DeleteList(standby, __FILE__, __LINE__);

    MMDriveHistoryDB history(logger);
    demoStep("count a mount into the drive history", history.updateMounts(found.DriveId, 1), history);
    MMDriveStateHistoryDB states(logger);
    // The same state and arguments are reported twice; the row count printed at 515 shows how many
    // rows the two calls left for this drive.
    demoStep("report the drive online", states.updateStateForAllDriveControllers(found.DriveId, 1, 9), states);
    demoStep("report it online again (no second row)", states.updateStateForAllDriveControllers(found.DriveId, 1, 9),
             states);
    // The where text is rebuilt from the found drive's id; 64 bytes leave ample room for the
    // clause.
    char where[64];
    std::snprintf(where, sizeof where, "DriveId = %d", found.DriveId);
    MMDriveStateHistory_t* stateRows = nullptr;
    states.GetListForQuery(where, nullptr, stateRows, count, nullptr, __FILE__, __LINE__);
    std::printf("      %d state row(s)\n", count);
    states.DeleteList(stateRows, __FILE__, __LINE__);

    MMDriveTypeDB types(logger);
    MMDriveType_t* typeList = nullptr;
    // count is reused from the queries above and overwritten by each list call.
    demoStep("list the drive types", types.getList(typeList, count, nullptr), types);
    for (int i = 0; i < count; ++i)
        std::printf("      %d %s (hard errors over life: %d)\n", typeList[i].DriveTypeId, typeList[i].DriveTypeName,
                    typeList[i].HardErrsLifeTimeThreshold);
    types.DeleteList(typeList, __FILE__, __LINE__);

    MMDriveVendorInfoDB vendors(logger);
    MMDriveVendorInfo_t entry;
    std::snprintf(entry.Vendor, sizeof entry.Vendor, "ACME");
    std::snprintf(entry.Model, sizeof entry.Model, "ULTRA 9");
    entry.DriveTypeId = type.DriveTypeId;
    demoStep("catalogue vendor ACME, model ULTRA 9", vendors.addMMS2DriveVendorInfo(entry, nullptr), vendors);
    // The copy differs from the catalogued entry only in the letter case of Vendor; the label
    // expects code 264 back.
    MMDriveVendorInfo_t again = entry;
    std::snprintf(again.Vendor, sizeof again.Vendor, "acme");
    demoStep("catalogue \"acme\", \"ULTRA 9\" again (refused: 264)", vendors.addMMS2DriveVendorInfo(again, nullptr),
             vendors);

    MMSharedDriveAllocationDB requests(logger);
    // Both ids are printed together so the two requests for the same drive and library can be
    // compared.
    int first = 0;
    int second = 0;
    demoStep("ask for the shared drive", requests.addRequestForDrive(found.DriveId, library.LibraryId, first, nullptr),
             requests);
    demoStep("ask for it again", requests.addRequestForDrive(found.DriveId, library.LibraryId, second, nullptr),
             requests);
    std::printf("      request %d, then request %d\n", first, second);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(90, "Drives, drive paths, histories, types and shared-drive requests", mmdb::tool::drivesStep);
