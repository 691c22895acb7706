// Demo step: clients and data movers resolved by name and host name, and numbers drawn from the
// named counters.
#include <cstdio>
#include <string>

#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMNDMPHostInfo.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// One client of the fixture; dataMover and ndmp say whether an MMHost row or an NDMP host row is
// added for it as well.
struct DemoClient {
    const char* name;
    const char* host;
    int releaseId;
    bool dataMover;
    bool ndmp;
};

int clientsStep() {
    MMDebug logger;
    MMMiscDB misc(logger);

    const DemoClient clients[] = {
        {"mover-1", "mover-1.lab", 16, true, false},   // a current data mover
        {"legacy-pc", "old.lab", 11, false, false},     // an old release, known by its host name
        {"node-a", "cluster.lab", 11, false, false},    // two clients behind one host name
        {"node-b", "cluster.lab", 11, false, false},
        {"filer", "filer.lab", 20, false, true},        // an NDMP server
        {"new-pc", "new-pc.lab", 18, false, false},     // a current client
        {"o'neil 100%", "o'neil.lab", 16, false, false},
    };
    // Each client is inserted through the generic row insert; its id, read from row after the
    // insert, is then used for the extra rows.
    for (const DemoClient& c : clients) {
        APP_Client_t row;
        // snprintf truncates a text that is longer than the field and always ends it with a
        // terminator.
        std::snprintf(row.name, sizeof row.name, "%s", c.name);
        std::snprintf(row.net_hostname, sizeof row.net_hostname, "%s", c.host);
        row.releaseId = c.releaseId;
        APP_Client* clientSelector = nullptr;
        int returnCode = 0;
        demoStep(("add client \"" + std::string(c.name) + "\" on " + c.host).c_str(),
                 misc.baseRowInsert(clientSelector, row, returnCode, nullptr), misc);
        if (c.dataMover) {
            MMHost_t host;
            host.ClientId = row.id;
            MMHost* hostSelector = nullptr;
            demoStep("  make it a data mover", misc.baseRowInsert(hostSelector, host, returnCode, nullptr), misc);
        }
        if (c.ndmp) {
            MMNDMPHostInfo_t ndmp;
            ndmp.ClientId = row.id;
            ndmp.OSType = 1;
            ndmp.ProtocolType = 1;
            MMNDMPHostInfo* ndmpSelector = nullptr;
            demoStep("  register it as an NDMP server", misc.baseRowInsert(ndmpSelector, ndmp, returnCode, nullptr),
                     misc);
        }
    }

    // One lookup: the text to resolve, whether only data movers may answer, and the reason shown
    // in the step's title.
    struct Query {
        const char* text;
        bool dataMoversOnly;
        const char* why;
    };
    const Query queries[] = {
        {"mover-1", true, "a data mover by its name"},
        {"new-pc", false, "a client by its name"},
        {"old.lab", false, "an old-release client by its host name"},
        {"filer.lab", false, "an NDMP server by its host name"},
        {"new-pc.lab", false, "a current client's host name (refused)"},
        {"cluster.lab", false, "host name of two clients (ambiguous)"},
        {"new-pc", true, "a client that is no data mover (refused)"},
        {"o'neil 100%", false, "a name with a quote and a percent sign"},
    };
    for (const Query& q : queries) {
        APP_Client_t out;
        // The answer goes to demoStep whether it succeeds or is refused, so the refused and
        // ambiguous cases are listed too.
        const int answer = misc.getClientInfo(q.text, out, nullptr, q.dataMoversOnly);
        demoStep(("resolve \"" + std::string(q.text) + "\": " + q.why).c_str(), answer, misc);
        // Only a zero answer prints the client, because out is not printed for a refused or
        // ambiguous lookup.
        if (answer == 0) std::printf("      client %d \"%s\", release %d\n", out.id, out.name, out.releaseId);
    }

    // The reservation counter is drawn three times in a row, and each number drawn is printed.
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        demoStep("draw a reservation number", misc.getNextRCIDCounter(number), misc);
        std::printf("      RCID %d\n", number);
    }
    int mountPath = 0;
    // The mount-path number comes from its own counter, separate from the reservation one.
    demoStep("draw a mount-path number", misc.getNextMountPathId(mountPath), misc);
    std::printf("      mount path %d\n", mountPath);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 20 is the lowest in this group, so this step runs before the alerts step (30).
MMDB_DEMO_STEP(20, "Clients, data movers and counters (MMMiscDB)", mmdb::tool::clientsStep);
