// Demo step: a data mover installed from a client name, taken off line and back, held against
// power-off and released, its state changes recorded, and removed.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMPowerMgmtHost.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMRevevEzuzeStateHistoryDB.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Both lists are cleared after printing, so each call shows only what the steps since the last
// call sent; missing optional fields print as 0, an empty name or raises.
void printPosted(EventCollector& collector) {
    for (const events::EventRecord& e : collector.events)
        std::printf("      event 0x%08X for data mover %d, flags %d: %s\n", e.messageId, e.maClientId.value_or(0),
                    e.flags, e.text.c_str());
    for (const events::AlertRecord& a : collector.alerts) {
        const events::AlertFields& f = a.fields;
        std::printf("      alert %ld condition %ld for \"%s\", message %d, %s\n", f.alertId.value_or(0),
                    f.condition.value_or(0), f.revevEzuzeName.value_or("").c_str(), f.failureReasonMessageId.value_or(0),
                    f.clearCondition.value_or(false) ? "clears its condition" : "raises its condition");
    }
    collector.events.clear();
    collector.alerts.clear();
}

// After removeHost at 694, getInfo failing is the case that prints no host row.
void printHost(MMHostDB& hosts, int clientId) {
    MMHost_t row;
    if (hosts.getInfo(clientId, row, nullptr) != 0) {
        std::printf("      no host row\n");
        return;
    }
    std::printf("      soft state %d, enabled %d, offline reason %d, attribute 0x%X, max reservations %d\n",
                row.MmHostSoftState, row.MmHostEnabled, row.OfflineReason, row.Attribute, row.MaxReservations);
}

int hostsStep() {
    MMDebug logger;
    MMMiscDB misc(logger);
    MMHostDB hosts(logger);
    MMRevevEzuzeStateHistoryDB history(logger);

    APP_Client_t client;
    std::snprintf(client.name, sizeof client.name, "%s", "mover-east");
    std::snprintf(client.net_hostname, sizeof client.net_hostname, "%s", "mover-east.lab");
    client.releaseId = 16;
    APP_Client* clientSelector = nullptr;
    int returnCode = 0;
    // The client id is read back from client at 636 once the insert has written it.
    demoStep("add client \"mover-east\"", misc.baseRowInsert(clientSelector, client, returnCode, nullptr), misc);
    const int id = client.id;

    auto collector = std::make_shared<EventCollector>();
    // Installed after the client insert, so only events from the data-mover calls onward are
    // collected.
    auto previous = events::installEventSink(collector);

    demoStep("install it as a data mover by name", hosts.installRevevEzuze("mover-east", nullptr), hosts);
    printHost(hosts, id);
    // Runs the same install a second time, by the same client name.
    demoStep("install it again (already installed)", hosts.installRevevEzuze("mover-east", nullptr), hosts);

    // The one state row is refilled by setValues before each write: state 1 with no reason, or
    // state 0 with the not-reachable reason.
    MMMAStateHistory_t state;
    history.setValues(state, id, 1, HOST_OFFLINE_REASON_NONE);
    demoStep("record its state: on line", history.updateState(state), history);

    demoStep("take it off line: not reachable",
             hosts.setSoftStateDisabled(id, HOST_OFFLINE_REASON_NOT_REACHABLE, nullptr), hosts);
    printHost(hosts, id);
    printPosted(*collector);
    history.setValues(state, id, 0, HOST_OFFLINE_REASON_NOT_REACHABLE);
    demoStep("record its state: off line", history.updateState(state), history);
    // Writes the very state just recorded, unchanged, the repeat case the label describes.
    demoStep("record the same state again (nothing written)", history.updateState(state), history);

    demoStep("bring it back on line", hosts.setSoftStateEnabled(id, nullptr), hosts);
    printPosted(*collector);
    history.setValues(state, id, 1, HOST_OFFLINE_REASON_NONE);
    demoStep("record its state: on line", history.updateState(state), history);

    // The power-management row must exist before the holds are placed and released against HostId.
    MMPowerMgmtHost_t power;
    power.HostId = id;
    MMPowerMgmtHost* powerSelector = nullptr;
    demoStep("put it under power management", misc.baseRowInsert(powerSelector, power, returnCode, nullptr), misc);
    // Two holds of kind 2 followed by two releases of the same kind; the counter read back at 673
    // shows where they leave it.
    demoStep("hold it against power-off: index server", misc.MarkCloudVMNoPowerOff(id, 2, nullptr), misc);
    demoStep("hold it against power-off: index server again", misc.MarkCloudVMNoPowerOff(id, 2, nullptr), misc);
    demoStep("release one index-server hold", misc.MarkCloudVMCanPowerOff(id, 2, nullptr), misc);
    demoStep("release the last index-server hold", misc.MarkCloudVMCanPowerOff(id, 2, nullptr), misc);
    {
        // A binding with a null data pointer and a printf-style where clause. The three values are
        // printed only when getOneRow returns 0.
        MMPowerMgmtHost binding(nullptr);
        binding.setWhere("HostId = %d", id);
        if (getOneRow(binding, false, -1, 0) == 0)
            std::printf("      flags %d, no power-off %d, index-server holds %d\n", binding.getDataPtr()->Flags,
                        binding.getDataPtr()->NoPowerOff, binding.getDataPtr()->UseCountForIndexServer);
    }

    MMMAStateHistory_t* list = nullptr;
    int count = 0;
    char where[64];
    std::snprintf(where, sizeof where, "ClientId = %d", id);
    demoStep("read its state history",
             history.GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__), history);
    for (int i = 0; i < count; ++i) std::printf("      state %d, reason %d\n", list[i].State, list[i].Reason);
    history.DeleteList(list, __FILE__, __LINE__);

    MMHost_t row;
    // The new attribute keeps every bit already set and adds kPowerManaged; when getInfo fails the
    // attribute is not touched.
    if (hosts.getInfo(id, row, nullptr) == 0)
        demoStep("mark it power-managed (attribute 0x8000)",
                 hosts.setRevevEzuzeAttribute(id, row.Attribute | mmdb::hostattr::kPowerManaged, nullptr), hosts);
    demoStep("take it off line by power management",
             hosts.setSoftStateDisabled(id, HOST_OFFLINE_REASON_POWER_MANAGEMENT, nullptr), hosts);
    printPosted(*collector);
    // Removes the host, then printHost and printPosted show what is left of the row and the events
    // the removal sent.
    demoStep("remove the data mover", hosts.removeHost(id, nullptr), hosts);
    printHost(hosts, id);
    printPosted(*collector);

    // Restores the sink that was in place before the step.
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(50, "Data movers (MMHostDB, MMRevevEzuzeStateHistoryDB, power management)", mmdb::tool::hostsStep);
