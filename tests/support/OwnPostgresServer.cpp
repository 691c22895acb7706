#include "tests/support/OwnPostgresServer.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace mmdb::test {

// Named after the process and a count, so that servers of concurrent processes, and of one
// process one after another, never share a directory; short, since the socket lives in it.
OwnPostgresServer::OwnPostgresServer() {
    static std::atomic<int> made{0};
    dir_ = "/tmp/mmdb-own-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    started_ = run("start");
}

OwnPostgresServer::~OwnPostgresServer() { run("stop"); }

bool OwnPostgresServer::run(const char* command) const {
    const std::string line = std::string(MMDB_TEST_SERVER_SCRIPT) + " " + command + " " + dir_ + " >/dev/null";
    return std::system(line.c_str()) == 0;
}

}  // namespace mmdb::test
