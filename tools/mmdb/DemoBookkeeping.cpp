// Demo step: service bookkeeping, on settings, entity properties and the error tracker.
#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMEntityPropDB.h"
#include "MediaManager/DBInterface/MMErrorTrackerDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Reads two settings, writes and reads back the prune days, stores and reads entity properties,
// then records, lists and prunes errors of one drive.
int bookkeepingStep() {
    MMDebug logger;

    // Settings: a missing row leaves the reader's default in place.
    MMConfigsDB configs(logger);
    int lowWaterMark = configkey::kLowWatermarkThresholdDefault;
    demoStep("read the low-watermark setting (no row: keep the default)",
             configs.getConfigParamValue(configkey::kLowWatermarkThreshold, lowWaterMark, nullptr), configs);
    std::printf("      low watermark %d\n", lowWaterMark);
    // Unlike the read above, this value starts at 0 rather than a default; the title expects 50
    // when no row exists.
    int partitions = 0;
    demoStep("partition limit of a host (no row: 50)",
             configs.getMaxNumberofPartitionsCanBeHostedOnaMA(partitions, nullptr), configs);
    std::printf("      partition limit %d\n", partitions);

    // The installer puts the rows in place; the class only reads and updates them.
    MMConfigs_t setting;
    std::snprintf(setting.name, sizeof setting.name, "%s", configkey::kErrorTrackerPrunDays);
    setting.value = 30;
    MMConfigs* selector = nullptr;
    int returnCode = 0;
    // The insert's result is not passed to demoStep: it seeds the prune-days row at 30 so that the
    // update to 45 has a row to change.
    configs.baseRowInsert(selector, setting, returnCode, nullptr);
    demoStep("set the error-tracker prune days to 45", configs.setErrorTrackerPrunDays(45, nullptr), configs);
    MMConfigs_t row;
    demoStep("read the error-tracker prune days", configs.getErrorTrackerPrunDays(row, nullptr), configs);
    // After the update, this should print 45 under the key's name.
    std::printf("      %s = %d\n", row.name, row.value);

    // Entity properties: insert-or-update, then read back.
    MMEntityPropDB props(logger);
    demoStep("store 5: DDBMaintenanceReason = 1 (inserted)",
             props.setIntValue(5, 3, "DDBMaintenanceReason", 1, nullptr, 2), props);
    // The same arguments as the call before name one property, so this call meets the row the
    // first one made; reading it back should then give 2.
    demoStep("store 5: DDBMaintenanceReason = 2 (updated)",
             props.setIntValue(5, 3, "DDBMaintenanceReason", 2, nullptr, 2), props);
    int reason = 0;
    demoStep("read store 5's DDBMaintenanceReason",
             props.getIntValue(5, 3, "DDBMaintenanceReason", reason, nullptr, 2), props);
    std::printf("      reason %d\n", reason);
    std::string group;
    // For a missing property, group stays empty, and demoStep gets the call's answer.
    demoStep("read device 8's DeviceClientGroup (missing property)",
             props.getStringValue(8, 8, "DeviceClientGroup", group, nullptr, 2), props);

    // Error tracker: two errors of one drive, listed for the drive and media.
    MMErrorTrackerDB errors(logger);
    // Both errors share drive 4, media 90 and client 2, so the list for drive 4 and media 90 holds
    // both.
    for (int code : {17, 23}) {
        MMErrorTracker_t error;
        error.DriveId = 4;
        error.MediaId = 90;
        error.ClientId = 2;
        error.ErrorCode = code;
        demoStep(("record error " + std::to_string(code) + " of drive 4 on media 90").c_str(),
                 errors.add(error, nullptr), errors);
    }
    MMErrorTracker_t* list = nullptr;
    int count = 0;
    demoStep("list the errors of drive 4 with media 90", errors.getListForDrvAndMedia(4, 90, list, count, nullptr),
             errors);
    // list holds count rows and is owned by the caller until DeleteList frees it below, so it must
    // not be read after that call.
    for (int i = 0; i < count; ++i) {
        // The brace conversions to unsigned match the %u conversions of printf.
        const tagTIMESTAMP_STRUCT t = list[i].ErrorTime.timestamp();
        std::printf("      #%d  code %d at %04d-%02u-%02u %02u:%02u:%02u UTC\n", list[i].ErrorTrackerId,
                    list[i].ErrorCode, t.year, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour},
                    unsigned{t.minute}, unsigned{t.second});
    }
    errors.DeleteList(list, __FILE__, __LINE__);
    // Prunes with the days read back above (45 after the update).
    demoStep("prune errors older than the prune days", errors.prune(row.value, nullptr), errors);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(40, "Settings, entity properties and the error tracker", mmdb::tool::bookkeepingStep);
