// mmdb: the library's command-line tool.
//   mmdb demo                 walk through what the library does: on the (empty) database the
//                             settings name when MMDB_CONFIG is set, else on a fresh temporary one
//   mmdb schema create        create every table in the database named by the settings
//   mmdb schema print [embedded|odbc]
//                             print the statements the schema call runs, for the back end the
//                             settings name (or the one given)
// Every failure is reported on standard error with its cause, and the exit status is not 0.
#include <cstdio>
#include <string_view>

#include "tools/mmdb/Commands.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mmdb demo                            (the empty database MMDB_CONFIG's settings name, else a fresh one)\n"
                 "       mmdb schema create                   (the database the settings file named by MMDB_CONFIG names)\n"
                 "       mmdb schema print [embedded|odbc]    (the statements the schema call runs)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 2 ? argv[1] : "";
    const std::string_view what = argc >= 3 ? argv[2] : "";
    if (command == "demo" && argc == 2) return mmdb::tool::demo();
    if (command == "schema" && what == "create" && argc == 3) return mmdb::tool::schemaCreate();
    if (command == "schema" && what == "print" && argc <= 4) return mmdb::tool::schemaPrint(argc == 4 ? argv[3] : "");
    return usage();
}
