/*
 * Gives the host tests their database helpers: SetUp adds the installation's own client before any
 * other so it takes id 1, addHost adds a client and then its MMHost row through the fixture's
 * MMHostDB, host and hasHost read a host back, and exec and scalar run raw SQL. exec and scalar
 * each wrap the calling thread's main connection in a ProcedureCall and report a failure through
 * gtest with the connection's last error; scalar answers -1 when it has no connection or no row.
 */
#include "tests/hosts/HostFixture.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/StandIns.h"
#include "Platform/DB/SqlValue.h"

namespace mmdb::test {

void HostFixture::SetUp() {
    MiscFixture::SetUp();
    ASSERT_EQ(addClient("commcell", "commcell.lab", 16), 1);
}

void HostFixture::TearDown() {
    config::clearOverrides();
    MiscFixture::TearDown();
}

int HostFixture::addHost(const std::string& name, int softState, int enabled, int attribute, int reason) {
    const int id = addClient(name, name + ".lab", 16);
    MMHost_t row;
    row.ClientId = id;
    row.MmHostSoftState = softState;
    row.MmHostEnabled = enabled;
    row.Attribute = attribute;
    row.OfflineReason = reason;
    insert<MMHost>(row);
    return id;
}

MMHost_t HostFixture::host(int clientId) {
    MMHostDB reader(logger);
    MMHost_t row;
    EXPECT_EQ(reader.getInfo(clientId, row, nullptr), 0) << "no host row for " << clientId;
    return row;
}

bool HostFixture::hasHost(int clientId) {
    return scalar("SELECT COUNT(*) FROM MMHost WHERE ClientId = " + std::to_string(clientId)) != 0;
}


void HostFixture::exec(const std::string& sql) {
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    ASSERT_NE(connection, nullptr);
    db::ProcedureCall call("fixture", {}, *connection, nullptr);
    ASSERT_EQ(call.exec(sql), 0) << sql << ": " << connection->lastError();
}

long long HostFixture::scalar(const std::string& sql) {
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    EXPECT_NE(connection, nullptr);
    // EXPECT rather than ASSERT, since ASSERT only returns from void functions; -1 marks the
    // failure to the caller.
    if (connection == nullptr) return -1;
    db::ProcedureCall call("fixture", {}, *connection, nullptr);
    std::vector<db::ResultRow> rows;
    EXPECT_EQ(call.query(sql, {}, rows), 0) << sql << ": " << connection->lastError();
    if (rows.empty() || rows[0].empty()) return -1;
    return db::asInt(rows[0][0]);
}

}  // namespace mmdb::test
