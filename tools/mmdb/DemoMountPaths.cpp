// Demo step: the mount paths of a disk library, from creation to the removal of a path whose
// last writer leaves.
#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Runs the mount path walk against the library rows it inserts first. demoStep only prints each
// answer and records failures on the database or machine, so a refused call does not stop the walk
// and every later call still runs.
int mountPathsStep() {
    // A disk library (71) with its master pool, controlled by host 710; a disk media side (7101)
    // and a side of another media type (7102) to hold mount paths.
    for (const char* statement :
         {"INSERT INTO MMMediaType (MediaTypeId, MaxConcurrentWriters) VALUES (10001, 8), (10002, 8)",
          "INSERT INTO MMLibrary (LibraryId, AliasName, LibraryTypeId) VALUES (71, 'disk library', 3)",
          "INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (71, 71)",
          "INSERT INTO MMLibraryController (LibraryId, ClientId) VALUES (71, 710)",
          "INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (7101, 10001, 71), (7102, 10002, 71)",
          "INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (7101, 7101), (7102, 7102)",
          "INSERT INTO APP_Tarrovin (id, type) SELECT 2, 1 WHERE NOT EXISTS (SELECT 1 FROM APP_Tarrovin WHERE id = 2)"}) {
        // Any failed insert ends the step with 1 before the mount path object exists. Only the
        // last statement guards itself with NOT EXISTS, so the others rely on a database without
        // these ids.
        if (db::executeSql(statement) != 0) {
            std::printf("  could not prepare the library: %s\n", statement);
            return 1;
        }
    }

    MMDebug logger;
    MMMountPathDB mountPaths(logger);

    MMMountPath_t first;
    // The name is the argument of "%s", so its '%' is copied instead of being read as a
    // conversion, and snprintf cuts it to the field and terminates it.
    std::snprintf(first.MountPathName, sizeof first.MountPathName, "%s", "D:\\backups\\it's 100%");
    first.MediaSideId = 7101;
    first.MaxConcurrentWriters = 2;
    int firstId = 0;
    demoStep("addMountPath \"D:\\backups\\it's 100%\" (id 0: drawn)", mountPaths.addMountPath(first, firstId, nullptr),
             mountPaths);
    // None of these fields were set above, so the line shows what addMountPath wrote into first;
    // the drawn id arrives in firstId.
    std::printf("      MountPathId %d, library %d, master pool %d, OrigTRMountPathId %d\n", firstId, first.LibraryId,
                first.MasterPoolId, first.OrigTRMountPathId);

    MMMountPath_t second;
    std::snprintf(second.MountPathName, sizeof second.MountPathName, "%s", "E:\\staging");
    second.MountPathId = 7200;
    second.MediaSideId = 7102;
    // Side 7102 has media type 10002, whose row above allows 8 writers.
    second.MaxConcurrentWriters = -1;  // the media type's bound
    int secondId = 0;
    demoStep("addMountPath \"E:\\staging\" with id 7200", mountPaths.addMountPath(second, secondId, nullptr),
             mountPaths);

    MMMountPath_t* list = nullptr;
    int count = 0;
    // Host 710 controls library 71, and both media sides belong to that library.
    demoStep("getRegularMagneticMPList for host 710", mountPaths.getRegularMagneticMPList(710, list, count, nullptr),
             mountPaths);
    // count starts at 0, so nothing is printed when the call leaves it untouched.
    for (int i = 0; i < count; ++i)
        std::printf("      %d  %s  writers %d/%d\n", list[i].MountPathId, list[i].MountPathName, list[i].NumberOfWriters,
                    list[i].MaxConcurrentWriters);
    mountPaths.DeleteList(list, __FILE__, __LINE__);

    demoStep("incrementWriters by 2 (bound 2)", mountPaths.incrementWriters(firstId, 2, nullptr), mountPaths);
    // The previous call raised the writer count to the bound of 2 set on first, so the label
    // expects this one to be refused with 297.
    demoStep("incrementWriters by 1 more (refused: 297)", mountPaths.incrementWriters(firstId, 1, nullptr), mountPaths);

    demoStep("setOffline (by user)", mountPaths.setOffline(firstId, MOUNTPATH_OFFLINE_REASON_BY_USER, nullptr),
             mountPaths);
    MMMountPath_t row;
    // The answer of getInfo is not checked; row is printed as the call left it.
    mountPaths.getInfo(firstId, row, nullptr);
    std::printf("      IsOffline %d, OfflineReason %d, OffLineTimeStamp %lld\n", row.IsOffline, row.OfflineReason,
                static_cast<long long>(row.OffLineTimeStamp));
    demoStep("setOnline (posts the online event 0x2000004C)", mountPaths.setOnline(firstId, nullptr), mountPaths);
    mountPaths.getInfo(firstId, row, nullptr);
    std::printf("      IsOffline %d, OfflineReason %d\n", row.IsOffline, row.OfflineReason);

    // The staging path's count goes from 0 to 1 here and back to 0 below. The labels say that
    // removes the path, so the getInfo after it is expected to fail.
    demoStep("incrementWriters on the staging path by 1", mountPaths.incrementWriters(secondId, 1, nullptr),
             mountPaths);
    demoStep("decrementWriters: its last writer leaves", mountPaths.decrementWriters(secondId, 1, nullptr),
             mountPaths);
    demoStep("getInfo of the staging path (removed: 261)", mountPaths.getInfo(secondId, row, nullptr), mountPaths);
    // Answers 0 whatever the calls answered; demoStep keeps failures on the database or machine
    // for takeEnvironmentFailure.
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(50, "Mount paths of a disk library (MMMountPathDB)", mmdb::tool::mountPathsStep);
