#pragma once

// A fresh database with deduplication stores and partitions written through their bindings.
//
//   class Stores : public DedupFixture {};
//   TEST_F(Stores, X) { int store = addStore(); int part = addPartition(store, 7); }

#include <cstdio>
#include <string>

#include "Db/Tbl/IdxSIDBStore.h"
#include "Db/Tbl/IdxSIDBSubStore.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RowFixture.h"

namespace mmdb::test {

class DedupFixture : public RowFixture {
protected:
    int addStore(const char* name = "store", int flags = 0) {
        IdxSIDBStore_t row;
        std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "%s", name);
        row.TarrovinId = 2;
        row.flags = flags;
        insert<IdxSIDBStore>(row);
        return row.SIDBStoreId;
    }

    // A partition of the store on the host; snapJob not 0 gives it a recorded snapshot.
    int addPartition(int store, int clientId = 0, int snapJob = 0, const char* snapPath = "") {
        IdxSIDBSubStore_t row;
        row.SIDBStoreId = store;
        row.tarrovinId = 2;
        row.ClientId = clientId;
        row.LastSnapJobId = snapJob;
        row.LastSnapTime = snapJob == 0 ? 0 : 1000 + snapJob;
        std::snprintf(row.SIDBSnapPath, sizeof row.SIDBSnapPath, "%s", snapPath);
        std::snprintf(row.DDBBackupQWGUID, sizeof row.DDBBackupQWGUID, "%s", snapJob == 0 ? "" : "GUID");
        insert<IdxSIDBSubStore>(row);
        return row.SubStoreId;
    }

    long long count(const std::string& sqlText) {
        const auto rows = queryRows(sqlText);
        return rows.empty() ? -1 : db::asInt(rows[0][0]);
    }
};

}  // namespace mmdb::test
