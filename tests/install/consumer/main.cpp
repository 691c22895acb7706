// A program that embeds the installed library: a fresh database with the whole schema, and one
// read through a data-access class (a setting with no row: -1, status 261, database code 100,
// the caller's value untouched).
#include <cstdio>
#include <filesystem>

#include "Db/Embedded/Schema.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "Platform/DB/Database.h"
#include "Platform/Log/MMDebug.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    mmdb::db::openDatabase({.main = std::filesystem::path(argv[1]) / "main.db"});
    const int rc = mmdb::embedded::createSchema();
    std::printf("schema %d, %d tables\n", rc, mmdb::embedded::schemaTableCount());

    MMDebug log;
    MMConfigsDB configs(log);
    int value = 7;
    const MmStatus answer = configs.getConfigParamValue(mmdb::configkey::kLowWatermarkThreshold, value, nullptr);
    std::printf("setting: answer %d, status %d, database code %d, value %d\n", answer, configs.getErrorCode(),
                configs.getDBError(), value);
    mmdb::db::closeDatabase();
    const bool readAsDocumented = answer == -1 && configs.getErrorCode() == 261 && configs.getDBError() == 100 && value == 7;
    return rc == 0 && readAsDocumented ? 0 : 1;
}
