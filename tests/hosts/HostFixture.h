#pragma once

// A fresh database with clients and data movers, a clock standing at kNow, an MMHostDB and an
// MMMiscDB on one logger, and helpers that add the rows the services would.

#include <string>

#include "Db/Tbl/MMHost.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {

class HostFixture : public MiscFixture {
protected:
    static constexpr std::time_t kNow = 1'700'000'000;

    // Client 1 is the installation's own client; the clients of a test start at 2.
    void SetUp() override;
    void TearDown() override;

    // A client that is a data mover, on line and enabled unless told otherwise.
    int addHost(const std::string& name, int softState = 1, int enabled = 1, int attribute = 0, int reason = 0);
    MMHost_t host(int clientId);
    bool hasHost(int clientId);
    // Any row through a binding of its table, outside any transaction.
    template <class Binding, class Record>
    void insert(Record& row) {
        Binding* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(hosts.baseRowInsert(selector, row, rc, nullptr), 0) << Binding(nullptr).getName() << " rc " << rc;
    }
    // Runs a statement on the database directly (fixture rows of tables no class here writes).
    void exec(const std::string& sql);
    long long scalar(const std::string& sql);

    FakeTimeSource clock{kNow};
    MMHostDB hosts{logger};
};

}  // namespace mmdb::test
