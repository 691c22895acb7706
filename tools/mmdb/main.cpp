// mmdb: the library's command-line tool.
//   mmdb demo                 walk through what the library does, on a fresh temporary database
//   mmdb schema create|print  create every table in the configured database files, or print the DDL
#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: mmdb demo | mmdb schema create|print\n");
    return 2;
}

int demo() {
    std::printf("mmdb demo: the table layer and the first table come next; nothing to show yet.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return demo();
    return usage();
}
