#pragma once

// A fresh database with the tables of clients, installation domains, jobs and counters, an
// MMMiscDB on a logger, and helpers that add rows the way the services would.
//
//   class ClientLookups : public MiscFixture {};
//   TEST_F(ClientLookups, X) { int id = addClient("alpha", "alpha.host", 16); ... misc.getClientInfo(id, row, nullptr) ... }

#include <string>

#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class MiscFixture : public TestDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // A client row; answers its id (serial).
    int addClient(const std::string& name, const std::string& hostName, int releaseId, int osId = 0);
    // Makes the client a data mover (an MMHost row).
    void addDataMover(int clientId);
    // Registers the client as an NDMP server.
    void addNdmpHost(int clientId);
    // An installation-domain row; answers its id (serial).
    int addTarrovin(int number, int clientId, int type, const std::string& guid = "");
    int addOperatingSystem(const std::string& type);

    MMDebug logger;
    MMMiscDB misc{logger};
};

}  // namespace mmdb::test
