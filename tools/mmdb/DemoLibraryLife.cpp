// Demo step: a tape library installed with its default pools, a controller added for a host and
// activated (online event), the library disabled (offline event), a new cartridge found in a slot
// identified, and the library uninstalled (removal event and alert).
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Db/Tbl/MMSlot.h"
#include "MediaManager/DBInterface/MMBayDB.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryTypeDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Runs raw SQL and treats 0 from executeSql as success. A failure prints the statement and returns
// false, and the callers then end the step with 1.
bool libraryLifeSql(const std::string& text) {
    if (db::executeSql(text) == 0) return true;
    std::printf("  setup failed: %s\n", text.c_str());
    return false;
}

// Prints both collected lists and then empties them. Each call therefore shows only what arrived
// since the previous call: activation, then disabling, then uninstallation.
void printEvents(EventCollector& collector) {
    for (const events::EventRecord& event : collector.events)
        std::printf("      event 0x%08X (flags %d)\n", static_cast<unsigned>(event.messageId), event.flags);
    for (const events::AlertRecord& alert : collector.alerts)
        std::printf("      alert %ld/%ld\n", alert.fields.alertId.value_or(0), alert.fields.condition.value_or(0));
    collector.events.clear();
    collector.alerts.clear();
}

int libraryLifeStep() {
    MMDebug logger;
    MMLibraryTypeDB types(logger);
    MMLibraryType_t tapeType;
    // Library type 1 is inserted only when getInfo returns non-zero. Because && short-circuits,
    // the INSERT is not attempted when the type already exists.
    if (types.getInfo(1, tapeType, nullptr) != 0 &&
        !libraryLifeSql("INSERT INTO MMLibraryType (LibraryTypeId, MountTimeoutSec, UnmountTimeoutSec, "
                        "CacheMountTimeSec) VALUES (1, 300, 300, 60)"))
        return 1;
    // The host that controls the library, the central server's installation domain, and a drive
    // type writing format 7501 on media type 7501.
    for (const char* text : {
             "INSERT INTO APP_Client (id, name) VALUES (7501, 'lib-agent'), (7502, 'lib-demo-central')",
             "INSERT INTO APP_Tarrovin (id, number, clientId, type) VALUES (7502, 7502, 7502, 1)",
             "INSERT INTO MMHost (ClientId, MmHostSoftState, MmHostEnabled) VALUES (7501, 1, 1)",
             "INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides) VALUES (7501, 'Demo LTO', 1)",
             "INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (7501, 'Demo LTO format')",
             "INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (7501, 7501, 7501)",
             // Uninstallation deletes a library's scratch media only when told whether to keep them.
             "INSERT INTO MMConfigs (name, value) VALUES "
             "('MMS2_CONFIG_DO_NOT_DELETE_SCRATCH_MEDIA_DURING_LIBRARY_DECONFIG', 0)",
         })
        if (!libraryLifeSql(text)) return 1;
    // The current values are saved before the overrides below so that the end of the step can put
    // them back, or clear them when there were none.
    const std::optional<std::string> hostName = config::get("Quenwold", "HostName");
    const std::optional<std::string> clientName = config::get("Quenwold", "ClientName");
    config::setOverride("Quenwold", "HostName", "lib-demo-central.example");
    config::setOverride("Quenwold", "ClientName", "lib-demo-central");

    // installEventSink returns the sink it replaces. That sink is reinstalled near the end of the
    // step.
    auto collector = std::make_shared<EventCollector>();
    auto previous = events::installEventSink(collector);

    MMLibraryDB libraries(logger);
    // The row is value-initialized, so fields not set here, including AliasName, start empty. The
    // AliasName printed below is what installLibrary left in it.
    MMLibrary_t library = {};
    std::snprintf(library.LibraryName, sizeof library.LibraryName, "%s", "TapeLib");
    std::snprintf(library.LibraryVendor, sizeof library.LibraryVendor, "%s", "VENDOR");
    std::snprintf(library.LibraryModel, sizeof library.LibraryModel, "%s", "TL-48");
    library.LibraryTypeId = 1;
    int libraryId = 0;
    demoStep("install a tape library", libraries.installLibrary(library, "scratch-guid-1", libraryId, nullptr), libraries);
    std::printf("      library %d named \"%s\", alias \"%s\"\n", libraryId, library.LibraryName, library.AliasName);
    MMSpareGroupDB spares(logger);
    MMSpareGroup_t* pools = nullptr;
    int poolCount = 0;
    char where[64];
    std::snprintf(where, sizeof where, "LibraryId = %d", libraryId);
    // Lists every spare pool whose LibraryId matches, which shows the pools the installation
    // created. The array is released through DeleteList.
    spares.GetListForQuery(where, nullptr, pools, poolCount, nullptr, __FILE__, __LINE__);
    for (int i = 0; i < poolCount; ++i)
        std::printf("      pool \"%s\" (type %d)\n", pools[i].SpareGroupName, pools[i].SpareGroupType);
    spares.DeleteList(pools, __FILE__, __LINE__);

    MMLibraryControllerDB controllers(logger);
    int controllerId = 0;
    // Host 7501 is the MMHost row from the setup. Connection types are default-constructed, and
    // "0:0:4:0" is passed as given.
    demoStep("add a controller for host lib-agent",
             controllers.addController(7501, "lib-agent-ctrl", LIB_CTRL_LIBRARY, libraryId, LibraryConnectionTypes{},
                                       "0:0:4:0", controllerId, nullptr),
             controllers);
    // The events printed right after this call and after setDisabled come from these two calls
    // alone, because printEvents empties the collector each time.
    demoStep("activate it", controllers.activateController(controllerId, nullptr), controllers);
    printEvents(*collector);
    demoStep("disable the library", libraries.setDisabled(libraryId, nullptr), libraries);
    printEvents(*collector);

    // A drive of the library's type, and a bay with one slot holding a cartridge not seen before.
    if (!libraryLifeSql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (7501, " +
                        std::to_string(libraryId) + ")") ||
        !libraryLifeSql("INSERT INTO MMDrive (DriveId, DriveTypeId, MasterPoolId) VALUES (7501, 7501, 7501)"))
        return 1;
    MMBayDB bays(logger);
    MMBay_t bay;
    // The bay is added and read back only for its BayId. Neither result is checked.
    bays.updateBay(libraryId, "Bay 1", 1, nullptr);
    bays.getInfo(libraryId, "Bay 1", bay, nullptr);
    const int bayId = bay.BayId;
    // Slot S1 is occupied with MediaId 0 and barcode LIB001L6, so the cartridge has no media row
    // yet for identifyNewMedia to find.
    if (!libraryLifeSql("INSERT INTO MMSlot (SlotName, BayId, SlotType, IsOccupied, IsZorvakMedia, MediaId, "
                        "MediaStatus, BarCode) VALUES ('S1', " +
                        std::to_string(bayId) + ", 1, 1, 1, 0, 0, 'LIB001L6')"))
        return 1;
    MMSpareGroup_t scratch;
    // The library's default spare pool supplies the SpareGroupId passed to identifyNewMedia.
    // identified receives how many media rows were created.
    spares.getDefaultSpareGrp(libraryId, scratch, nullptr);
    int identified = 0;
    demoStep("identify the new cartridge in slot S1",
             libraries.identifyNewMedia({libraryId, 7501, scratch.SpareGroupId}, nullptr, 10, identified, nullptr),
             libraries);
    std::printf("      %d media created\n", identified);

    // The drive goes first: a library with drives is not uninstalled.
    libraryLifeSql("DELETE FROM MMDrive WHERE DriveId = 7501");
    demoStep("uninstall the library", libraries.uninstallLibrary(libraryId, nullptr), libraries);
    printEvents(*collector);

    // The earlier sink goes back first. Then each Quenwold setting is either restored from its
    // saved value or cleared.
    events::installEventSink(previous);
    // The installation domain goes back to what the earlier steps set.
    if (hostName) config::setOverride("Quenwold", "HostName", *hostName);
    else config::clearOverride("Quenwold", "HostName");
    if (clientName) config::setOverride("Quenwold", "ClientName", *clientName);
    else config::clearOverride("Quenwold", "ClientName");
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(75, "Library life: installation, controllers, states, identification, removal",
               mmdb::tool::libraryLifeStep);
