// A program that embeds the installed library: a fresh database with the whole schema.
#include <cstdio>
#include <filesystem>

#include "Db/Embedded/Schema.h"
#include "Platform/DB/Database.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    mmdb::db::openDatabase({.main = std::filesystem::path(argv[1]) / "main.db"});
    const int rc = mmdb::embedded::createSchema();
    std::printf("schema %d, %d tables\n", rc, mmdb::embedded::schemaTableCount());
    mmdb::db::closeDatabase();
    return rc == 0 ? 0 : 1;
}
