/*
 * Adds rows to the fixture's database through the same table bindings the services use, by way of
 * one generic insert helper that fails the running test when the insert answers nonzero. SetUp
 * prepares the base database first and then points the named-lock directory into the test's own
 * directory. TearDown clears that override before the base tear-down runs. The client and
 * installation-domain helpers answer the serial id that the insert leaves in the record.
 */
#include "tests/support/MiscFixture.h"

#include <cstdio>

#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMNDMPHostInfo.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Config/Settings.h"

namespace mmdb::test {

namespace {

template <class Record, class Binding>
void insertRow(MMBaseDB& db, Record& row) {
    // The selector stays null because only its type picks the binding; a temporary
    // Binding(nullptr) supplies the table name for the failure message.
    Binding* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(db.baseRowInsert(selector, row, rc, nullptr), 0) << "insert into " << Binding(nullptr).getName()
                                                               << " answered " << rc;
}

}  // namespace

void MiscFixture::SetUp() {
    TestDatabase::SetUp();
    // Named locks of these tests live in the test's own directory.
    config::setOverride("Locks", "Directory", (dir / "locks").string());
}

void MiscFixture::TearDown() {
    config::clearOverride("Locks", "Directory");
    TestDatabase::TearDown();
}

int MiscFixture::addClient(const std::string& name, const std::string& hostName, int releaseId, int osId) {
    APP_Client_t row;
    // snprintf with "%s" cuts a name longer than the field and still ends it with a terminator.
    std::snprintf(row.name, sizeof row.name, "%s", name.c_str());
    std::snprintf(row.net_hostname, sizeof row.net_hostname, "%s", hostName.c_str());
    row.releaseId = releaseId;
    row.simOperatingSystemId = osId;
    insertRow<APP_Client_t, APP_Client>(misc, row);
    return row.id;
}

void MiscFixture::addDataMover(int clientId) {
    MMHost_t row;
    row.ClientId = clientId;
    insertRow<MMHost_t, MMHost>(misc, row);
}

void MiscFixture::addNdmpHost(int clientId) {
    MMNDMPHostInfo_t row;
    row.ClientId = clientId;
    row.OSType = 1;
    row.ProtocolType = 1;
    insertRow<MMNDMPHostInfo_t, MMNDMPHostInfo>(misc, row);
}

int MiscFixture::addTarrovin(int number, int clientId, int type, const std::string& guid) {
    APP_Tarrovin_t row;
    row.number = number;
    row.clientId = clientId;
    row.type = type;
    std::snprintf(row.qwGUID, sizeof row.qwGUID, "%s", guid.c_str());
    insertRow<APP_Tarrovin_t, APP_Tarrovin>(misc, row);
    return row.id;
}

int MiscFixture::addOperatingSystem(const std::string& type) {
    SimOperatingSystem_t row;
    std::snprintf(row.Type, sizeof row.Type, "%s", type.c_str());
    std::snprintf(row.Name, sizeof row.Name, "%s system", type.c_str());
    // The catalogue has no serial column: ids are given.
    static int nextId = 0;
    // The counter is static, so it is shared by every test in the process and keeps growing across
    // them: the first call in a process gives 1, the next gives 2, even after the database is
    // reset.
    row.id = ++nextId;
    insertRow<SimOperatingSystem_t, SimOperatingSystem>(misc, row);
    return row.id;
}

}  // namespace mmdb::test
