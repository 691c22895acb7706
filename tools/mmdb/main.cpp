// mmdb: the library's command-line tool.
//   mmdb demo                 walk through what the library does: on the (empty) database the
//                             settings name when MMDB_CONFIG is set, else on a fresh temporary one
//   mmdb schema create        create every table in the database files named by the settings
//   mmdb schema print         print the DDL of every table
#include <cstdio>
#include <string_view>

#include "tools/mmdb/Commands.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mmdb demo            (an empty database from MMDB_CONFIG's settings, else a fresh one)\n"
                 "       mmdb schema create   (database files from the settings file named by MMDB_CONFIG)\n"
                 "       mmdb schema print\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 2 ? argv[1] : "";
    const std::string_view what = argc >= 3 ? argv[2] : "";
    if (command == "demo" && argc == 2) return mmdb::tool::demo();
    if (command == "schema" && what == "create" && argc == 3) return mmdb::tool::schemaCreate();
    if (command == "schema" && what == "print" && argc == 3) return mmdb::tool::schemaPrint();
    return usage();
}
