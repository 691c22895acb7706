// Demo step: media types and formats of a library, media added through the inventory and a dummy
// media with its generated barcode, a side worn past its durability threshold, a bad media retired
// into the Deprecated pool with its history, an export and a deletion.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Db/Tbl/MMMediaStateHistory.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Schema.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Runs one setup statement and prints its return code and text when it is non-zero. Returns true
// only for 0.
bool sql(const char* text) {
    const int rc = db::executeSql(text);
    if (rc != 0) std::printf("  could not prepare the demo rows (%d): %s\n", rc, text);
    return rc == 0;
}

int mediaStep() {
    // A library with a drive type that writes format 901 on type 901 (two sides) and cleans with
    // type 909, its Default and Deprecated pools, and the central server's installation domain.
    for (const char* text : {
             "INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName, LibraryTypeId) VALUES (901, 'lib-media', "
             "'Media demo library', 3)",
             "INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides, ShortLengthDurabilityThreshold) "
             "VALUES (901, 'Demo tape', 2, 10), (909, 'Demo cleaner', 1, 0)",
             "INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (901, 'Demo format')",
             "INSERT INTO MMDriveType (DriveTypeId, DefaultMediaTypeId) VALUES (901, 901)",
             "INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (901, 901)",
             "INSERT INTO MMDrive (DriveId, DriveTypeId, MasterPoolId) VALUES (901, 901, 901)",
             "INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, CleaningMediaTypeId, DriveTypeId) VALUES "
             "(901, 901, 909, 901)",
             "INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, MediaTypeId) VALUES "
             "(901, 'Default', 901, 2, 901), (908, 'Deprecated', 901, 8, 0)",
             "INSERT INTO APP_Client (id, name) VALUES (905, 'demo-central')",
             "INSERT INTO APP_Tarrovin (id, number, clientId, type) VALUES (905, 905, 905, 1)",
         })
        if (!sql(text)) return 1;

    MMDebug logger;
    MMMediaDB media(logger);
    MMMediaSideDB sides(logger);
    MMMediaTypeDB types(logger);
    MMRecordingFormatsDB formats(logger);
    auto collector = std::make_shared<EventCollector>();
    auto previous = events::installEventSink(collector);

    // typeList and count are shared by both media-type queries. The list is released through
    // DeleteList after each one before it is filled again.
    MMMediaType_t* typeList = nullptr;
    int count = 0;
    demoStep("media types the library's drives can use", types.getMediaTypesForLib(901, typeList, count, nullptr),
             types);
    for (int i = 0; i < count; ++i) std::printf("      type %d \"%s\"\n", typeList[i].MediaTypeId, typeList[i].MediaTypeName);
    types.DeleteList(typeList, __FILE__, __LINE__);
    demoStep("cleaning types of the library", types.getCleaningTypesForLib(901, typeList, count, nullptr), types);
    for (int i = 0; i < count; ++i) std::printf("      type %d \"%s\"\n", typeList[i].MediaTypeId, typeList[i].MediaTypeName);
    types.DeleteList(typeList, __FILE__, __LINE__);
    // count is reused here. formatList is a separate pointer because the element type differs.
    MMRecordingFormats_t* formatList = nullptr;
    demoStep("recording formats of the library", formats.getRecFmtsForLibrary(901, formatList, count, nullptr),
             formats);
    for (int i = 0; i < count; ++i)
        std::printf("      format %d \"%s\"\n", formatList[i].RecordingFormatId, formatList[i].RecordingFormatName);
    formats.DeleteList(formatList, __FILE__, __LINE__);

    // Media enter through the inventory, which names the central server's installation.
    config::setOverride("Quenwold", "HostName", "demo-central.example");
    config::setOverride("Quenwold", "ClientName", "demo-central");
    // Builds an unsaved media row for library 901 in the Default pool 901 with media type 901.
    // Only the barcode differs between calls, and the row is returned by value.
    auto inventoried = [&](const char* barCode) {
        MMMedia_t media;
        std::snprintf(media.BarCode, sizeof media.BarCode, "%s", barCode);
        media.LibraryId = 901;
        media.SpareGroupId = 901;
        media.MediaTypeId = 901;
        return media;
    };
    MMMedia_t tape = inventoried("DEMO01L8");
    int tapeId = 0;
    demoStep("add media DEMO01L8 through the inventory (format 901)", media.addMedia(tape, 901, nullptr, tapeId, nullptr),
             media);
    MMMediaSide_t* sideList = nullptr;
    // getSides result is not checked. If no sides come back, count is 0 and sideId falls back to
    // 0.
    sides.getSides(tapeId, sideList, count, nullptr);
    const int sideId = count > 0 ? sideList[0].MediaSideId : 0;
    std::printf("      media %d with %d side(s), the first %d\n", tapeId, count, sideId);
    sides.DeleteList(sideList, __FILE__, __LINE__);
    MMMedia_t spare = inventoried("DEMO02L8");
    int spareId = 0;
    demoStep("add media DEMO02L8 through the inventory", media.addMedia(spare, 901, nullptr, spareId, nullptr), media);
    // The dummy media is given "StdAln" as its barcode. The barcode printed afterwards is read
    // back from the database, so it shows what addDummyMedia stored.
    MMMedia_t dummy = inventoried("StdAln");
    int dummyId = 0;
    demoStep("add a dummy media for a stand-alone drive", media.addDummyMedia(dummy, 901, nullptr, dummyId, nullptr),
             media);
    MMMedia_t row;
    media.getInfo(dummyId, row, nullptr);
    std::printf("      media %d, generated barcode \"%s\"\n", dummyId, row.BarCode);

    {
        // A transaction object is started explicitly and passed to updateBackups. It is committed
        // before the braces end its scope.
        DBtran tran(false);
        tran.startTran();
        // Media type 901 was set up with ShortLengthDurabilityThreshold 10, so 12 backups on the
        // first side exceed it by 2.
        demoStep("count 12 backups on the tape's first side (threshold 10)", sides.updateBackups(sideId, 12, &tran),
                 sides);
        tran.commitTran();
    }
    // Prints the alert and events raised by the backup count and then empties both lists. The
    // alert count printed after marking the tape bad therefore covers only that call.
    for (const auto& alert : collector->alerts)
        std::printf("      alert %ld (condition %ld) for media \"%s\", threshold %lu: %s\n",
                    alert.fields.alertId.value_or(0), alert.fields.condition.value_or(0),
                    alert.fields.mediaLabel.value_or("").c_str(), alert.fields.threshold.value_or(0),
                    alert.fields.thresholdComment.value_or("").c_str());
    for (const auto& event : collector->events)
        std::printf("      event 0x%08X: %s\n", static_cast<unsigned>(event.messageId), event.text.c_str());
    collector->alerts.clear();
    collector->events.clear();

    demoStep("mark the tape bad (reason 1, job 4711)", media.setMediaBad(tapeId, MEDIA_STATUS_REASON_MARKED_BAD, 4711, nullptr),
             media);
    media.getInfo(tapeId, row, nullptr);
    // MediaFlags is cast to MediaFlags for getStatusString. SpareGroupId shows which pool the tape
    // is in after setMediaBad.
    std::printf("      now %s in pool %d, %zu alert(s)\n", MMMediaDB::getStatusString(static_cast<MediaFlags>(row.MediaFlags)),
                row.SpareGroupId, collector->alerts.size());
    MMMediaStateHistoryDB history(logger);
    MMMediaStateHistory_t* rows = nullptr;
    char where[64];
    std::snprintf(where, sizeof where, "MediaId = %d", tapeId);
    // Lists every state history row of the tape by MediaId. The rows are released through
    // DeleteList.
    history.GetListForQuery(where, nullptr, rows, count, nullptr, __FILE__, __LINE__);
    for (int i = 0; i < count; ++i)
        std::printf("      history: volume %d, media state %d, volume state %d, reason %d\n", rows[i].VolumeId,
                    rows[i].MediaState, rows[i].VolumeState, rows[i].Reason);
    history.DeleteList(rows, __FILE__, __LINE__);

    demoStep("export DEMO02L8 to \"Offsite vault\"", media.setExported(spareId, "Offsite vault", nullptr), media);
    media.getInfo(spareId, row, nullptr);
    // MediaLocation and ExportLocationId are read back after the export to show what setExported
    // stored for DEMO02L8.
    std::printf("      location %d, export location %d\n", row.MediaLocation, row.ExportLocationId);

    demoStep("delete the dummy media", media.deleteMedia(dummyId, nullptr), media);
    // A getInfo result of 0 is taken to mean the row still exists; any other code prints the
    // removal text.
    std::printf("      %s\n", media.getInfo(dummyId, row, nullptr) == 0 ? "still there" : "gone, with its sides and volumes");

    // The overrides are cleared here, not restored to earlier values, and the earlier event sink
    // is put back.
    config::clearOverride("Quenwold", "HostName");
    config::clearOverride("Quenwold", "ClientName");
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(50, "Media, sides, types and formats (MMMediaDB)", mmdb::tool::mediaStep);
