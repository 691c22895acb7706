// A program that embeds the installed library, on a fresh database with the whole schema:
//  - one read through a data-access class (a setting with no row: -1, status 261, database code
//    100, the caller's value untouched);
//  - an array volume and a LUN on it, tables that no data-access class owns, written and read
//    back through the generic row operations of a class of the program's own;
//  - a stored procedure that no data-access header includes, run through its binding;
//  - an alert built and sent to a sink of the program's own.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Db/Embedded/Schema.h"
#include "Db/Proc/MMS2GenerateBarCode.h"
#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMLUN.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "Platform/DB/Database.h"
#include "Platform/Events/EvAlertEx.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"

namespace {

bool check(bool ok, const char* what) {
    std::printf("%s: %s\n", what, ok ? "as documented" : "NOT as documented");
    return ok;
}

// The program's own data-access class: the base's generic row operations over any table.
class ArrayStorageDB : public MMBaseDB {
public:
    explicit ArrayStorageDB(MMDebug& log) { initBase(log, "ArrayStorageDB"); }
};

bool readsAMissingSetting(MMDebug& log) {
    MMConfigsDB configs(log);
    int value = 7;
    const MmStatus answer = configs.getConfigParamValue(mmdb::configkey::kLowWatermarkThreshold, value, nullptr);
    return answer == -1 && configs.getErrorCode() == 261 && configs.getDBError() == 100 && value == 7;
}

bool writesAndReadsAVolumeAndItsLun(MMDebug& log) {
    ArrayStorageDB storage(log);
    SMArrayVolume_t volume;
    volume.StoragePoolId = 3;
    volume.TotalSpaceMB = 5'000'000'000LL;  // beyond 32 bits
    std::snprintf(volume.Name, sizeof volume.Name, "%s", "volume-1");
    SMLUN_t lun;
    std::snprintf(lun.Name, sizeof lun.Name, "%s", "lun-1");
    lun.TotalSpaceBytes = 1LL << 40;
    const MmStatus written = storage.runInTransaction(nullptr, [&](DBtran* tran) {
        if (storage.insertRow<SMArrayVolume>(volume, tran) != 0) return -1;
        lun.ArrayVolumeId = volume.Id;  // the serial value the insert gave the volume
        return storage.insertRow<SMLUN>(lun, tran);
    });
    if (written != 0 || volume.Id <= 0 || lun.Id <= 0) return false;

    std::string where = storage.MMDBsprintfSized("Id = %d", volume.Id);
    SMArrayVolume_t volumeRead;
    if (storage.rowForQuery<SMArrayVolume>(where.data(), volumeRead, nullptr) != 0) return false;
    where = storage.MMDBsprintfSized("ArrayVolumeId = %d", volume.Id);
    auto [status, luns] = storage.vectorForQuery<SMLUN, SMLUN_t>(where.data(), nullptr, nullptr);
    return volumeRead.StoragePoolId == 3 && volumeRead.TotalSpaceMB == 5'000'000'000LL &&
           std::strcmp(volumeRead.Name, "volume-1") == 0 && status == 0 && luns.size() == 1 &&
           luns[0].Id == lun.Id && luns[0].TotalSpaceBytes == 1LL << 40 && std::strcmp(luns[0].Name, "lun-1") == 0;
}

bool runsAProcedureThroughItsBinding(MMDebug& log) {
    ArrayStorageDB storage(log);
    MMS2GenerateBarCode call(nullptr);
    call.setIsolationType(4);
    call.setValues("SH", 3);
    std::vector<MMS2GenerateBarCode_t> rows;
    const int rc = storage.fetchAllRows(call, rows);
    return rc == 0 && rows.size() == 3 && std::strcmp(rows[0].r_barcode, "SH1") == 0 &&
           std::strcmp(rows[2].r_barcode, "SH3") == 0;
}

class KeptAlerts : public mmdb::events::EventSink {
public:
    void postEvent(const mmdb::events::EventRecord&) override {}
    void sendAlert(const mmdb::events::AlertRecord& alert) override { alerts.push_back(alert); }
    std::vector<mmdb::events::AlertRecord> alerts;
};

bool sendsAnAlert() {
    auto sink = std::make_shared<KeptAlerts>();
    const auto previous = mmdb::events::installEventSink(sink);
    EvAlertEx alert;
    alert.setAlert(2022, nullptr);
    alert.setLibraryId(5, "library-5");
    alert.setThreshold(80);
    alert.fmtNewMsgString("%d%% used", 85);
    alert.sendAlert(1, 2, 3);
    mmdb::events::installEventSink(previous);
    if (sink->alerts.size() != 1) return false;
    const mmdb::events::AlertRecord& sent = sink->alerts[0];
    return sent.alertType == 1 && sent.criteria == 2 && sent.condition == 3 && sent.fields.alertId == 2022 &&
           sent.fields.libraryId == 5ul && sent.fields.libraryName == "library-5" && sent.fields.threshold == 80ul &&
           sent.fields.message == "85% used" && !sent.fields.alertText.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    mmdb::db::DatabaseFiles files;
    files.main = std::filesystem::path(argv[1]) / "main.db";
    mmdb::db::openDatabase(files);
    const int rc = mmdb::embedded::createSchema();
    std::printf("schema %d, %d tables\n", rc, mmdb::embedded::schemaTableCount());

    MMDebug log;
    bool ok = rc == 0;
    ok &= check(readsAMissingSetting(log), "setting with no row");
    ok &= check(writesAndReadsAVolumeAndItsLun(log), "array volume and LUN");
    ok &= check(runsAProcedureThroughItsBinding(log), "procedure");
    ok &= check(sendsAnAlert(), "alert");
    mmdb::db::closeDatabase();
    return ok ? 0 : 1;
}
