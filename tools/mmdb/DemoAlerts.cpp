// Demo step: an alert for a drive of a library, and what it carries.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMLibrary.h"
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Prints the one fields line the collector saw for an alert: the three sent numbers always, then a
// line only for each optional field the alert carries, so the output shows which fields each send
// filled in.
void printAlert(const events::AlertRecord& alert) {
    const events::AlertFields& f = alert.fields;
    std::printf("      sent as (%d, %d, %d)", alert.alertType, alert.criteria, alert.condition);
    if (f.alertId) std::printf(", alert %ld condition %ld", *f.alertId, f.condition.value_or(0));
    std::printf("\n");
    if (f.libraryId) std::printf("      library %lu \"%s\"\n", *f.libraryId, f.libraryName.value_or("").c_str());
    if (f.driveId) std::printf("      drive %lu \"%s\"\n", *f.driveId, f.driveName.value_or("").c_str());
    if (f.failureReasonMessageId) std::printf("      message id 0x%08X\n", *f.failureReasonMessageId);
    if (f.clearCondition) std::printf("      clears its condition: %s\n", *f.clearCondition ? "yes" : "no");
}

// Adds a library and a drive, then routes events into a collector while the same MMAlertsDB record
// is sent twice, printing the newest alert after each send.
int alertsStep() {
    MMDebug logger;
    MMLibraryDB libraries(logger);
    MMDriveDB drives(logger);

    MMLibrary_t library;
    std::snprintf(library.LibraryName, sizeof library.LibraryName, "%s", "lib-east");
    std::snprintf(library.AliasName, sizeof library.AliasName, "%s", "East wing tape library");
    MMLibrary* librarySelector = nullptr;
    int returnCode = 0;
    // The alert later takes its library and drive ids from these structs, so the inserts must come
    // before the setters below.
    demoStep("add library \"East wing tape library\"",
             libraries.baseRowInsert(librarySelector, library, returnCode, nullptr), libraries);

    MMDrive_t drive;
    std::snprintf(drive.DriveName, sizeof drive.DriveName, "%s", "drv-2");
    std::snprintf(drive.AliasName, sizeof drive.AliasName, "%s", "Drive 2 (LTO)");
    MMDrive* driveSelector = nullptr;
    demoStep("add drive \"Drive 2 (LTO)\"", drives.baseRowInsert(driveSelector, drive, returnCode, nullptr), drives);

    auto collector = std::make_shared<EventCollector>();
    // installEventSink hands back the sink it replaces; it is kept so it can be put back once the
    // sends are done.
    auto previous = events::installEventSink(collector);

    // The drive went offline: the alert names the library and the drive, and raises the condition.
    MMAlertsDB record(logger);
    record.SetLibraryId(library.LibraryId);
    record.SetDriveId(drive.DriveId);
    record.SetMessageId(0x20000034);
    record.ClearCondition(false);
    demoStep("SendAlert(2001, 2040) for the drive", record.SendAlert(2001, 2040, 0, false), record);
    // A send that produced no alert leaves the list empty, and back() on it would be undefined, so
    // nothing is printed then.
    if (!collector->alerts.empty()) printAlert(collector->alerts.back());

    // The same record sent directly: the numbers travel in the send itself.
    record.ClearCondition(true);
    demoStep("SendAlert(2001, 2040, criteria 5) sent directly", record.SendAlert(2001, 2040, 5, true), record);
    // Checking for a second alert keeps the first send's alert from being printed twice when this
    // send added none.
    if (collector->alerts.size() > 1) printAlert(collector->alerts.back());

    // Puts the earlier sink back so later steps' events no longer reach this step's collector.
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// demo() stable-sorts the steps by rank, so 30 runs this after the clients step (20) and before
// bookkeeping (40).
MMDB_DEMO_STEP(30, "Alerts (MMAlertsDB)", mmdb::tool::alertsStep);
